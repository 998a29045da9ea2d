/*
 * Drives a real DockView through QTest mouse input and hand-made drag events, then checks the
 * view's geometry, the actions it announces, the store's configuration and the pixels it paints.
 * Most tests build a Dock, which makes a store, fills the active profile and shows a view of it at
 * scale 1. Input goes in as widget positions, which toWidget() derives from the points that
 * tileFrame() and its kin report. Changes come back through the store, so order() is read from its
 * configuration and not from the view. Tiles glide, so tests that look at drawn frames or pictures
 * first wait for them to rest.
 */
#include "ui/dock/DockView.h"

#include "model/catalog/Catalog.h"
#include "model/configuration/WidgetOption.h"
#include "model/diagnostics/ProbeCounters.h"
#include "model/dock/DockMetrics.h"
#include "services/diagnostics/Trace.h"
#include "store/WidgetTransfer.h"
#include "support/Contrast.h"
#include "support/Files.h"
#include "support/MetaTypes.h"
#include "support/PooledThreads.h"
#include "support/TestStore.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockGestures.h"
#include "ui/dock/DockSurface.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/calendar/FixtureCalendar.h"
#include "ui/tiles/host/WidgetTile.h"
#include "ui/tiles/host/WidgetTileContent.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <algorithm>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Each call draws a new random id, so two widgets of one kind stay distinct. Keep the returned
// value: its id is what tile frames and the stored order are looked up by.
DockWidget viewWidget(const QString &kind, const QString &title = {}, QMap<QString, QString> options = {})
{
    return DockWidget { QUuid::createUuid(), kind, title, std::move(options) };
}

// A store whose active profile holds the widgets, and a dock view of it 960 × 84 points at
// scale 1, as the pointer and the dock's own display see it.
struct Dock
{
    // The order of these members matters: they are destroyed last to first, so the view goes
    // before the calendar and the store it reads.
    TestStore test;
    // Made-up events around the store's clock, with a meeting that has a link.
    FixtureCalendar calendar { test.clock.now() };
    // Built only at the end of the constructor, once the store holds the configuration to be
    // shown.
    std::unique_ptr<DockView> view;

    // `change` runs after the widgets are put in place and before the store takes the
    // configuration, so a test can alter anything in it, and the view is first laid out with the
    // result.
    explicit Dock(const QList<DockWidget> &widgets,
                  const std::function<void(DockConfiguration &)> &change = {})
    {
        // The environment is filled in before create() makes the store. What it gets is the
        // address of a member, so a Dock has to stay where it was built.
        test.environment.calendar = &calendar;
        AppStore &store = test.create();
        store.loadCalendar();
        // config() is copied, edited and handed back whole through setConfig(); the edits reach
        // the store in one step.
        DockConfiguration configuration = store.config();
        configuration.profiles[configuration.activeIndex()].widgets = widgets;
        if (change) {
            change(configuration);
        }
        store.setConfig(configuration);
        // The same display name goes to the store and to the view, so the view under test is the
        // one on the active display.
        store.setActiveDisplay(u"A"_s);
        view = std::make_unique<DockView>(store, u"A"_s, 1);
        // The height depends on the number of profiles: with more than one, the tabs take room
        // above the surface. It is counted after `change`, which may have added some.
        view->resize(960, int(DockMetrics::contentHeight(configuration.profiles.size())));
        view->show();
    }

    AppStore &store() { return *test.store; }
    // The ids of the active profile in stored order. Widgets that the view hides are listed too,
    // which is what lets a test see that they kept their slots.
    QList<QUuid> order()
    {
        QList<QUuid> ids;
        for (const DockWidget &shown : store().config().profiles.at(store().config().activeIndex()).widgets) {
            ids.append(shown.id);
        }
        return ids;
    }
    // Mouse events take whole pixels, so the point is rounded; a target less than a pixel wide can
    // be missed.
    QPoint at(const QPointF &point) const { return view->toWidget(point).toPoint(); }
    QPoint centreOf(const DockWidget &shown) const { return at(view->tileFrame(shown.id).center()); }
    // As a drag from another application arrives: it enters the view, then drops.
    void drop(const QPointF &point, QMimeData *mime)
    {
        // Both events are sent straight to the view and handled before sendEvent() returns, with
        // no window system drag behind them. No move event comes between them, and the mime data
        // stays the caller's to delete.
        const QPoint position = view->toWidget(point).toPoint();
        QDragEnterEvent enter(position, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &enter);
        QDropEvent event(position, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    }
};

// What an action writes on standard error, caught in a file.
QByteArray standardErrorOf(const std::function<void()> &action)
{
    // The descriptor itself is pointed at the file, so both stdio output and direct writes to
    // standard error are caught. When the file can't be opened the action is not run, and the text
    // returned matches no expected output.
    QTemporaryFile file;
    if (!file.open()) {
        return "<no file>";
    }
    // Whatever is still buffered from before belongs on the real standard error; without this
    // flush it would end up in the file.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    action();
    // Flushed again while the descriptor still leads to the file, so the action's buffered output
    // is caught and doesn't leak out after the switch back.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its offset with the file, so the writes left it at the end;
    // reading starts at the beginning only after this rewind.
    file.seek(0);
    return file.readAll();
}

// The view as it looks on a display of density 2.
QImage picture(DockView &view)
{
    // Twice the pixels with a device pixel ratio of 2 lets the view draw in its own units. Code
    // that reads pixels back must multiply positions by 2, as drawnIn() does.
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    // DrawChildren without DrawWindowBackground keeps the window's own background from covering
    // the fill.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Where a colour is drawn fully inside an area of the view, in points; empty when it is not.
QRectF drawnIn(const QImage &image, const QRectF &area, const QColor &colour)
{
    QRect found;
    // The area is doubled into pixels, widened to whole ones and clipped to the picture, so an
    // area reaching past the view is harmless to the loops below.
    const QRect pixels = QRectF(area.topLeft() * 2, area.bottomRight() * 2).toAlignedRect() & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The three channel differences are added up and must stay under 12. Edge pixels
            // blended with what lies behind differ by more and are left out, hence "fully inside".
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue())
                < 12) {
                // Uniting the matches gives one bounding rectangle, even when other pixels lie
                // between them.
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    // Back to points: matches from pixel 200 to pixel 259 are 60 pixels, so the result starts at
    // 100 and is 30 wide.
    return found.isEmpty() ? QRectF() : QRectF(QPointF(found.topLeft()) / 2, QSizeF(found.size()) / 2);
}

// Lets the tiles' springs come to rest.
void settle(DockView &view, const QList<DockWidget> &widgets)
{
    // Settled is every tile drawn at the factor it glides to. Two equal pictures in a row prove
    // nothing on a busy machine, where no frame may have been drawn between them.
    const auto atRest = [&] {
        for (const DockWidget &shown : widgets) {
            // For a tile 190 wide under the pointer, rest is when it is drawn 190 × 1.08 = 205.2
            // wide. A tile away from the pointer has the factor 1 and rests at its own width.
            const QRectF rest = view.tileFrame(shown.id);
            if (std::abs(view.drawnTileFrame(shown.id).width() - rest.width() * view.magnification(shown.id))
                > 1e-6) {
                return false;
            }
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(atRest(), 10000);
}

// Records the links handed to the desktop instead of opening them.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    // In order of arrival, repeats included, so a link opened twice shows up as two entries.
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by its name, given as the string "open", so it has to remain a
    // slot of that name taking a QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

// Separators become dashes instead of being skipped, so an index into this list is also the index
// into menu.actions(). Texts keep their doubled ampersands.
QStringList texts(const QMenu &menu)
{
    QStringList result;
    for (const QAction *action : menu.actions()) {
        result.append(action->isSeparator() ? u"-"_s : action->text());
    }
    return result;
}

// Counts the paint events each watched object receives: the dock itself.
class PaintCounter : public QObject
{
public:
    QHash<const QObject *, int> counts;

    // Returning false lets the event go on to the widget, which still paints. Filters run first,
    // so the count goes up just before the painting is done.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++counts[watched];
        }
        return false;
    }
};

using StoreChange = std::function<void(AppStore &, const QHash<QString, DockWidget> &)>;

// The pooled threads that worked between two readings; threads that ended in between did not.
QStringList dockPooledThreadsWoken(const QHash<QString, qint64> &before, const QHash<QString, qint64> &after)
{
    QStringList woken;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // A thread missing from the first reading counts as woken, since it was started in
        // between; one present in both counts when its figure changed. Threads found only in
        // `before` are not looked at.
        if (!before.contains(it.key()) || before.value(it.key()) != it.value()) {
            woken.append(it.key());
        }
    }
    return woken;
}

// Records the regions a view was asked to paint.
class DockPaintRegions : public QObject
{
public:
    // Grows with each paint event until a test empties it, so it holds everything drawn since the
    // last reset.
    QRegion view;
    const QObject *watchedView = nullptr;

    // The event's type is checked before the cast, and the watched object is compared so that a
    // filter installed more widely would still record one view. With no view set, nothing is
    // recorded.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == watchedView) {
            view += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

// The pixels of two pictures of one size inside a rectangle that differ by more than rounding.
int dockDifferingPixels(const QImage &left, const QImage &right, const QRect &area)
{
    int count = 0;
    // Only pixels that both pictures have are compared, so pictures of different sizes could agree
    // by omission; the caller checks the sizes separately. The area is in picture pixels.
    const QRect inside = area & left.rect() & right.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb a = left.pixel(x, y);
            const QRgb b = right.pixel(x, y);
            // A channel may be off by up to 3; from 4 on, the pixel counts as different.
            if (std::abs(qRed(a) - qRed(b)) > 3 || std::abs(qGreen(a) - qGreen(b)) > 3
                || std::abs(qBlue(a) - qBlue(b)) > 3) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

// The macro has to stand at global scope, so it follows the anonymous namespace. It lets the test
// tables carry these types as columns and QFETCH read them back.
Q_DECLARE_METATYPE(StoreChange)
Q_DECLARE_METATYPE(DockSurface::Layer)

class DockViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest finds these slots by name: one ending in _data fills the table for the slot of the
    // same name without that ending, which then runs once for each row. Renaming one of a pair
    // cuts it off from the other.
    void magnifiesUnderThePointer();
    void theTileUnderThePointerGrowsInFull_data();
    void theTileUnderThePointerGrowsInFull();
    void controlsInsideATileTakeTheirPresses_data();
    void controlsInsideATileTakeTheirPresses();
    void clickOpensAndDragReorders();
    void dragKeepsHiddenWidgetsInTheirSlots();
    void swipeSwitchesProfiles_data();
    void swipeSwitchesProfiles();
    void tileMenu_data();
    void tileMenu();
    void removeWidgetReadsInRed_data();
    void removeWidgetReadsInRed();
    void dockMenuSelectsProfiles();
    void drops_data();
    void drops();
    void takesACopyNeverAMove_data();
    void takesACopyNeverAMove();
    void runningAppsStandBesideTheTiles();
    void aPressedAppIsTraced_data();
    void aPressedAppIsTraced();
    void tileLook_data();
    void tileLook();
    void surfaceStyles_data();
    void surfaceStyles();
    void drawsEveryStyle_data();
    void drawsEveryStyle();
    void redrawsOnlyWhatChanged_data();
    void redrawsOnlyWhatChanged();
    void aTickRedrawsTheClockAlone_data();
    void aTickRedrawsTheClockAlone();
    void theRowGlidesToItsNewPlaces_data();
    void theRowGlidesToItsNewPlaces();
    void aDroppedCardJoinsAtTheEnd_data();
    void aDroppedCardJoinsAtTheEnd();
};

// Reads magnification(), the factor a tile glides to, which is right as soon as the pointer has
// moved; no waiting for the drawn tile is needed here.
void DockViewTest::magnifiesUnderThePointer()
{
    const DockWidget clock = viewWidget(u"todayClock"_s);
    const DockWidget weather = viewWidget(u"weatherCurrent"_s);
    Dock dock({ clock, weather });
    DockView &view = *dock.view;

    // The row starts 10 points into the padded row: the clock's centre is 10 + 95.
    QCOMPARE(view.centre(clock.id), 105.0);
    // An id that is not in the row is placed at infinity, so it is not mistaken for a tile near
    // some pointer position.
    QCOMPARE(view.centre(QUuid::createUuid()), std::numeric_limits<double>::infinity());

    QTest::mouseMove(&view, dock.centreOf(clock));
    QVERIFY(view.pointerX());
    QCOMPARE(view.magnification(clock.id), 1.08);
    // The neighbour is lifted too, but by less than half of the clock's 0.08.
    QVERIFY(view.magnification(weather.id) > 1 && view.magnification(weather.id) < 1.04);

    // Leaving the row lets every tile settle back.
    QEvent leave(QEvent::Leave);
    // The leave event is sent by hand: QTest's mouse moves stay inside the view and would not
    // produce one.
    QApplication::sendEvent(&view, &leave);
    QVERIFY(!view.pointerX());
    QCOMPARE(view.magnification(clock.id), 1.0);

    // With the first flag set, the very move that gave 1.08 above leaves the clock at 1.
    view.setAccessibility(true, false, false);
    QTest::mouseMove(&view, dock.centreOf(clock));
    QCOMPARE(view.magnification(clock.id), 1.0);
}

void DockViewTest::theTileUnderThePointerGrowsInFull_data()
{
    QTest::addColumn<double>("spacing");

    // Even at this spacing the tiles overlap once grown: the clock is 190 wide, so at 1.08 it
    // reaches 7.6 points past each side of its resting place, more than the 7 between the tiles.
    QTest::newRow("everyday spacing") << 7.0;
    QTest::newRow("no spacing") << 0.0;
}

// With the pointer on the wide clock's centre the clock is drawn at the bump's peak, grown from
// the middle of its bottom edge however close its neighbour stands; the neighbour keeps its
// place and, where the two overlap, the one drawn above takes the pointer.
void DockViewTest::theTileUnderThePointerGrowsInFull()
{
    QFETCH(double, spacing);

    const QList<DockWidget> widgets { viewWidget(u"todayClock"_s), viewWidget(u"applications"_s) };
    Dock dock(widgets, [&](DockConfiguration &configuration) { configuration.spacing = spacing; });
    DockView &view = *dock.view;
    // The resting frames don't move while the tiles grow, so they can be taken first and compared
    // with the drawn ones later.
    const QRectF clock = view.tileFrame(widgets.at(0).id);
    const QRectF grid = view.tileFrame(widgets.at(1).id);

    QTest::mouseMove(&view, dock.centreOf(widgets.at(0)));
    settle(view, widgets);
    const QRectF grown = view.drawnTileFrame(widgets.at(0).id);
    QVERIFY2(std::abs(grown.width() / clock.width() - 1.08) < 0.0001,
             qPrintable(QString::number(grown.width())));
    QVERIFY(std::abs(grown.height() / clock.height() - 1.08) < 0.0001);
    // The bottom edge and the horizontal centre stay put while width and height grow, which pins
    // the point the tile grows from.
    QCOMPARE(grown.bottom(), clock.bottom());
    QCOMPARE(grown.center().x(), clock.center().x());

    const QRectF beside = view.drawnTileFrame(widgets.at(1).id);
    QCOMPARE(beside.center().x(), grid.center().x());
    QCOMPARE(beside.bottom(), grid.bottom());
    // The neighbour grows as well, but by a smaller factor than the clock: its width stays below
    // its own resting width times the clock's ratio.
    QVERIFY(beside.width() > grid.width() && beside.width() < grown.width() / clock.width() * grid.width());

    // The overlap must exist before it can be probed. The point tested lies halfway between the
    // neighbour's left edge and the clock's right one, and the hit test answers with index 1, the
    // neighbour.
    QVERIFY(beside.left() < grown.right());
    const QPointF overlap((beside.left() + grown.right()) / 2, grid.center().y());
    QCOMPARE(view.gestures().targetAt(overlap), (DockTarget { DockTarget::Kind::tile, 1 }));
}

void DockViewTest::controlsInsideATileTakeTheirPresses_data()
{
    QTest::addColumn<bool>("meeting");
    QTest::addColumn<bool>("magnified");
    // A keyword, turned into a point in the test body, because Join's place is known only once the
    // tile has been drawn.
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("joined");

    QTest::newRow("Join") << true << false << u"join"_s << true;
    // Grown under the pointer, Join is pressed where it is drawn, beyond where it stands at rest.
    QTest::newRow("Join, magnified, at its outer edge") << true << true << u"join edge"_s << true;
    QTest::newRow("the meeting's title") << true << false << u"title"_s << false;
    QTest::newRow("beside Join") << true << true << u"beside join"_s << false;
    QTest::newRow("no meeting, no Join") << false << false << u"join"_s << false;
}

// A press on "Join" joins the meeting and goes no further: no panel opens, nothing is dragged.
// A press elsewhere on the tile opens its panel.
void DockViewTest::controlsInsideATileTakeTheirPresses()
{
    QFETCH(bool, meeting);
    QFETCH(bool, magnified);
    QFETCH(QString, where);
    QFETCH(bool, joined);

    LinkCatcher links;
    // The handler is registered for the whole process under the https scheme, so no browser is
    // started by the test.
    QDesktopServices::setUrlHandler(u"https"_s, &links, "open");
    // Declared after `links`, so it runs before `links` is destroyed, also when a check fails and
    // returns early. Otherwise the process would keep a handler pointing at a dead object.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(u"https"_s); });
    const QList<DockWidget> widgets { viewWidget(u"todayClock"_s), viewWidget(u"calendarMeetingDetail"_s),
                                      viewWidget(u"weatherCurrent"_s) };
    Dock dock(widgets);
    DockView &view = *dock.view;
    if (!meeting) {
        // Long after the calendar's last event.
        dock.store().setFrozenDate(dock.test.clock.now().addYears(5));
        // The Dock's constructor loaded the calendar for the earlier date; loading it again brings
        // the tile in line with the new one.
        dock.store().loadCalendar();
    }
    const QUuid tile = widgets.at(1).id;
    QSignalSpy opened(&view.actions(), &DockActions::openRequested);
    const QColor electric = ThemeColor::electric().resolve(ColorScheme::dark);

    // Join is found where it is drawn: the electric capsule on the meeting tile.
    const QRectF resting = drawnIn(picture(view), view.tileFrame(tile), electric);
    // Checks both ways at once: with a meeting the capsule has to be found, and without one
    // nothing in that colour may be drawn on the tile.
    QCOMPARE(resting.isEmpty(), !meeting);
    // With no capsule to aim at, the press goes 30 points in from the tile's right edge and 20 up
    // from its bottom.
    QPointF point = meeting ? resting.center() : view.tileFrame(tile).bottomRight() - QPointF(30, 20);
    if (magnified) {
        // The pointer is brought to the resting capsule first and the tile left to finish growing;
        // a picture taken earlier would show Join at a place it is about to leave.
        QTest::mouseMove(&view, dock.at(point));
        settle(view, widgets);
        QVERIFY(view.drawnTileFrame(tile).width() > view.tileFrame(tile).width());
    }
    // The grown tile reaches past its resting frame, so the search covers the drawn frame.
    const QRectF join = magnified ? drawnIn(picture(view), view.drawnTileFrame(tile), electric) : resting;
    if (where == u"join edge"_s) {
        // Half a point inside the right edge of the grown capsule. The check below makes sure that
        // the resting capsule doesn't contain this point, so the press can succeed only if it is
        // matched against what is drawn.
        point = QPointF(join.right() - 0.5, join.center().y());
        QVERIFY(!resting.contains(point));
    } else if (where == u"beside join"_s) {
        // Three points left of the capsule is still on the tile, so this press has to open the
        // panel like one on the title.
        point = QPointF(join.left() - 3, join.center().y());
    } else if (where == u"title"_s) {
        point = view.tileFrame(tile).topLeft() + QPointF(20, 16);
    }

    // Held and moved well past the drag distance: a press on Join starts no drag.
    QTest::mousePress(&view, Qt::LeftButton, {}, dock.at(point));
    if (joined) {
        QTest::mouseMove(&view, dock.at(point + QPointF(40, 0)));
        QVERIFY(!view.drag());
        QTest::mouseRelease(&view, Qt::LeftButton, {}, dock.at(point + QPointF(40, 0)));
    } else {
        // Released where it was pressed, this is a plain click on the tile.
        QTest::mouseRelease(&view, Qt::LeftButton, {}, dock.at(point));
    }
    // One opening is expected, not one for the press and another for the release. The address
    // comes from the fixture's meeting.
    QCOMPARE(links.opened, joined ? QList<QUrl> { QUrl(u"https://zoom.us/j/5550100"_s) } : QList<QUrl>());
    QCOMPARE(opened.count(), joined ? 0 : 1);
    // The 40 points of travel must not have turned into a reorder either.
    QCOMPARE(dock.order(), (QList<QUuid> { widgets.at(0).id, tile, widgets.at(2).id }));
}

void DockViewTest::clickOpensAndDragReorders()
{
    const QList<DockWidget> widgets { viewWidget(u"appLauncher"_s), viewWidget(u"todayClock"_s),
                                      viewWidget(u"workflow"_s) };
    Dock dock(widgets);
    DockView &view = *dock.view;
    QSignalSpy opened(&view.actions(), &DockActions::openRequested);

    QTest::mouseClick(&view, Qt::LeftButton, {}, dock.centreOf(widgets.at(1)));
    QCOMPARE(opened.count(), 1);
    // The signal carries the widget itself, compared here as a whole and not just by its id.
    QCOMPARE(opened.at(0).at(0).value<DockWidget>(), widgets.at(1));

    // A move of less than 10 points is still a click.
    const QPoint start = dock.centreOf(widgets.at(0));
    QTest::mousePress(&view, Qt::LeftButton, {}, start);
    QTest::mouseMove(&view, start + QPoint(9, 0));
    QVERIFY(!view.drag());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, start + QPoint(9, 0));
    QCOMPARE(opened.count(), 2);

    // Dragged past the clock's centre, the launcher lands second; the release opens nothing.
    QTest::mousePress(&view, Qt::LeftButton, {}, start);
    // The first move passes the 10 points that separate a click from a drag; the second carries
    // the tile to its goal.
    QTest::mouseMove(&view, start + QPoint(20, 0));
    QTest::mouseMove(&view, start + QPoint(150, 0));
    QVERIFY(view.drag());
    QCOMPARE(view.drag()->from, 0);
    // Measured along the row, the launcher is 70 wide with its centre at 10 + 35 = 45, and the
    // clock's centre is at 10 + 70 + 7 + 95 = 182. Carried 150 to the right, the launcher's centre
    // reaches 195, past the clock's, so it takes slot 1.
    QCOMPARE(view.drag()->destination, 1);
    QCOMPARE(view.shift(0), 150.0);
    // The clock makes room by moving left by the launcher's width and one spacing, 77 points; the
    // third tile lies beyond the destination and stays.
    QCOMPARE(view.shift(1), -(70.0 + 7));
    QCOMPARE(view.shift(2), 0.0);
    QVERIFY(view.isCarrying());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, start + QPoint(150, 0));
    QCOMPARE(opened.count(), 2);
    QVERIFY(!view.drag());
    QCOMPARE(dock.order(), (QList<QUuid> { widgets.at(1).id, widgets.at(0).id, widgets.at(2).id }));
    // The order is already stored while the dropped tile still travels to its slot; carrying ends
    // only when it gets there.
    QVERIFY(view.isCarrying());
    QTRY_VERIFY(!view.isCarrying());

    // A drag back to where it started moves nothing.
    const QPoint clock = dock.centreOf(widgets.at(0));
    // `clock` holds the centre of widgets.at(0), which is the launcher in its new second place.
    // The move of 40 starts a drag, and the release 2 points from the press drops the tile into
    // the slot it came from.
    QTest::mousePress(&view, Qt::LeftButton, {}, clock);
    QTest::mouseMove(&view, clock + QPoint(40, 0));
    QTest::mouseMove(&view, clock + QPoint(2, 0));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, clock + QPoint(2, 0));
    QCOMPARE(dock.order(), (QList<QUuid> { widgets.at(1).id, widgets.at(0).id, widgets.at(2).id }));

    // The next click waits until the last drop has come to rest, so that it meets a row that is no
    // longer moving.
    QTRY_VERIFY(!view.isCarrying());
    QSignalSpy added(&view.actions(), &DockActions::commandRequested);
    QTest::mouseClick(&view, Qt::LeftButton, {}, dock.at(view.addButtonFrame().center()));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).value<ShellCommand>(), ShellCommand::library);
}

void DockViewTest::dragKeepsHiddenWidgetsInTheirSlots()
{
    const QList<DockWidget> widgets { viewWidget(u"todayClock"_s), viewWidget(u"pinnedWindow"_s),
                                      viewWidget(u"weatherCurrent"_s), viewWidget(u"workflow"_s) };
    Dock dock(widgets, [](DockConfiguration &configuration) {
        DesktopOptions options = configuration.desktopOptions();
        options.showPinnedWindows = false;
        configuration.setDesktopOptions(options);
    });
    // A hidden widget has an empty frame but is still in the profile, as the order checked below
    // shows.
    QVERIFY(dock.view->tileFrame(widgets.at(1).id).isEmpty());

    // The clock passes the weather tile: only the shown widgets trade places.
    const QPoint start = dock.centreOf(widgets.at(0));
    QTest::mousePress(dock.view.get(), Qt::LeftButton, {}, start);
    QTest::mouseMove(dock.view.get(), start + QPoint(20, 0));
    QTest::mouseMove(dock.view.get(), start + QPoint(160, 0));
    QTest::mouseRelease(dock.view.get(), Qt::LeftButton, {}, start + QPoint(160, 0));
    // The hidden widget keeps slot 1. The shown ones held slots 0, 2 and 3 as clock, weather,
    // workflow; after the drag they fill the same slots as weather, clock, workflow.
    QCOMPARE(dock.order(),
             (QList<QUuid> { widgets.at(2).id, widgets.at(1).id, widgets.at(0).id, widgets.at(3).id }));
}

void DockViewTest::swipeSwitchesProfiles_data()
{
    QTest::addColumn<QPoint>("travel");
    QTest::addColumn<bool>("panelActive");
    QTest::addColumn<int>("profile");

    // Three profiles exist, the initial one and the two added, and the first is shown. Left goes
    // from 0 to 1; right goes before the first and comes out at 2.
    QTest::newRow("left, to the next") << QPoint(-120, 10) << false << 1;
    QTest::newRow("right wraps to the last") << QPoint(120, 0) << false << 2;
    // The limit itself is not enough: the swipe has to be longer than 80 points. The first row
    // shows that a drift of 10 across it is tolerated, and the next one that 40 is not.
    QTest::newRow("exactly 80") << QPoint(-80, 0) << false << 0;
    QTest::newRow("too far up") << QPoint(-120, 40) << false << 0;
    QTest::newRow("a panel is open") << QPoint(-120, 0) << true << 0;
}

void DockViewTest::swipeSwitchesProfiles()
{
    QFETCH(QPoint, travel);
    QFETCH(bool, panelActive);
    QFETCH(int, profile);

    Dock dock({ viewWidget(u"todayClock"_s) }, [](DockConfiguration &configuration) {
        for (const QString &name : { u"Work"_s, u"Play"_s }) {
            DockProfile extra;
            extra.id = QUuid::createUuid();
            extra.name = name;
            configuration.profiles.append(extra);
        }
    });
    // While a panel is open a swipe must leave the profile alone, however long it is.
    dock.view->actions().setPanelActive(panelActive);
    // In the surface's bottom padding, clear of the tiles.
    const QPointF start(400, dock.view->surfaceFrame().bottom() - 4);
    QTest::mousePress(dock.view.get(), Qt::LeftButton, {}, dock.at(start));
    // The travel is made in two moves, halfway and then in full, as a pointer would report it.
    QTest::mouseMove(dock.view.get(), dock.at(start + QPointF(travel) / 2));
    QTest::mouseMove(dock.view.get(), dock.at(start + QPointF(travel)));
    QTest::mouseRelease(dock.view.get(), Qt::LeftButton, {}, dock.at(start + QPointF(travel)));
    // The profile is asked for by display, using the name the view was built with.
    QCOMPARE(dock.store().profileIndex(u"A"_s), profile);
}

void DockViewTest::tileMenu_data()
{
    QTest::addColumn<DockWidget>("shown");
    QTest::addColumn<bool>("customIcon");
    QTest::addColumn<QStringList>("items");

    // The tail shared by all the menus. Remove Widget comes last, and the tests rely on that when
    // they trigger actions().last().
    const QStringList moves { u"-"_s, u"Move Left"_s, u"Move Right"_s, u"-"_s, u"Remove Widget"_s };
    // Without a title of its own, the widget is called by its catalog name. A kind that the
    // catalog doesn't know falls back to the kind itself, as in the "unknown kind" row.
    QTest::newRow("no path, catalog name")
        << viewWidget(u"todayClock"_s) << false << QStringList { u"Open Today"_s, u"Edit Widget…"_s } + moves;
    // In a menu text a single ampersand marks the shortcut letter and disappears, so one that
    // belongs to the title has to be doubled.
    QTest::newRow("title with an ampersand")
        << viewWidget(u"todayClock"_s, u"Rock & Roll"_s) << false
        << QStringList { u"Open Rock && Roll"_s, u"Edit Widget…"_s } + moves;
    QTest::newRow("unknown kind") << viewWidget(u"somethingNew"_s) << false
                                  << QStringList { u"Open somethingNew"_s, u"Edit Widget…"_s } + moves;
    const DockWidget app = viewWidget(u"appLauncher"_s, u"Files"_s,
                                      { { u"path"_s, u"/usr/share/applications/files.desktop"_s } });
    // The path option is what brings in the icon items; Reset Icon is added only when there is a
    // custom icon to reset.
    QTest::newRow("app without its own icon")
        << app << false << QStringList { u"Open Files"_s, u"Edit Widget…"_s, u"-"_s, u"App Icon…"_s } + moves;
    QTest::newRow("app with its own icon")
        << app << true
        << QStringList { u"Open Files"_s, u"Edit Widget…"_s, u"-"_s, u"App Icon…"_s, u"Reset Icon"_s }
            + moves;
}

void DockViewTest::tileMenu()
{
    QFETCH(DockWidget, shown);
    QFETCH(bool, customIcon);
    QFETCH(QStringList, items);

    const DockWidget neighbour = viewWidget(u"todayClock"_s);
    // The widget under test stands second, so that Move Left has somewhere to move it.
    Dock dock({ neighbour, shown }, [&](DockConfiguration &configuration) {
        if (customIcon) {
            DesktopOptions options = configuration.desktopOptions();
            // Filed under "files", which matches the name of the path's desktop file without its
            // suffix; under another key the menu would not offer Reset Icon.
            options.customAppIcons.insert(u"files"_s, QString(64, u'a'));
            configuration.setDesktopOptions(options);
        }
    });
    const std::unique_ptr<QMenu> menu = dock.view->tileMenu(shown);
    QCOMPARE(texts(*menu), items);

    QSignalSpy opened(&dock.view->actions(), &DockActions::openRequested);
    menu->actions().first()->trigger();
    // The first item opens the tile by the same signal as a click on it.
    QCOMPARE(opened.count(), 1);
    // Move Left, then Remove Widget.
    menu->actions().at(items.indexOf(u"Move Left"_s))->trigger();
    QCOMPARE(dock.order(), (QList<QUuid> { shown.id, neighbour.id }));
    // The menu was built before the move, so removing has to go by the widget it was made for and
    // not by the position it had then.
    menu->actions().last()->trigger();
    QCOMPARE(dock.order(), QList<QUuid> { neighbour.id });
}

void DockViewTest::removeWidgetReadsInRed_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::light;
    QTest::newRow("dark") << ColorScheme::dark;
}

// Removing a widget is the menu's one destructive item: its words are drawn in the scheme's red,
// and only its words, which read at 4.5:1 or more on the menu.
void DockViewTest::removeWidgetReadsInRed()
{
    QFETCH(ColorScheme, scheme);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Theme::palette(scheme));
    // The palette belongs to the whole application; the guard puts it back even when a check
    // returns early, so that the tests after this one don't inherit the colours.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    const DockWidget shown = viewWidget(u"todayClock"_s);
    Dock dock({ shown });
    const std::unique_ptr<QMenu> menu = dock.view->tileMenu(shown);
    menu->popup(QPoint(20, 20));
    // The menu is grabbed once it is on screen; its action geometry, used below, has been laid out
    // by then.
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    const QImage image = menu->grab().toImage();
    menu->hide();
    // The row's reddish pixels, and the strongest contrast one of them has with the row's
    // background, its pixel in the corner.
    double strongest = 1;
    // Counting a row also raises `strongest`, so the contrast can be judged only after the Remove
    // Widget row has been counted.
    const auto reddish = [&](QAction *action) {
        const QRect row = menu->actionGeometry(action);
        const auto at = [&](int x, int y) {
            // Action geometry is in points and the grabbed picture in pixels, so positions are
            // scaled by the density, taken as a whole number.
            return image.pixelColor(x * int(image.devicePixelRatio()), y * int(image.devicePixelRatio()));
        };
        const QColor background = at(row.left() + 1, row.top() + 1);
        int count = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor pixel = at(x, y);
                // Red has to lead both other channels by more than 60. The soft edges of letters
                // blend into the background and read weaker, which is why the strongest pixel is
                // judged and not the average.
                if (pixel.red() > pixel.green() + 60 && pixel.red() > pixel.blue() + 60) {
                    ++count;
                    strongest = std::max(strongest, contrastRatio(pixel, background));
                }
            }
        }
        return count;
    };
    QVERIFY(reddish(menu->actions().last()) > 20);
    QVERIFY2(strongest >= 4.5, qPrintable(QString::number(strongest)));
    // The first item and Move Right stand for the ordinary ones: a single reddish pixel in either
    // row fails the test.
    QCOMPARE(reddish(menu->actions().first()), 0);
    QCOMPARE(reddish(menu->actions().at(texts(*menu).indexOf(u"Move Right"_s))), 0);
}

void DockViewTest::dockMenuSelectsProfiles()
{
    Dock dock({}, [](DockConfiguration &configuration) {
        DockProfile extra;
        extra.id = QUuid::createUuid();
        extra.name = u"R&D"_s;
        configuration.profiles.append(extra);
    });
    const std::unique_ptr<QMenu> menu = dock.view->dockMenu();
    // The profiles follow the separator in configuration order, with the ampersand in a name
    // doubled as in the tile menu. The separator is entry 2, so the profiles start at entry 3.
    QCOMPARE(texts(*menu),
             (QStringList { u"Add Widgets…"_s, u"Settings…"_s, u"-"_s, u"Everyday"_s, u"R&&D"_s }));
    QVERIFY(menu->actions().at(3)->isChecked());
    QVERIFY(!menu->actions().at(4)->isChecked());
    QSignalSpy settings(&dock.view->actions(), &DockActions::commandRequested);
    menu->actions().at(1)->trigger();
    QCOMPARE(settings.count(), 1);
    QCOMPARE(settings.at(0).at(0).value<ShellCommand>(), ShellCommand::settings);
    menu->actions().last()->trigger();
    QCOMPARE(dock.store().config().activeIndex(), 1);
    // A new menu is asked for, because the check marks are compared with the profile that is
    // active when a menu is built.
    QVERIFY(dock.view->dockMenu()->actions().last()->isChecked());
}

void DockViewTest::drops_data()
{
    // The three columns are keywords: where the drop lands, what it carries and what must come of
    // it. The body turns the first two into a point and mime data.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("result");

    QTest::newRow("file on the folder tile") << u"folder"_s << u"file"_s << u"copied"_s;
    QTest::newRow("file on another tile") << u"clock"_s << u"file"_s << u"shelf"_s;
    QTest::newRow("file between the tiles") << u"gap"_s << u"file"_s << u"shelf"_s;
    QTest::newRow("file beside the row") << u"tabs"_s << u"file"_s << u"shelf"_s;
    QTest::newRow("widget on a tile") << u"clock"_s << u"widget"_s << u"added"_s;
    // When a drop carries both, the file wins: it is copied into the folder and no widget is
    // added.
    QTest::newRow("file and widget on the row") << u"folder"_s << u"both"_s << u"copied"_s;
    // Text that is no widget transfer is dropped without a word, whatever its prefix says.
    QTest::newRow("broken widget text") << u"clock"_s << u"broken"_s << u"nothing"_s;
    QTest::newRow("oversized widget text") << u"clock"_s << u"oversized"_s << u"nothing"_s;
    QTest::newRow("other text") << u"clock"_s << u"text"_s << u"nothing"_s;
}

void DockViewTest::drops()
{
    QFETCH(QString, where);
    QFETCH(QString, payload);
    QFETCH(QString, result);

    QTemporaryDir files;
    const QString folder = files.filePath(u"Inbox"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString file = files.filePath(u"Report.txt"_s);
    QVERIFY(writeFile(file, "figures"));
    const DockWidget clock = viewWidget(u"todayClock"_s);
    const DockWidget inbox = viewWidget(u"folderLauncher"_s, {}, { { u"path"_s, folder } });
    Dock dock({ clock, inbox }, [](DockConfiguration &configuration) {
        // With 20 points between the tiles, the "gap" point 10 past the clock's right edge lies in
        // the middle of the gap. The second profile makes the tabs appear, which gives the "tabs"
        // point a place above the row.
        configuration.spacing = 20;
        DockProfile extra;
        extra.id = QUuid::createUuid();
        extra.name = u"Other"_s;
        configuration.profiles.append(extra);
    });

    QPointF point;
    if (where == u"folder"_s) {
        point = dock.view->tileFrame(inbox.id).center();
    } else if (where == u"clock"_s) {
        point = dock.view->tileFrame(clock.id).center();
    } else if (where == u"gap"_s) {
        point = QPointF(dock.view->tileFrame(clock.id).right() + 10,
                        dock.view->tileFrame(clock.id).center().y());
    } else {
        // Near the top left of the view, in the room above the surface where the tabs are.
        point = QPointF(20, 5);
    }
    // Events sent by hand don't take over their data, so it is deleted below, once the drop has
    // been handled.
    auto *mime = new QMimeData;
    if (payload == u"file"_s || payload == u"both"_s) {
        mime->setUrls({ QUrl::fromLocalFile(file) });
    }
    const DockWidget carried = viewWidget(u"workflow"_s, u"Morning"_s);
    if (payload == u"widget"_s || payload == u"both"_s) {
        mime->setText(WidgetTransfer::encode(carried));
    } else if (payload == u"broken"_s) {
        // The prefix is there but what follows can't be decoded, so recognising the prefix alone
        // must not be enough to add a widget.
        mime->setText(u"halvorn-widget:%%%%"_s);
    } else if (payload == u"oversized"_s) {
        // Properly encoded and too long only because of its 50,000-character title, so it is the
        // size that gets it refused.
        mime->setText(WidgetTransfer::encode(viewWidget(u"workflow"_s, QString(50'000, u'x'))));
    } else if (payload == u"text"_s) {
        mime->setText(u"just words"_s);
    }
    const int widgetsBefore = int(dock.order().size());
    dock.drop(point, mime);
    delete mime;

    const DockConfiguration &configuration = dock.store().config();
    // Copies run off the main thread: a copy is waited for, its absence is not.
    const QString copy = QDir(folder).filePath(u"Report.txt"_s);
    if (result == u"copied"_s) {
        QTRY_VERIFY(QFile::exists(copy));
    } else {
        QVERIFY(!QFile::exists(copy));
    }
    // The shelf takes a file dropped anywhere but on the folder tile. In the other rows it has to
    // stay empty, so a file copied into the folder is not shelved as well.
    QCOMPARE(configuration.shelf, result == u"shelf"_s ? QStringList { file } : QStringList());
    QCOMPARE(dock.order().size(), widgetsBefore + (result == u"added"_s ? 1 : 0));
    if (result == u"added"_s) {
        // A copy joins the dock, under an id of its own.
        const QList<DockWidget> now = dock.store().widgets();
        // The new widget's id can't be known beforehand, so it is found as the one that is neither
        // of the first two.
        const auto added = std::find_if(now.cbegin(), now.cend(), [&](const DockWidget &shown) {
            return shown.id != clock.id && shown.id != inbox.id;
        });
        QVERIFY(added != now.cend());
        QCOMPARE(added->kind, carried.kind);
        QCOMPARE(added->title, carried.title);
        // Tiles are looked up by id, so keeping the carried one would let a card dropped twice
        // stand in the row twice under the same id.
        QVERIFY(added->id != carried.id);
    }
    // Refused text leaves no error behind in the store either.
    QVERIFY(!dock.store().error());
}

// A file manager offering every action proposes a move, which would let it delete the original
// once the drop is done: the dock takes a copy, or a link where only that is offered.
void DockViewTest::takesACopyNeverAMove_data()
{
    // Drop actions travel through the table as plain integers and are turned back into flags in
    // the body.
    QTest::addColumn<int>("offeredActions");
    QTest::addColumn<int>("taken");

    QTest::newRow("copy, move and link")
        << int(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) << int(Qt::CopyAction);
    QTest::newRow("copy and move") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::CopyAction);
    // Without a copy on offer, the link is the only answer left that doesn't let the source remove
    // its file.
    QTest::newRow("move and link") << int(Qt::MoveAction | Qt::LinkAction) << int(Qt::LinkAction);
    QTest::newRow("copy") << int(Qt::CopyAction) << int(Qt::CopyAction);
    QTest::newRow("move only is refused") << int(Qt::MoveAction) << int(Qt::IgnoreAction);
}

void DockViewTest::takesACopyNeverAMove()
{
    QFETCH(int, offeredActions);
    QFETCH(int, taken);
    const Qt::DropActions offered(QFlag { offeredActions });

    QTemporaryDir files;
    const QString folder = files.filePath(u"Inbox"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString file = files.filePath(u"Report.txt"_s);
    QVERIFY(writeFile(file, "figures"));
    const DockWidget inbox = viewWidget(u"folderLauncher"_s, {}, { { u"path"_s, folder } });
    Dock dock({ inbox });
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(file) });
    const QPoint position = dock.at(dock.view->tileFrame(inbox.id).center());
    const bool accepted = taken != int(Qt::IgnoreAction);

    // Without keys held, a source that offers a move proposes it.
    QDragEnterEvent enter(position, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    // Acceptance is checked at each of the three stages, since each event starts with an action
    // proposed by the source and has to be answered anew.
    QApplication::sendEvent(dock.view.get(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    QDragMoveEvent move(position, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dock.view.get(), &move);
    QCOMPARE(move.isAccepted(), accepted);
    QDropEvent drop(position, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dock.view.get(), &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    if (accepted) {
        // With copy and move on offer the proposal is a move, so accepting it as it stands would
        // fail here; the view has to name its own choice in each event.
        QCOMPARE(int(enter.dropAction()), taken);
        QCOMPARE(int(move.dropAction()), taken);
        QCOMPARE(int(drop.dropAction()), taken);
        // The file turns up in the folder in each accepted row, also where the answer given to the
        // source was a link.
        QTRY_VERIFY(QFile::exists(QDir(folder).filePath(u"Report.txt"_s)));
    } else {
        QVERIFY(dock.store().config().shelf.isEmpty());
    }
    // Holds for accepted and refused drops alike: the source's file is still there afterwards.
    QVERIFY(QFile::exists(file));
}

void DockViewTest::runningAppsStandBesideTheTiles()
{
    const QList<DockWidget> widgets { viewWidget(u"todayClock"_s), viewWidget(u"appLauncher"_s),
                                      viewWidget(u"weatherCurrent"_s) };
    Dock dock(widgets, [](DockConfiguration &configuration) {
        // Running apps are shown only with this option on, and the placement below puts them in
        // front of the app launchers.
        configuration.liveApps = true;
        DesktopOptions options = configuration.desktopOptions();
        options.runningAppsPlacement = u"beforeApps"_s;
        configuration.setDesktopOptions(options);
    });
    RunningApp editor;
    editor.pid = 41;
    editor.name = u"Editor"_s;
    dock.store().apply({ editor });
    // The row takes in the new app some time after apply(); until then its frame is empty.
    QTRY_VERIFY(!dock.view->appFrame(0).isEmpty());

    // The app stands between the clock and the launcher, one spacing from each.
    const QRectF clock = dock.view->tileFrame(widgets.at(0).id);
    const QRectF app = dock.view->appFrame(0);
    const QRectF launcher = dock.view->tileFrame(widgets.at(1).id);
    // Between a tile and an app lie the spacing of 7 and another 4 on the app's side, 11 in all;
    // the launcher follows after the same 4 + 7.
    QCOMPARE(app.left(), clock.right() + 7 + 4);
    QCOMPARE(launcher.left(), app.right() + 4 + 7);
    QCOMPARE(app.height(), 45.0);
    // The launcher magnifies about its centre where it stands, after the apps.
    QCOMPARE(dock.view->centre(widgets.at(1).id), launcher.center().x() - dock.view->rowOrigin().x());
}

void DockViewTest::aPressedAppIsTraced_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("note");
    QTest::newRow("named") << u"Editor"_s << QByteArray("[trace] app icon pressed: Editor\n");
    // An app without a name is noted as a question mark, so the line still says that something was
    // pressed.
    QTest::newRow("nameless") << QString() << QByteArray("[trace] app icon pressed: ?\n");
}

void DockViewTest::aPressedAppIsTraced()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, note);

    Dock dock({ viewWidget(u"todayClock"_s) },
              [](DockConfiguration &configuration) { configuration.liveApps = true; });
    RunningApp app;
    app.pid = 41;
    app.name = name;
    dock.store().apply({ app });
    QTRY_VERIFY(!dock.view->appFrame(0).isEmpty());

    // Tracing is switched for the whole process, and only after the dock is built, so that
    // building it writes nothing. The guard switches it off again whatever the checks below do.
    Trace::setEnabled(true);
    const auto off = qScopeGuard([] { Trace::setEnabled(false); });
    // Everything on standard error during the click is compared, so one further line of output
    // from anywhere would fail the test.
    const QByteArray written = standardErrorOf([&] {
        QTest::mouseClick(dock.view.get(), Qt::LeftButton, {}, dock.at(dock.view->appFrame(0).center()));
    });
    QCOMPARE(written, note);
}

void DockViewTest::tileLook_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("tiles");
    QTest::addColumn<std::optional<bool>>("borders");
    QTest::addColumn<bool>("contrast");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<double>("width");

    const auto grey = [](double level, double alpha) {
        return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
    };
    // Unset borders follow the tiles: drawn with them, and gone in the "no tiles" row. Set to true
    // they are drawn without tiles.
    const std::optional<bool> unset;
    QTest::newRow("white") << u"white"_s << true << unset << false << grey(0, 0.07) << grey(0, 0.18) << 0.5;
    QTest::newRow("light glass") << u"lightGlass"_s << true << unset << false << grey(1, 0.12)
                                 << grey(0, 0.18) << 0.5;
    QTest::newRow("dark glass") << u"darkGlass"_s << true << unset << false << grey(1, 0.12) << grey(1, 0.18)
                                << 0.5;
    QTest::newRow("no tiles") << u"darkGlass"_s << false << unset << false << QColor(Qt::transparent)
                              << QColor(Qt::transparent) << 0.5;
    QTest::newRow("borders without tiles") << u"darkGlass"_s << false << std::optional(true) << false
                                           << QColor(Qt::transparent) << grey(1, 0.18) << 0.5;
    // Increased contrast overrules borders that are switched off, and makes them wider and nearly
    // opaque.
    QTest::newRow("increased contrast") << u"darkGlass"_s << false << std::optional(false) << true
                                        << QColor(Qt::transparent) << grey(1, 0.9) << 1.5;
}

void DockViewTest::tileLook()
{
    QFETCH(QString, style);
    QFETCH(bool, tiles);
    QFETCH(std::optional<bool>, borders);
    QFETCH(bool, contrast);
    QFETCH(QColor, fill);
    QFETCH(QColor, border);
    QFETCH(double, width);

    // An empty row is enough, because the look is asked from the view and not read from drawn
    // tiles.
    Dock dock({}, [&](DockConfiguration &configuration) {
        configuration.style = style;
        configuration.tiles = tiles;
        configuration.tileBorders = borders;
    });
    dock.view->setAccessibility(false, false, contrast);
    QCOMPARE(dock.view->tileColor(), fill);
    QCOMPARE(dock.view->tileBorderColor(), border);
    QCOMPARE(dock.view->tileBorderWidth(), width);
}

void DockViewTest::surfaceStyles_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("solid");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<DockSurface::Layer>("layer");

    // The helpers set only the fields they name. Layers are compared whole, so the rest have to be
    // at their defaults in the result too.
    const auto flat = [](double level, double alpha) {
        DockSurface::Layer layer;
        layer.fill = QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
        return layer;
    };
    const auto glass = [](bool dark, bool overContent, double darken) {
        DockSurface::Layer layer;
        layer.glass = true;
        layer.dark = dark;
        layer.overContent = overContent;
        layer.darken = darken;
        return layer;
    };
    QTest::newRow("white") << u"white"_s << false << false << flat(1, 0.93);
    QTest::newRow("black") << u"black"_s << false << false << flat(0, 0.97);
    QTest::newRow("transparent") << u"transparent"_s << false << true << DockSurface::Layer {};
    QTest::newRow("light glass over a picture") << u"lightGlass"_s << false << true << glass(false, true, 0);
    QTest::newRow("dark glass") << u"darkGlass"_s << false << false << glass(true, false, 0.16);
    // Only some styles react to a picture behind the dock: light glass turns `overContent` on,
    // while liquid glass gives the same layer with or without one.
    QTest::newRow("liquid glass ignores the picture")
        << u"liquidGlass"_s << false << true << glass(true, false, 0);
    // A style that isn't known gets the same layer as liquid glass instead of failing.
    QTest::newRow("unknown style") << u"neon"_s << false << false << glass(true, false, 0);
    QTest::newRow("solid light") << u"lightGlass"_s << true << true << flat(0.88, 1);
    // The solid flag replaces see-through styles with an opaque grey, light for light glass and
    // dark for transparent.
    QTest::newRow("solid transparent") << u"transparent"_s << true << false << flat(0.13, 1);
}

void DockViewTest::surfaceStyles()
{
    QFETCH(QString, style);
    QFETCH(bool, solid);
    QFETCH(bool, picture);
    QFETCH(DockSurface::Layer, layer);

    QCOMPARE(DockSurface::layer(style, solid, picture), layer);
}

void DockViewTest::drawsEveryStyle_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<double>("desktop");
    // What the bare surface looks like: light (the light frost too, whatever lies behind), dark,
    // or clear (the desktop shows unchanged).
    QTest::addColumn<QString>("tone");

    const QList<std::pair<QString, QString>> styles {
        { u"white"_s, u"light"_s },    { u"black"_s, u"dark"_s },        { u"lightGlass"_s, u"light"_s },
        { u"darkGlass"_s, u"dark"_s }, { u"transparent"_s, u"clear"_s }, { u"liquidGlass"_s, u"dark"_s },
    };
    // Six styles on two desktops give twelve rows. The same tone is expected on both, so a surface
    // that lets too much of the desktop through fails on one of them.
    for (const auto &[style, tone] : styles) {
        QTest::addRow("%s on a light desktop", qPrintable(style)) << style << 0.95 << tone;
        QTest::addRow("%s on a dark desktop", qPrintable(style)) << style << 0.11 << tone;
    }
}

void DockViewTest::drawsEveryStyle()
{
    QFETCH(QString, style);
    QFETCH(double, desktop);
    QFETCH(QString, tone);

    Dock dock({ viewWidget(u"appLauncher"_s), viewWidget(u"todayClock"_s), viewWidget(u"weatherCurrent"_s),
                viewWidget(u"workflow"_s) },
              [&](DockConfiguration &configuration) { configuration.style = style; });
    DockView &view = *dock.view;
    // A dock window on a desktop with a compositor: what the surface leaves clear shows the desktop.
    view.setAttribute(Qt::WA_TranslucentBackground);
    QImage picture(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    const QColor backdrop = QColor::fromRgbF(float(desktop), float(desktop), float(desktop));
    // The fill plays the desktop. The view draws over it without its window background, so
    // whatever the surface leaves clear still has this colour.
    picture.fill(backdrop);
    view.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // Set to a folder, the pictures are kept there to be looked at.
    const QString keep = qEnvironmentVariable("HALVORN_DOCK_PICTURES");
    if (!keep.isEmpty()) {
        QVERIFY(
            picture.save(QDir(keep).filePath(style + (desktop > 0.5 ? u"-light.png"_s : u"-dark.png"_s))));
    }

    // Looked at beside the tiles, where only the surface is drawn.
    const QColor bare = picture.pixelColor(view.toWidget(QPointF(40, 42)).toPoint() * 2);
    if (tone == u"clear"_s) {
        // Clear means untouched, so the colour has to match exactly; the two other tones leave
        // room for what shines through.
        QCOMPARE(bare.rgb(), backdrop.rgb());
    } else if (tone == u"light"_s) {
        // White at an opacity of 0.93 over the 0.11 desktop gives 0.93 + 0.07 × 0.11, about 0.94,
        // well above the limit.
        QVERIFY2(bare.lightnessF() > 0.85, qPrintable(QString::number(bare.lightnessF())));
    } else {
        QVERIFY2(bare.lightnessF() < 0.3, qPrintable(QString::number(bare.lightnessF())));
    }
}

void DockViewTest::redrawsOnlyWhatChanged_data()
{
    QTest::addColumn<StoreChange>("change");
    // The tiles drawn again ("*" for every tile).
    QTest::addColumn<QStringList>("painted");
    // How often the dock laid its row out again.
    QTest::addColumn<int>("relayouts");

    // Each change gets the store and the widgets by name, because their ids are made only when the
    // test runs.
    QTest::newRow("a running value") << StoreChange([](AppStore &store, const auto &shown) {
        store.set(shown[u"water"_s].id, WidgetOption::glasses, u"3"_s);
    }) << QStringList { u"water"_s } << 0;
    QTest::newRow("a title") << StoreChange([](AppStore &store, const auto &shown) {
        DockWidget note = shown[u"note"_s];
        note.title = u"Groceries"_s;
        store.update(note);
    }) << QStringList { u"note"_s }
                             << 0;
    QTest::newRow("a remote value") << StoreChange(
        [](AppStore &store, const auto &shown) { store.refresh(shown[u"weather"_s]); })
                                    << QStringList { u"weather"_s } << 0;
    // One to-do shows on two tiles, the list and the calendar, so both have to be drawn again.
    QTest::newRow("a to-do") << StoreChange([](AppStore &store, const auto &) { store.addTodo(u"Milk"_s); })
                             << QStringList { u"todos"_s, u"calendar"_s } << 0;
    QTest::newRow("a widget of a profile not shown") << StoreChange([](AppStore &store, const auto &shown) {
        store.set(shown[u"elsewhere"_s].id, WidgetOption::glasses, u"2"_s);
    }) << QStringList() << 0;
    // A change to the whole configuration lays the row out once and draws each tile; changes to a
    // widget's content, above, cause no new layout.
    QTest::newRow("monochrome") << StoreChange([](AppStore &store, const auto &) {
        DockConfiguration configuration = store.config();
        configuration.monochrome = true;
        store.setConfig(configuration);
    }) << QStringList { u"*"_s } << 1;
    QTest::newRow("order") << StoreChange(
        [](AppStore &store, const auto &shown) { store.move(shown[u"water"_s].id, 1); })
                           << QStringList { u"*"_s } << 1;
    QTest::newRow("a widget added") << StoreChange([](AppStore &store, const auto &) {
        store.add(u"drinkWater"_s);
    }) << QStringList { u"*"_s } << 1;
}

void DockViewTest::redrawsOnlyWhatChanged()
{
    QFETCH(StoreChange, change);
    QFETCH(QStringList, painted);
    QFETCH(int, relayouts);

    TestStore test;
    // Set before the store is made. The loader answers at once with a fixed value, so the refresh
    // row needs no network. A coroutine keeps its own copy of a parameter passed by value, hence
    // the city is not taken by reference.
    test.environment.loaders.weather = [](QString city, bool) -> QCoro::Task<RemoteValue> {
        RemoteValue value;
        value.value = u"21°"_s;
        value.subtitle = city;
        co_return value;
    };
    AppStore &store = test.create();
    const QHash<QString, DockWidget> shown {
        { u"clock"_s, viewWidget(u"digitalClock"_s) },
        { u"water"_s, viewWidget(u"drinkWater"_s) },
        { u"note"_s, viewWidget(u"scratchNote"_s) },
        { u"weather"_s, viewWidget(u"weatherCurrent"_s, {}, { { u"city"_s, u"Oslo"_s } }) },
        { u"todos"_s, viewWidget(u"quickTodo"_s) },
        { u"calendar"_s, viewWidget(u"calendar"_s) },
        { u"elsewhere"_s, viewWidget(u"drinkWater"_s) },
    };
    // The hash has no order of its own, so the row's order is written down here; "elsewhere" is
    // left out because it goes into the second profile.
    const QStringList row { u"clock"_s, u"water"_s, u"note"_s, u"weather"_s, u"todos"_s, u"calendar"_s };
    DockConfiguration configuration = store.config();
    DockProfile &active = configuration.profiles[configuration.activeIndex()];
    active.widgets.clear();
    for (const QString &name : row) {
        active.widgets.append(shown[name]);
    }
    configuration.profiles.append(DockProfile { QUuid::createUuid(), u"Away"_s, { shown[u"elsewhere"_s] } });
    store.setConfig(configuration);

    DockView view(store, u"A"_s, 1);
    view.resize(1400, 110);
    view.show();
    // A window that is not exposed gets no paint events, and the waits below would run out.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    PaintCounter counter;
    view.installEventFilter(&counter);
    // The dock draws each tile's content itself.
    QHash<QString, int> paintsBefore;
    // Asks for the add button to be drawn and waits for that paint: whatever else waited to be
    // drawn is drawn by then too.
    const auto settle = [&] {
        // The lambda, which hides the helper of the same name, works because updates asked for
        // before the next paint are gathered into it. It gives false when no paint comes in time.
        const int before = counter.counts.value(&view);
        const QRectF add = view.addButtonFrame();
        view.update(QRectF(view.toWidget(add.topLeft()), view.toWidget(add.bottomRight())).toAlignedRect());
        return QTest::qWaitFor([&] { return counter.counts.value(&view) > before; });
    };
    // Lets the first drawing of the window finish, so that it isn't counted as an effect of the
    // change.
    QVERIFY(settle());
    counter.counts.clear();
    for (const QString &name : row) {
        paintsBefore.insert(name, view.tile(shown[name].id)->content().paints());
    }
    // The counters are shared by the process, so they are set to zero after the window has settled
    // and right before the change.
    ProbeCounters::setEnabled(true);
    ProbeCounters::shared().reset();

    change(store, shown);
    QVERIFY(settle());

    QCOMPARE(ProbeCounters::shared().snapshot().value(toString(Probe::dockBody)), relayouts);
    for (const QString &name : row) {
        const WidgetTile *tile = view.tile(shown[name].id);
        QVERIFY(tile);
        // The question is whether a tile was drawn, not how often; two paints for one change still
        // count as drawn.
        const bool drawn = tile->content().paints() > paintsBefore.value(name);
        const bool expected = painted == QStringList { u"*"_s } || painted.contains(name);
        QVERIFY2(drawn == expected, qPrintable(name + (drawn ? u" was drawn"_s : u" was not drawn"_s)));
    }

    // With counting off, a pass of the row counts nothing.
    ProbeCounters::setEnabled(false);
    ProbeCounters::shared().reset();
    // Adding a widget lays the row out, as the "a widget added" row shows, so a count of 0 here
    // comes from the switch alone.
    store.add(u"drinkWater"_s);
    QVERIFY(settle());
    QCOMPARE(ProbeCounters::shared().snapshot().value(toString(Probe::dockBody)), 0);
}

void DockViewTest::aTickRedrawsTheClockAlone_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("style");
    // The style chosen between the first tick and the second.
    QTest::addColumn<QString>("restyle");
    QTest::addColumn<bool>("monochrome");

    QTest::newRow("glass, then white") << 1.0 << 960 << u"darkGlass"_s << u"white"_s << false;
    // The row is centred half a point from a pixel.
    QTest::newRow("between pixels") << 1.0 << 961 << u"lightGlass"_s << u"black"_s << false;
    // 1920 pixels at scale 2 are the same 960 points as in the first row.
    QTest::newRow("twice the pixels") << 2.0 << 1920 << u"black"_s << u"lightGlass"_s << false;
    QTest::newRow("monochrome, no surface") << 1.0 << 960 << u"transparent"_s << u"darkGlass"_s << true;
}

// A tick of the seconds hand draws the clock's tile alone: nothing beyond its rectangle, none
// of the large fills the raster engine hands to its pooled threads (the surface and the tile's
// card are copied, not filled again), and the dock looks as a full repaint draws it.
void DockViewTest::aTickRedrawsTheClockAlone()
{
    QFETCH(double, scale);
    QFETCH(int, width);
    QFETCH(QString, style);
    QFETCH(QString, restyle);
    QFETCH(bool, monochrome);

    TestStore test;
    AppStore &store = test.create();
    const DockWidget water = viewWidget(u"drinkWater"_s);
    const DockWidget clock = viewWidget(u"analogClassicLight"_s);
    const DockWidget note = viewWidget(u"scratchNote"_s);
    DockConfiguration configuration = store.config();
    configuration.profiles[configuration.activeIndex()].widgets = { water, clock, note };
    configuration.style = style;
    configuration.monochrome = monochrome;
    store.setConfig(configuration);

    // The pointer far from the dock, which stays at rest.
    QCursor::setPos(QPoint(-500, -500));
    DockView view(store, u"A"_s, scale);
    // Rounded up, so that a fractional height doesn't cut off the last line of pixels.
    view.resize(width, int(std::ceil(DockMetrics::contentHeight(1) * scale)));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // A hovered dock magnifies its tiles and would draw more than the clock on a tick.
    QVERIFY(!view.isHovered());

    DockPaintRegions paints;
    paints.watchedView = &view;
    view.installEventFilter(&paints);
    const auto clockPaints = [&] { return view.tile(clock.id)->content().paints(); };
    // Waits until the add button, asked for last, was drawn: what waited before it was drawn too.
    const auto settle = [&] {
        // Emptied first, so the wait ends only with a paint of the button that comes after this
        // request.
        paints.view = QRegion();
        const QRectF add = view.addButtonFrame();
        const QRect pixels
            = QRectF(view.toWidget(add.topLeft()), view.toWidget(add.bottomRight())).toAlignedRect();
        view.update(pixels);
        return QTest::qWaitFor([&] { return paints.view.intersects(pixels); });
    };
    // The clock's tile gets 2 points of tolerance on each side, which is 4 pixels at scale 2. The
    // area is worked out once for both looks, so a change of style must not move the row.
    const QRectF drawn = view.drawnTileFrame(clock.id).adjusted(-2, -2, 2, 2);
    const QRect tile
        = QRectF(view.toWidget(drawn.topLeft()), view.toWidget(drawn.bottomRight())).toAlignedRect();

    for (const QString &look : { style, restyle }) {
        // On the first pass the store already has this style and is left alone; the second pass
        // changes it while the view is running.
        if (look != store.config().style) {
            DockConfiguration changed = store.config();
            changed.style = look;
            store.setConfig(changed);
        }
        QVERIFY(settle());
        const auto tick = [&] {
            paints.view = QRegion();
            const int before = clockPaints();
            // Time is moved by hand through the test clock. The wait then asks for both signs of
            // the tick, a new paint of the clock's content and a recorded region.
            test.clock.advance(std::chrono::milliseconds(1000));
            return QTest::qWaitFor([&] { return clockPaints() > before && !paints.view.isEmpty(); });
        };
        // The first tick after a change of look draws the tile's surroundings afresh; the next
        // ones copy them.
        QVERIFY(tick());
        // Pooled threads that just finished a job go back to sleep first.
        QHash<QString, qint64> before = pooledThreadWork();
        // Looks every 20 ms until two readings agree, for at most 50 rounds or about a second. The
        // last reading is the starting point for the tick being measured.
        for (int round = 0; round < 50; ++round) {
            QTest::qWait(20);
            const QHash<QString, qint64> now = pooledThreadWork();
            if (now == before) {
                break;
            }
            before = now;
        }
        // This is the tick under test. It empties the recorded region first, so what is checked
        // below belongs to it alone.
        QVERIFY(tick());
        const QStringList woken = dockPooledThreadsWoken(before, pooledThreadWork());

        // What remains of the painted region once the tile is taken away; its bounding rectangle
        // serves the check and the message.
        const QRect beyond = paints.view.subtracted(tile).boundingRect();
        QVERIFY2(beyond.isEmpty(),
                 qPrintable(look
                            + u": drew %1,%2 %3×%4 beyond the clock"_s.arg(beyond.x())
                                  .arg(beyond.y())
                                  .arg(beyond.width())
                                  .arg(beyond.height())));
        QVERIFY2(woken.isEmpty(), qPrintable(look + u": pooled threads "_s + woken.join(u", "_s)));
        // The screen shows what the small repaints left there, while grab() has the view draw
        // itself from scratch. Any trace of a wrong copy shows up as a difference between the two.
        const QImage shown = view.screen()->grabWindow(view.winId()).toImage();
        const QImage full = view.grab().toImage();
        QCOMPARE(shown.size(), full.size());
        QCOMPARE(dockDifferingPixels(shown, full, tile), 0);
    }
}

void DockViewTest::theRowGlidesToItsNewPlaces_data()
{
    QTest::addColumn<QString>("change");
    // The widget whose tile is watched: "new" for the one the change adds.
    QTest::addColumn<QString>("watched");

    QTest::newRow("moved right from its menu") << u"move"_s << u"clock"_s;
    QTest::newRow("a neighbour removed from its menu") << u"remove"_s << u"note"_s;
    QTest::newRow("a widget added") << u"add"_s << u"new"_s;
}

// A tile added, removed or moved does not jump: the tiles that change place are drawn where
// they stood at first and glide to their new places, a new tile grows in where it lands and a
// removed one fades where it stood.
void DockViewTest::theRowGlidesToItsNewPlaces()
{
    QFETCH(QString, change);
    QFETCH(QString, watched);

    const QHash<QString, DockWidget> widgets { { u"clock"_s, viewWidget(u"todayClock"_s) },
                                               { u"water"_s, viewWidget(u"drinkWater"_s) },
                                               { u"note"_s, viewWidget(u"scratchNote"_s) } };
    const QList<DockWidget> row { widgets[u"clock"_s], widgets[u"water"_s], widgets[u"note"_s] };
    Dock dock(row);
    DockView &view = *dock.view;
    // The tiles have to be at rest first, or their opening movement would be taken for the glide.
    settle(view, row);
    const QList<QUuid> before = dock.order();

    if (change == u"move"_s) {
        const std::unique_ptr<QMenu> menu = view.tileMenu(widgets[u"clock"_s]);
        menu->actions().at(texts(*menu).indexOf(u"Move Right"_s))->trigger();
    } else if (change == u"remove"_s) {
        const std::unique_ptr<QMenu> menu = view.tileMenu(widgets[u"water"_s]);
        menu->actions().last()->trigger();
    } else {
        dock.store().add(u"workflow"_s);
    }
    QVERIFY(dock.order() != before);
    // An added widget goes to the end of the profile, so the last id is the new one.
    QUuid id = watched == u"new"_s ? dock.order().last() : widgets[watched].id;
    // The resting frame changes at once with the order; only the drawn frame takes time to follow
    // it.
    const QRectF place = view.tileFrame(id);

    // Where it is drawn in each frame until it comes to rest.
    QList<QRectF> frames { view.drawnTileFrame(id) };
    if (watched == u"new"_s) {
        // A new tile starts out narrower than it will be, in its final place, so its width is
        // watched and not its position.
        QVERIFY(frames.first().width() < place.width() - 1);
    } else {
        // Right after the change the tile still has to be drawn near its old place. More than 20
        // points between the two shows that it hasn't jumped.
        QVERIFY2(std::abs(frames.first().left() - place.left()) > 20,
                 qPrintable(u"drawn at %1, at rest at %2"_s.arg(frames.first().left()).arg(place.left())));
    }
    if (change == u"remove"_s) {
        // The removed tile is no longer in the order but is kept as a ghost while it fades.
        QVERIFY(view.layout().ghosts().size() == 1);
    }
    QVERIFY(QTest::qWaitFor([&] {
        // The frame is sampled each time the condition is polled, which gives the list of places
        // passed on the way. The end is an exact match with the resting frame and no ghost left.
        frames.append(view.drawnTileFrame(id));
        return frames.constLast() == place && view.layout().ghosts().empty();
    }));
    const auto between = [&](const QRectF &frame) {
        // A new tile is judged by its width and the others by their left edge. The bounds are
        // strict, so the first and last frames don't count and a jump between them fails.
        if (watched == u"new"_s) {
            return frame.width() > frames.first().width() && frame.width() < place.width();
        }
        // The list form returns values: the two-argument one would refer to the temporaries.
        const auto [low, high] = std::minmax({ frames.first().left(), place.left() });
        return frame.left() > low && frame.left() < high;
    };
    QVERIFY2(std::any_of(frames.cbegin(), frames.cend(), between), "no frame between the two places");
}

void DockViewTest::aDroppedCardJoinsAtTheEnd_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("on the first tile's left half") << u"first, left"_s;
    QTest::newRow("between the first two") << u"gap"_s;
    QTest::newRow("on the add button") << u"add"_s;
    QTest::newRow("above the row") << u"tabs"_s;
}

// A card carried over the dock opens no room: the tiles keep their places. Dropped anywhere on
// the dock, a copy joins the active profile at its end, as adding it from the library does.
void DockViewTest::aDroppedCardJoinsAtTheEnd()
{
    QFETCH(QString, where);

    const QList<DockWidget> row { viewWidget(u"todayClock"_s), viewWidget(u"drinkWater"_s),
                                  viewWidget(u"scratchNote"_s) };
    // The second profile brings in the tabs, so there is room above the surface for the "tabs"
    // point.
    Dock dock(row, [](DockConfiguration &configuration) {
        DockProfile extra;
        extra.id = QUuid::createUuid();
        extra.name = u"Other"_s;
        configuration.profiles.append(extra);
    });
    DockView &view = *dock.view;
    // Taken before the drag starts: these are the places the tiles must still have while the card
    // is over the dock.
    QList<QRectF> resting;
    for (const DockWidget &shown : row) {
        resting.append(view.tileFrame(shown.id));
    }
    QPointF point;
    const double middle = resting.first().center().y();
    if (where == u"first, left"_s) {
        // Ten points into the clock, whose left half is 95 wide. A dock that inserts at the
        // pointer would put the card in front of it.
        point = QPointF(resting.at(0).left() + 10, middle);
    } else if (where == u"gap"_s) {
        point = QPointF((resting.at(0).right() + resting.at(1).left()) / 2, middle);
    } else if (where == u"add"_s) {
        point = view.addButtonFrame().center();
    } else {
        // Eight points above the surface, in the strip that holds the tabs.
        point = QPointF(resting.at(1).center().x(), view.surfaceFrame().top() - 8);
    }

    const DockWidget card = viewWidget(u"workflow"_s, u"Morning"_s);
    QMimeData mime;
    mime.setText(WidgetTransfer::encode(card));
    const QPoint position = view.toWidget(point).toPoint();
    QDragEnterEvent enter(position, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(position, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    // Waited for rather than settled: a slow machine may still be drawing the row coming in. A
    // room opened while the card is over the row would stay open.
    for (qsizetype i = 0; i < row.size(); ++i) {
        QTRY_COMPARE(view.drawnTileFrame(row.at(i).id).left(), resting.at(i).left());
    }

    QDropEvent drop(position, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    const QList<QUuid> order = dock.order();
    QCOMPARE(order.size(), row.size() + 1);
    for (qsizetype i = 0; i < row.size(); ++i) {
        // The first tiles keep their order, so the extra one can only be at the end; the lines
        // below check that it is the card.
        QCOMPARE(order.at(i), row.at(i).id);
    }
    QCOMPARE(dock.store().widgets().constLast().title, card.title);
    QCOMPARE(dock.store().widgets().constLast().kind, card.kind);
}

// The .moc file is included here because classes with Q_OBJECT, the link catcher and the test
// itself, are declared in a .cpp file and have no header for moc to work from.
QTEST_MAIN(DockViewTest)
#include "DockViewTest.moc"
