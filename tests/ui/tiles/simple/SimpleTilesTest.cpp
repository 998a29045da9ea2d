/*
 * Builds dock tiles from widget descriptions and checks what they say, draw and redraw without
 * opening a dock window. A description goes from widget() through viewOf(), which makes the tile;
 * shown() then turns the tile's readable state into one line to compare, while render() or a
 * PaintRecorder gives the drawn result. Four test functions share one store whose date is frozen,
 * and the two of them that change its configuration put back what they changed. The others that
 * need a store make their own TestStore, so that they can set its environment or move its clock
 * alone. Where a test changes the environment, it does so before create().
 */
#include "model/catalog/Catalog.h"
#include "model/dock/DockMetrics.h"
#include "services/clipboard/ClipboardStore.h"
#include "store/FolderCopies.h"
#include "support/MemoryPasteboard.h"
#include "support/PaintRecorder.h"
#include "support/Pictures.h"
#include "support/TestStore.h"
#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/tiles/host/TileClock.h"
#include "ui/tiles/host/TileDispatch.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/host/WidgetTileContent.h"
#include "ui/tiles/simple/ActionTile.h"
#include "ui/tiles/simple/AppGridTile.h"
#include "ui/tiles/simple/BasicTile.h"
#include "ui/tiles/simple/ClipboardTile.h"
#include "ui/tiles/simple/ColorTile.h"
#include "ui/tiles/simple/FilesTile.h"
#include "ui/tiles/simple/HabitTile.h"
#include "ui/tiles/simple/LauncherTile.h"
#include "ui/tiles/simple/NotesTile.h"
#include "ui/tiles/simple/PhotoTile.h"
#include "ui/tiles/simple/ProgressTile.h"
#include "ui/tiles/simple/SearchTile.h"
#include "ui/tiles/simple/TimerTile.h"
#include "ui/tiles/simple/TodosTile.h"
#include "ui/tiles/simple/TogglesTile.h"
#include "ui/tiles/simple/WaterTile.h"
#include "ui/tiles/simple/WorkflowTile.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Options = QMap<QString, QString>;

namespace {

// 18:00 on 7 March 2025, in the tests' time zone (UTC).
const QDateTime frozen(QDate(2025, 3, 7), QTime(18, 0), Qt::LocalTime);

// A new identity on each call means that two tiles made from the same kind and options still
// belong to different widgets. Equal results in a comparison therefore come from kind, title and
// options, not from a shared id.
DockWidget widget(const QString &kind, const QString &title = {}, Options options = {})
{
    return DockWidget { QUuid::createUuid(), kind, title, std::move(options) };
}

// The instant is read from the store at the time of the call, so a store with a frozen date gives
// a tile for that date. The caller owns the tile and has to keep the pointer for as long as it
// uses a cast of it.
std::unique_ptr<TileView> viewOf(AppStore &store, const DockWidget &widget)
{
    return TileDispatch::view({ widget, &store, store.now(), Catalog::find(widget.kind) });
}

// What a family's tile writes, in one line.
QString shown(const TileView &view)
{
    // The casts are tried in turn and the first that fits decides the text; qobject_cast gives
    // null for any other class. The parts of a line are joined with " | ", so one string
    // comparison covers both the count and the headline.
    if (const auto *todos = qobject_cast<const TodosTile *>(&view)) {
        return QString::number(todos->openCount()) + " | " + todos->headline();
    }
    if (const auto *notes = qobject_cast<const NotesTile *>(&view)) {
        return notes->text();
    }
    if (const auto *water = qobject_cast<const WaterTile *>(&view)) {
        return water->line();
    }
    if (const auto *habit = qobject_cast<const HabitTile *>(&view)) {
        return (habit->isDone() ? "done | " : "open | ") + habit->name();
    }
    if (const auto *workflow = qobject_cast<const WorkflowTile *>(&view)) {
        return workflow->title() + " | " + workflow->stepLine();
    }
    if (const auto *files = qobject_cast<const FilesTile *>(&view)) {
        return files->title();
    }
    if (const auto *search = qobject_cast<const SearchTile *>(&view)) {
        return search->prompt();
    }
    if (const auto *timer = qobject_cast<const TimerTile *>(&view)) {
        return timer->caption() + " | " + timer->clockText();
    }
    if (const auto *progress = qobject_cast<const ProgressTile *>(&view)) {
        return progress->percent();
    }
    if (const auto *clipboard = qobject_cast<const ClipboardTile *>(&view)) {
        return clipboard->basic().title();
    }
    if (const auto *action = qobject_cast<const ActionTile *>(&view)) {
        return action->title();
    }
    if (const auto *launcher = qobject_cast<const LauncherTile *>(&view)) {
        // A launcher or grid that has a fallback is showing a caption in place of icons, so the
        // fallback's title is what the user reads. Without one there is no caption, and the words
        // "icon of" or "icons" are made up here for the comparison.
        return launcher->fallback() ? launcher->fallback()->title() : "icon of " + launcher->path();
    }
    if (const auto *grid = qobject_cast<const AppGridTile *>(&view)) {
        return grid->fallback() ? grid->fallback()->title() : QString::number(grid->apps().size()) + " icons";
    }
    if (const auto *photo = qobject_cast<const PhotoTile *>(&view)) {
        return photo->fallback() ? photo->fallback()->title() : "photo";
    }
    // A tile of none of the classes above yields its class name, so a kind dispatched to an
    // unexpected tile fails its row with a message that names the class.
    return QString::fromLatin1(view.metaObject()->className());
}

// Draws the whole tile content, insets included, at the catalog's width for the kind and at scale
// 1, so a point in the tile is a pixel in the image. The fixed format gives callers the same pixel
// layout whatever the capture returned.
QImage render(AppStore &store, const DockWidget &widget, ColorScheme scheme)
{
    WidgetTileContent content(widget, store, store.now());
    return captureOffscreen(content, Catalog::find(widget.kind).width, DockMetrics::tileHeight, 1, scheme,
                            0ms, false)
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Qt Test calls initTestCase() before the first test and runs a function once for each row of the
// _data function that bears its name. A new test on the shared store must leave the configuration
// as it found it, since the tests after it read the same one.
class SimpleTilesTest : public QObject
{
    Q_OBJECT

    TestStore m_test;
    // Borrowed from m_test, which must outlive it; null until initTestCase() has run.
    AppStore *m_store = nullptr;

private Q_SLOTS:
    void initTestCase();
    void captions_data();
    void captions();
    void todosCountTheSharedList();
    void colourSwatch_data();
    void colourSwatch();
    void accentFollowsMonochrome();
    void togglesShowNoState();
    void clipboardHeadline();
    void secretCopyShowsNoHeadline();
    void appGridShowsFirstFourApps();
    void photoCoversTheTile();
    void stopwatchRedrawsOnlyWhileLive();
    void folderTileReadsNoOption();
    void basicCaptionIsCutNotShrunk();
};

void SimpleTilesTest::initTestCase()
{
    m_store = &m_test.create();
    // The caption rows compare with the day 2025-3-7 and with shares of the day, month and year,
    // so they hold only while the date stands still.
    m_store->setFrozenDate(frozen);
}

void SimpleTilesTest::captions_data()
{
    // The string literals in the rows are stored as QString by Qt Test's stream operator, which is
    // why these columns are declared as QString and not as const char *.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<Options>("options");
    QTest::addColumn<QString>("text");

    QTest::newRow("note, default") << "scratchNote"
                                   << "" << Options {} << "Capture a thought…";
    // An option that is present but empty is not the same as a missing one: the missing text
    // brings the prompt, the empty text stays empty. The habit's name below follows the same rule,
    // while an empty launcher path counts as no path.
    QTest::newRow("note, empty") << "scratchNote"
                                 << "" << Options { { "text", "" } } << "";
    QTest::newRow("note, own text") << "scratchNote"
                                    << "" << Options { { "text", "Call back" } } << "Call back";

    QTest::newRow("water, no options") << "drinkWater"
                                       << "" << Options {} << "0 / 8";
    // A count is valid for the day stored beside it. With the date frozen on 7 March, three
    // glasses of 2025-3-7 count, and the same three of 2025-3-6 in the next row read as 0. Month
    // and day are written without leading zeros.
    QTest::newRow("water today") << "drinkWater"
                                 << "" << Options { { "glasses", "3" }, { "day", "2025-3-7" } } << "3 / 8";
    QTest::newRow("water yesterday") << "drinkWater"
                                     << "" << Options { { "glasses", "3" }, { "day", "2025-3-6" } }
                                     << "0 / 8";
    // The count is not held at the goal, and a goal with a fraction loses it: 10 glasses against
    // 6.9 give "10 / 6", where rounding would give 7.
    QTest::newRow("water past the goal")
        << "drinkWater"
        << "" << Options { { "glasses", "10" }, { "day", "2025-3-7" }, { "goal", "6.9" } } << "10 / 6";
    QTest::newRow("habit, no options") << "habitTracker"
                                       << "" << Options {} << "open | Daily habit";
    // A habit has no flag of its own for being done: it is done when its stored day is today, so
    // yesterday's day in the next row makes it open again.
    QTest::newRow("habit today") << "habitTracker"
                                 << "" << Options { { "day", "2025-3-7" }, { "habit", "Run" } }
                                 << "done | Run";
    QTest::newRow("habit yesterday") << "habitTracker"
                                     << "" << Options { { "day", "2025-3-6" } } << "open | Daily habit";
    QTest::newRow("habit, empty name") << "habitTracker"
                                       << "" << Options { { "habit", "" } } << "open | ";

    QTest::newRow("workflow, no steps") << "workflow"
                                        << "" << Options {} << "Workflow | Add steps";
    // Lines of nothing but blanks and tabs are not steps, so this text of three line breaks counts
    // as none and asks for steps like a missing option.
    QTest::newRow("workflow, blank lines")
        << "workflow"
        << "Deploy" << Options { { "steps", "\n  \n\t\n" } } << "Deploy | Add steps";
    QTest::newRow("workflow, one step") << "workflow"
                                        << "" << Options { { "steps", "/usr/bin" } } << "Workflow | 1 step";
    // Three lines with a blank one between them make two steps, and the word takes its plural; the
    // row above has the singular for one.
    QTest::newRow("workflow, blank middle line")
        << "workflow"
        << "" << Options { { "steps", "/a.app\n   \n/b" } } << "Workflow | 2 steps";

    QTest::newRow("trash") << "trash"
                           << "" << Options {} << "Trash";
    QTest::newRow("downloads titled") << "downloads"
                                      << "Inbox" << Options {} << "Inbox";
    QTest::newRow("web search") << "webSearch"
                                << "" << Options {} << "Search the web…";
    QTest::newRow("file search") << "finderSearch"
                                 << "" << Options {} << "Search files…";

    // Five sessions read as the second of a round of four, which fits 5 mod 4 = 1 finished in this
    // round, plus one for the current session. With nothing started, the clock shows the full 25
    // minutes.
    QTest::newRow("pomodoro") << "pomodoro"
                              << "" << Options { { "sessions", "5" } } << "Focus 2/4 | 25:00";
    QTest::newRow("posture") << "posture"
                             << "" << Options { { "phase", "standing" } } << "Standing | 25:00";
    // The title is put in capitals, and 299 seconds left are 4 minutes and 59 seconds.
    QTest::newRow("tea timer") << "timer"
                               << "tea" << Options { { "remaining", "299" } } << "TEA | 04:59";
    // Tenths are cut, not rounded: 83.47 s is 1 minute and 23.47 s, shown as 23.4 where rounding
    // would give 23.5.
    QTest::newRow("stopwatch") << "stopwatch"
                               << "" << Options { { "elapsed", "83.47" } } << "STOPWATCH | 01:23.4";
    QTest::newRow("exercise") << "exercise"
                              << "" << Options {} << "EXERCISE | 25:00";

    // 18 of 24 hours are exactly 75%.
    QTest::newRow("day progress at 18:00") << "calendarDayProgress"
                                           << "" << Options {} << "75%";
    // Six full days and 18 hours are 6.75 of March's 31 days, or 21.77%. The expected 21% shows
    // that the share is cut down to a whole number, since rounding would give 22%.
    QTest::newRow("month progress") << "calendarMonthProgress"
                                    << "" << Options {} << "21%";
    // January and February have 59 days in 2025, so 59 + 6.75 = 65.75 of 365 days, which is
    // 18.01%.
    QTest::newRow("year progress") << "calendarYearProgress"
                                   << "" << Options {} << "18%";

    QTest::newRow("wallpaper") << "wallpaper"
                               << "" << Options {} << "Wallpaper";
    QTest::newRow("airdrop titled") << "airdrop"
                                    << "to phone" << Options {} << "to phone";
    QTest::newRow("launcher without path") << "appLauncher"
                                           << "" << Options {} << "Choose app";
    QTest::newRow("launcher, empty path") << "appLauncher"
                                          << "" << Options { { "path", "" } } << "Choose app";
    QTest::newRow("launcher") << "appLauncher"
                              << "" << Options { { "path", "/usr/bin/true" } } << "icon of /usr/bin/true";
    QTest::newRow("no running apps") << "applications"
                                     << "" << Options {} << "Apps";
    QTest::newRow("no photo") << "photosRecent"
                              << "" << Options {} << "Photos";
    // The shared store has not switched capture on, so the tile invites the user to do so.
    QTest::newRow("clipboard off") << "clipboard"
                                   << "" << Options {} << "Enable Clipboard";
}

void SimpleTilesTest::captions()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    // QFETCH is a macro, and the comma in QMap<QString, QString> would split its arguments; the
    // alias Options avoids that.
    QFETCH(Options, options);
    QFETCH(QString, text);
    // The tile is a temporary that lives to the end of this statement, long enough for shown() to
    // read it and return a string of its own.
    QCOMPARE(shown(*viewOf(*m_store, widget(kind, title, options))), text);
}

void SimpleTilesTest::todosCountTheSharedList()
{
    // Replaces the whole list in the shared configuration and then builds a new tile, so each call
    // tests what a fresh tile reads from the store, not how an existing one updates.
    const auto todos = [this](QList<TodoItem> items) {
        DockConfiguration configuration = m_store->config();
        configuration.todos = std::move(items);
        m_store->setConfig(configuration);
        return shown(*viewOf(*m_store, widget("quickTodo")));
    };
    QCOMPARE(todos({}), "0 | A little room to focus");
    // A finished item neither counts nor gives the headline, so a list with nothing else reads
    // like an empty one.
    QCOMPARE(todos({ { QUuid::createUuid(), "Done", true } }), "0 | A little room to focus");
    // Two of three items are open, and the headline is the first open one in list order: "Write"
    // comes first but is done, so "Read" is shown.
    QCOMPARE(todos({ { QUuid::createUuid(), "Write", true },
                     { QUuid::createUuid(), "Read", false },
                     { QUuid::createUuid(), "Walk", false } }),
             "2 | Read");
    QList<TodoItem> many;
    for (int i = 0; i < 120; ++i) {
        many.append({ QUuid::createUuid(), QString::number(i), false });
    }
    // The count has no upper limit at two digits, and the 0 after the bar is the title of the
    // first item, not a number of items.
    QCOMPARE(todos(many), "120 | 0");
    // Empties the shared list for the tests that follow.
    todos({});
}

void SimpleTilesTest::colourSwatch_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("default") << Options {} << QColor(0x00, 0xA8, 0xFF);
    QTest::newRow("#FF0000") << Options { { "hex", "#FF0000" } } << QColor(255, 0, 0);
    QTest::newRow("small letters, no hash") << Options { { "hex", "ff0000" } } << QColor(255, 0, 0);
    QTest::newRow("blanks and a semicolon") << Options { { "hex", "  #ff0000;" } } << QColor(255, 0, 0);
    // Three digits are not widened as in CSS, where #FFF is white. They are read as the number
    // 0x000FFF, which has red 0x00, green 0x0F and blue 0xFF.
    QTest::newRow("three digits are a number") << Options { { "hex", "#FFF" } } << QColor(0x00, 0x0F, 0xFF);
    // Of eight digits the first two are dropped: 0x80FF0000 keeps FF0000, which is pure red.
    QTest::newRow("only the low 24 bits") << Options { { "hex", "#80FF0000" } } << QColor(255, 0, 0);
    // Text that does not read as a hexadecimal number gives the default colour, as the empty text
    // below does.
    QTest::newRow("not hexadecimal") << Options { { "hex", "#GG0000" } } << QColor(0x00, 0xA8, 0xFF);
    QTest::newRow("empty") << Options { { "hex", "" } } << QColor(0x00, 0xA8, 0xFF);
}

void SimpleTilesTest::colourSwatch()
{
    QFETCH(Options, options);
    QFETCH(QColor, colour);
    const std::unique_ptr<TileView> view = viewOf(*m_store, widget("colorPicker", {}, options));
    QCOMPARE(qobject_cast<const ColorTile *>(view.get())->color(), colour);

    // The swatch is drawn in that colour at the centre of the tile.
    const QImage image = render(*m_store, widget("colorPicker", {}, options), ColorScheme::dark);
    // A QColor made from a pixel value ignores its alpha, so this compares red, green and blue and
    // takes the colour as opaque.
    QCOMPARE(QColor(image.pixel(image.width() / 2, image.height() / 2)), colour);
}

void SimpleTilesTest::accentFollowsMonochrome()
{
    // Builds new tiles on each call, so that they read the current configuration, and returns the
    // accents by value because the tiles are gone when the lambda ends. The photo tile is asked
    // through its fallback, which exists here because the shared store has loaded no photo.
    const auto accents = [this] {
        const auto toggles = viewOf(*m_store, widget("systemQuickToggles"));
        const auto workflow = viewOf(*m_store, widget("workflow"));
        const auto clipboard = viewOf(*m_store, widget("clipboard"));
        const auto photo = viewOf(*m_store, widget("photosRecent"));
        return QList { qobject_cast<const TogglesTile *>(toggles.get())->accent(),
                       qobject_cast<const ClipboardTile *>(clipboard.get())->basic().accent(),
                       qobject_cast<const PhotoTile *>(photo.get())->fallback()->accent() };
    };
    const ThemeColor cyan = ThemeColor::hue(ThemeColor::Hue::cyan);
    QCOMPARE(accents(), QList({ cyan, cyan, cyan }));
    DockConfiguration configuration = m_store->config();
    configuration.monochrome = true;
    m_store->setConfig(configuration);
    QCOMPARE(accents(), QList({ ThemeColor::primary(), ThemeColor::primary(), ThemeColor::primary() }));
    // Puts colour back for the tests that run later on the same store.
    configuration.monochrome = false;
    m_store->setConfig(configuration);
}

// The quick toggles are four symbols in the accent that stand for the panel's controls: they
// show no radio's state, whatever the machine has.
void SimpleTilesTest::togglesShowNoState()
{
    const auto view = viewOf(*m_store, widget("systemQuickToggles"));
    QSignalSpy changed(view.get(), &TileView::changed);
    // The area left to the tile inside the content's left and right insets, since the tile is
    // painted here directly and not through WidgetTileContent.
    const QSize size(int(Catalog::find("systemQuickToggles").width - 2 * WidgetTileContent::inset), 64);
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        PaintRecorder recorder(size);
        {
            // The inner block destroys the painter, which ends the painting before the marks are
            // read.
            QPainter painter(&recorder);
            view->paint(painter, QRectF(QPointF(), size), scheme);
        }
        const QColor accent = ThemeColor::hue(ThemeColor::Hue::cyan).resolve(scheme);
        QCOMPARE(recorder.marks().size(), 4);
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            // A symbol's picture may round its ink by one step.
            const QColor ink = mark.color;
            // Each channel may be off by one, but the alpha must match exactly: a symbol drawn
            // paler to mean "off" would fail here.
            QVERIFY2(std::abs(ink.red() - accent.red()) <= 1 && std::abs(ink.green() - accent.green()) <= 1
                         && std::abs(ink.blue() - accent.blue()) <= 1 && ink.alpha() == accent.alpha(),
                     qPrintable(ink.name(QColor::HexArgb)));
        }
    }
    // Lets the event loop run for a moment, so that a change queued by the tile would be delivered
    // and counted.
    QTest::qWait(20);
    QCOMPARE(changed.count(), 0);
}

void SimpleTilesTest::clipboardHeadline()
{
    TestStore t;
    AppStore &store = t.create();
    store.clipboard().record({ ClipboardEntry::Kind::text, "first line\nsecond line", std::nullopt });
    const auto headline = [&store] { return shown(*viewOf(store, widget("clipboard"))); };
    // Capture off: the tile asks for it even while the history holds entries.
    QCOMPARE(headline(), "Enable Clipboard");

    DockConfiguration configuration = store.config();
    configuration.clipboardEnabled = true;
    store.setConfig(configuration);
    // A headline has one line, so the line break in the copied text becomes a space.
    QCOMPARE(headline(), "first line second line");
    store.clipboard().record({ ClipboardEntry::Kind::file, "/home/me/Report.pdf", std::nullopt });
    // The newer entry takes over the headline, and a file is shown by its name without the
    // folders.
    QCOMPARE(headline(), "Report.pdf");
}

void SimpleTilesTest::secretCopyShowsNoHeadline()
{
    TestStore t;
    MemoryPasteboard pasteboard;
    // Has to be set before create(), so that the store is built on this pasteboard.
    t.environment.pasteboard = &pasteboard;
    AppStore &store = t.create();
    DockConfiguration configuration = store.config();
    configuration.clipboardEnabled = true;
    configuration.profiles[0].widgets.append(widget("clipboard"));
    store.setConfig(configuration);
    store.start();

    auto secret = std::make_unique<QMimeData>();
    secret->setText("hunter2");
    // KDE's clipboard convention for password managers: this format with the value "secret" marks
    // a copy that histories should not keep.
    secret->setData("x-kde-passwordManagerHint", "secret");
    pasteboard.copy(std::move(secret));
    // The test's clock is moved by hand, and it is moved between the two copies so that they are
    // separate events and the second does not simply replace the first unseen.
    t.clock.advance(2s);
    pasteboard.copyText("shown");
    t.clock.advance(1s);
    // Readings run in order: once the second copy shows, the secret one was passed over.
    QTRY_COMPARE(shown(*viewOf(store, widget("clipboard"))), "shown");
    // The headline shows the newest entry alone, so the count is needed to prove that the secret
    // text is not kept beneath it.
    QCOMPARE(store.clipboard().items().size(), 1);
    // Runs while the pasteboard still exists; being declared after t, it is destroyed before t.
    store.shutdown();
}

void SimpleTilesTest::appGridShowsFirstFourApps()
{
    TestStore t;
    AppStore &store = t.create();
    QList<RunningApp> apps;
    for (int pid = 101; pid <= 110; ++pid) {
        RunningApp app;
        app.pid = pid;
        app.name = QString::number(pid);
        // Neighbouring icons differ by 30 degrees of hue: 101 gives 3030 mod 360 = 150 and 102
        // gives 180. Ten steps stay below a full turn, so no two icons share a colour.
        app.icon = Pictures::solid(64, 64, QColor::fromHsv(pid * 30 % 360, 200, 220));
        apps.append(app);
    }
    // The return type is a plain auto, so the list is copied out before the tile that holds it is
    // destroyed.
    const auto grid = [&store] {
        const auto view = viewOf(store, widget("applications"));
        return qobject_cast<const AppGridTile *>(view.get())->apps();
    };
    store.apply(apps.first(1));
    QCOMPARE(grid(), QList<qint32>({ 101 }));
    store.apply(apps.first(3));
    QCOMPARE(grid(), QList<qint32>({ 101, 102, 103 }));
    store.apply(apps);
    // Ten apps run, but the tile keeps the first four in the order in which the store received
    // them.
    QCOMPARE(grid(), QList<qint32>({ 101, 102, 103, 104 }));

    // Two fixed columns of 22 pt icons 4 pt apart, rows filled left to right, whatever the tile's
    // width; no caption.
    struct Case
    {
        const char *kind;
        int apps;
        // Each icon's column and row.
        QList<QPoint> cells;
    };
    for (const Case &shape : { Case { "applications", 1, { { 0, 0 } } },
                               Case { "applications", 3, { { 0, 0 }, { 1, 0 }, { 0, 1 } } },
                               Case { "openWindows", 4, { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } } } }) {
        store.apply(apps.first(shape.apps));
        const auto view = viewOf(store, widget(shape.kind));
        const QSize size(int(Catalog::find(shape.kind).width - 2 * WidgetTileContent::inset), 64);
        PaintRecorder recorder(size);
        {
            QPainter painter(&recorder);
            view->paint(painter, QRectF(QPointF(), size), ColorScheme::light);
        }
        QVERIFY(recorder.texts().isEmpty());
        QList<QRectF> icons;
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            // Takes marks wider than 12 as icons and leaves smaller ones out of the count.
            if (mark.rect.width() > 12) {
                icons.append(mark.rect);
            }
        }
        QCOMPARE(icons.size(), shape.apps);
        // The grid is two columns wide even with one app, and centred in the tile.
        const QPointF origin(size.width() / 2.0 - (2 * 22 + 4) / 2.0,
                             size.height() / 2.0 - ((shape.apps + 1) / 2 * 26 - 4) / 2.0);
        for (int i = 0; i < shape.apps; ++i) {
            const QPoint cell = shape.cells.at(i);
            // Compares by position in the list, so the icons must also be painted in the order of
            // the cells, row by row.
            QCOMPARE(icons.at(i), QRectF(origin + QPointF(cell.x() * 26, cell.y() * 26), QSizeF(22, 22)));
        }
    }
}

void SimpleTilesTest::photoCoversTheTile()
{
    TestStore t;
    QDir(t.folder.path()).mkpath("Pictures");
    // The folder must be in the environment before the store is created, and the picture is saved
    // there before loadPhoto() looks for it.
    t.environment.picturesFolder = t.folder.filePath("Pictures");
    // Four times as wide as high: in a frame less wide than that, a picture merely fitted inside
    // would leave bands above and below, which the points on the top and bottom rows would hit.
    QVERIFY(Pictures::solid(400, 100, Qt::red).save(t.folder.filePath("Pictures/one.png")));
    AppStore &store = t.create();
    QSignalSpy loaded(&store, &AppStore::photoChanged);
    store.loadPhoto();
    // wait() counts a signal that arrives while it runs, so the load has to report from the event
    // loop and not from within loadPhoto().
    QVERIFY(loaded.wait());
    QCOMPARE(shown(*viewOf(store, widget("photosRecent"))), "photo");

    // Scaled to fill its frame: the whole height and width of the frame are covered, and what
    // reaches past the tile is cut by the tile's clip.
    const QImage image = render(store, widget("photosRecent"), ColorScheme::dark);
    // The last column inside the right inset; the points lie on the edges of the frame, where a
    // gap would show first.
    const int right = image.width() - 1 - int(WidgetTileContent::inset);
    for (const QPoint &point : { QPoint(int(WidgetTileContent::inset), 0), QPoint(right, image.height() - 1),
                                 QPoint(image.width() / 2, 0) }) {
        QCOMPARE(QColor(image.pixel(point)), QColor(Qt::red));
    }
}

void SimpleTilesTest::stopwatchRedrawsOnlyWhileLive()
{
    TestStore t;
    // Moves the clock to a whole second, for example by 750 ms from .250. The start below is
    // worked out from whole seconds, and a left-over fraction would shift both the elapsed time
    // and the tenths.
    t.clock.advance(std::chrono::milliseconds(1000 - t.clock.now().time().msec()));
    AppStore &store = t.create();
    TileClock &clock = TileClock::of(store);
    // Started 83.05 s ago, so that each tenth lands well inside its digit.
    const QString started = QString::number(double(t.clock.now().toSecsSinceEpoch()) - 83.05, 'f', 2);
    const DockWidget running = widget("stopwatch", {}, { { "started", started } });

    std::unique_ptr<TileView> view = viewOf(store, running);
    const auto *timer = qobject_cast<const TimerTile *>(view.get());
    QVERIFY(timer->isLive());
    // A running stopwatch asks the clock for the next tenth of a second, 100 ms ahead because the
    // time is now on a whole second.
    QCOMPARE(clock.pendingBoundary(), t.clock.now().addMSecs(100));
    QCOMPARE(timer->clockText(), "01:23.0");
    QSignalSpy redraws(view.get(), &TileView::changed);
    t.clock.advance(350ms);
    // Boundaries at 100, 200 and 300 ms give three redraws. The text stays that of the last one,
    // 83.05 + 0.30 = 83.35 s, though 83.40 s have passed by now.
    QCOMPARE(redraws.count(), 3);
    QCOMPARE(timer->clockText(), "01:23.3");
    t.clock.advance(650ms);
    // The count runs on from the three before: ten tenths in the full second, the last at 84.05 s.
    QCOMPARE(redraws.count(), 10);
    QCOMPARE(timer->clockText(), "01:24.0");
    // The clock must forget a tile that is destroyed, or it would go on waking for nothing. The
    // pointer timer is invalid from here on.
    view.reset();
    QVERIFY(!clock.pendingBoundary());

    // Stopped: nothing of its own.
    view = viewOf(store, widget("stopwatch", {}, { { "elapsed", "12" } }));
    QVERIFY(!qobject_cast<const TimerTile *>(view.get())->isLive());
    QVERIFY(!clock.pendingBoundary());

    // A diagnostic store draws the started stopwatch once, at the instant it is given.
    TestStore d;
    // Has to be set before create(). The options are those of the running stopwatch above, so the
    // difference comes from the store and not from the widget.
    d.environment.diagnostic = true;
    AppStore &diagnostic = d.create();
    view = viewOf(diagnostic, running);
    QVERIFY(!qobject_cast<const TimerTile *>(view.get())->isLive());
    QVERIFY(!TileClock::of(diagnostic).pendingBoundary());
    QCOMPARE(qobject_cast<const TimerTile *>(view.get())->instant(), diagnostic.now());
}

// The folder tile stands for its panel: neither its path nor a copy going into that folder
// changes what it draws, and it has nothing to follow.
void SimpleTilesTest::folderTileReadsNoOption()
{
    TestStore t;
    AppStore &store = t.create();
    const QString folder = t.folder.filePath("Inbox");
    QVERIFY(QDir().mkpath(folder));
    const QString file = t.folder.filePath("report.txt");
    QFile source(file);
    QVERIFY(source.open(QIODevice::WriteOnly) && source.write("report") == 6);
    // Closing writes the buffered bytes to disk, so that the copy finds the whole file.
    source.close();
    const DockWidget inbox = widget("folderLauncher", {}, Options { { "path", folder } });
    // Painted straight from the tile: an offscreen capture turns the event loop, in which the
    // copy's outcome may already arrive.
    const auto painted = [&inbox](const TileView &view) {
        QImage picture(int(Catalog::find(inbox.kind).width), int(DockMetrics::tileHeight),
                       QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        view.paint(painter, QRectF(QPointF(), picture.size()), ColorScheme::dark);
        return picture;
    };
    const QImage plain = painted(*viewOf(store, widget("folderLauncher")));
    QCOMPARE(painted(*viewOf(store, inbox)), plain);

    store.copyIntoFolder({ QUrl::fromLocalFile(file) }, QUrl::fromLocalFile(folder));
    // The copy must already count as busy when copyIntoFolder() returns; the picture taken below
    // would otherwise not show the tile during a copy.
    QVERIFY(store.folderCopies().isBusy());
    const auto view = viewOf(store, inbox);
    // Placed before the event loop first turns, so that a redraw set off by the end of the copy
    // could not be missed.
    QSignalSpy redraw(view.get(), &TileView::changed);
    QCOMPARE(painted(*view), plain);
    // Turns the event loop until the copy is over, which is when a tile that followed it would
    // have announced a change.
    QTRY_VERIFY(!store.folderCopies().isBusy());
    QCOMPARE(redraw.count(), 0);
    QCOMPARE(painted(*view), plain);
}

// A caption too long for its tile keeps its size on one line and loses its end.
void SimpleTilesTest::basicCaptionIsCutNotShrunk()
{
    const QSize size(60, 64);
    // Returns the first text the tile paints, passing over the symbol's mark. If no text is
    // painted the mark is empty, and the comparison with "Clip" fails.
    const auto caption = [&](const QString &title) {
        PaintRecorder recorder(size);
        {
            QPainter painter(&recorder);
            BasicTile(title, QStringLiteral("doc.on.clipboard"), ThemeColor::primary())
                .paint(painter, QRectF(QPointF(), size), ColorScheme::light);
        }
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            if (mark.kind == PaintRecorder::Mark::Kind::text) {
                return mark;
            }
        }
        return PaintRecorder::Mark {};
    };
    const PaintRecorder::Mark shortCaption = caption(QStringLiteral("Clip"));
    const PaintRecorder::Mark longCaption = caption(QStringLiteral("Clipboard history of the week"));
    QCOMPARE(shortCaption.text, QStringLiteral("Clip"));
    // 0x2026 is the single ellipsis character, not three full stops.
    QVERIFY2(longCaption.text.endsWith(QChar(0x2026)), qPrintable(longCaption.text));
    // Equal heights rule out both ways of fitting the words other than cutting them: a smaller
    // font would make the box lower, a second line would make it higher.
    QVERIFY2(std::abs(longCaption.rect.height() - shortCaption.rect.height()) < 0.5,
             qPrintable(QStringLiteral("%1 against %2").arg(longCaption.rect.height()).arg(shortCaption.rect.height())));
    // The cut text, ellipsis included, must fit the tile's 60; the half allows for fractional text
    // widths.
    QVERIFY(longCaption.rect.width() <= size.width() + 0.5);
}

QTEST_MAIN(SimpleTilesTest)
#include "SimpleTilesTest.moc"
