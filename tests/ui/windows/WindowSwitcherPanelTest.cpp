#include "ui/windows/WindowSwitcherPanel.h"

#include "model/windows/PinnedWindow.h"
#include "services/windows/WindowService.h"
#include "support/Gaps.h"
#include "support/MemoryRunningApps.h"
#include "support/MemoryWindows.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/shell/WidgetPanelWindow.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"
#include "ui/windows/WindowRow.h"

#include <QLabel>
#include <QPixmapCache>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using SwitcherOptions = QMap<QString, QString>;

constexpr qint32 viewerPid = 812;
constexpr qint32 editorPid = 813;

RunningApp switcherApp(qint32 pid, const QString &name, const QString &id)
{
    RunningApp app;
    app.pid = pid;
    app.name = name;
    app.bundleIdentifier = id;
    return app;
}

// A store over windows of memory: a viewer with a report and a minimised draft, an editor
// with a notes window.
struct SwitcherDesk
{
    MemoryWindowControl control;
    MemoryWindowCapture capture;
    MemoryRunningApps apps;
    TestStore t;
    AppStore *store = nullptr;
    std::unique_ptr<WidgetPanel> panel;

    explicit SwitcherDesk(bool previews)
    {
        apps.setApps({ switcherApp(viewerPid, u"Viewer"_s, u"org.example.Viewer"_s),
                       switcherApp(editorPid, u"Editor"_s, u"org.example.Editor"_s) });
        const auto window = [this](quint32 id, qint32 pid, const QString &title, bool minimized) {
            const QRect frame(int(id % 8) * 20, 0, 640, 480);
            control.list.append({ id, pid, title, QRectF(frame), minimized, !minimized, false });
            capture.frames.insert(id, frame);
        };
        window(0x201, viewerPid, u"Report"_s, false);
        window(0x202, viewerPid, u"Draft"_s, true);
        window(0x203, editorPid, u"Notes <b>bold</b>"_s, false);
        t.environment.windowControl = &control;
        t.environment.runningApps = &apps;
        t.environment.windowCapture = &capture;
        store = &t.create();
        DockConfiguration config = store->config();
        config.desktop = config.desktopOptions();
        config.desktop->windowPreviews = previews;
        store->setConfig(config);
    }

    WindowSwitcherPanel &open(const QString &kind, const QMap<QString, QString> &options = {})
    {
        store->add(kind);
        DockWidget added = store->widgets().constLast();
        added.options.insert(options);
        store->update(added);
        panel = std::make_unique<WidgetPanel>(added.id, *store, added);
        panel->show();
        return *qobject_cast<WindowSwitcherPanel *>(panel->content());
    }

    // More of the editor's windows, titled by the pattern with their number from the first.
    void addEditorWindows(int count, quint32 firstId, const QString &pattern, int firstNumber = 0)
    {
        for (int i = 0; i < count; ++i) {
            control.list.append({ firstId + quint32(i), editorPid, pattern.arg(firstNumber + i), QRectF(0, 0, 640, 480),
                                  false, true, false });
        }
    }

    // Scrolls the list to its end until at least that many rows are built.
    static bool scrollUntilBuilt(WindowSwitcherPanel &switcher, qsizetype rows)
    {
        QScrollBar *bar = switcher.findChild<QScrollArea *>()->verticalScrollBar();
        return QTest::qWaitFor(
            [&] {
                bar->setValue(bar->maximum());
                return switcher.rows().size() >= rows;
            },
            10000);
    }

    static QStringList titles(const WindowSwitcherPanel &switcher)
    {
        QStringList titles;
        for (const WindowRow *row : switcher.rows()) {
            titles.append(row->titleLabel()->text());
        }
        return titles;
    }
};

// With HALVORN_TEST_RENDERS naming a folder, the panel is drawn there in both schemes.
void keepSwitcherRenders(QWidget &view, const QString &name)
{
    const QString folder = qEnvironmentVariable("HALVORN_TEST_RENDERS");
    if (folder.isEmpty()) {
        return;
    }
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        view.setPalette(Theme::palette(scheme));
        view.resize(view.sizeHint().expandedTo(QSize(340, 200)));
        QTest::qWait(50);
        view.grab().save(folder + u'/' + name + (scheme == ColorScheme::dark ? u"-dark.png"_s : u"-light.png"_s));
    }
}

} // namespace

// The windows widgets' panel over windows of memory, offscreen.
class WindowSwitcherPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsWindowsWithTheirPictures();
    void buildsRowsAsTheyComeIntoView();
    void buildsARowBeyondTheViewOnceLaidOut_data();
    void buildsARowBeyondTheViewOnceLaidOut();
    void opensAtTheHeightOfTheWindowsListed();
    void takesNoPicturesWhenTheyAreOff();
    void actsOnTheRowsWindow();
    void listsOneAppsWindows();
    void showsThePinnedWindowOrSaysItIsMissing_data();
    void showsThePinnedWindowOrSaysItIsMissing();
    void saysWhatTheWindowManagerLacks();
    void keepsRowsOfWindowsStillListed();
    void holdsNoCopyOfTheWindowsNotShownYet();
    void buildingARowLaysOutNoOtherRow();
    void aChangeElsewhereLaysOutNoRow();
    void deletesTheRowsOfWindowsThatWentAShareAtATime();
    void showsATitleOnAtMostTwoLines_data();
    void showsATitleOnAtMostTwoLines();
    void keepsALongAppNameOnOneLineWithinTheRow_data();
    void keepsALongAppNameOnOneLineWithinTheRow();
    void aRowsButtonsStandTheDefaultSpacingApart();
    void centresTheIconOnTheNames();
    void showsTheWholePicture();
};

void WindowSwitcherPanelTest::listsWindowsWithTheirPictures()
{
    SwitcherDesk desk(true);
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    QCOMPARE(SwitcherDesk::titles(switcher), (QStringList { u"Notes <b>bold</b>"_s, u"Draft"_s, u"Report"_s }));
    QCOMPARE(switcher.rows().at(0)->titleLabel()->textFormat(), Qt::PlainText);
    // The minimised one offers Restore; every row of a listing widget offers Pin.
    QCOMPARE(switcher.rows().at(1)->minimizeButton()->text(), u"Restore"_s);
    QCOMPARE(switcher.rows().at(2)->minimizeButton()->text(), u"Minimize"_s);
    for (const WindowRow *row : switcher.rows()) {
        QVERIFY(row->pinButton());
    }
    // Shown windows get pictures, the minimised one none.
    QTRY_VERIFY_WITH_TIMEOUT(switcher.rows().at(0)->pictureButton()->isVisible()
                                 && switcher.rows().at(2)->pictureButton()->isVisible(),
                             20000);
    QVERIFY(!switcher.rows().at(1)->pictureButton()->isVisible());
    QCOMPARE(switcher.rows().at(0)->pictureButton()->accessibleName(), u"Switch to Notes <b>bold</b>"_s);
    QCOMPARE(switcher.rows().at(2)->pictureButton()->picture().size(), QSize(360, 270));
    keepSwitcherRenders(*desk.panel, u"WindowSwitcherPanel"_s);
    QVERIFY(!switcher.captureLabel()->isVisible());

    // Hidden, the pictures go; shown again, the list is read again.
    desk.panel->hide();
    QVERIFY(desk.store->windows().previews().isEmpty());
    desk.control.list.removeLast();
    desk.panel->show();
    QCOMPARE(switcher.rows().size(), 2);
}

// A row's buttons stand the default spacing apart, and so do the title and the app's name below it.
void WindowSwitcherPanelTest::aRowsButtonsStandTheDefaultSpacingApart()
{
    SwitcherDesk desk(true);
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    QVERIFY(!switcher.rows().isEmpty());
    const WindowRow &row = *switcher.rows().constFirst();
    QTRY_VERIFY(row.closeButton()->isVisible());
    QCOMPARE(gapBetween(*row.switchButton(), *row.minimizeButton(), Qt::Horizontal), Theme::defaultSpacing);
    QCOMPARE(gapBetween(*row.minimizeButton(), *row.closeButton(), Qt::Horizontal), Theme::defaultSpacing);
    QCOMPARE(gapBetween(*row.closeButton(), *row.pinButton(), Qt::Horizontal), Theme::defaultSpacing);
    QCOMPARE(gapBetween(*row.titleLabel(), *row.appLabel(), Qt::Vertical), Theme::defaultSpacing);
}

// A long list builds the rows in view and one beyond; scrolling down builds the rest, in order.
void WindowSwitcherPanelTest::buildsRowsAsTheyComeIntoView()
{
    SwitcherDesk desk(false);
    QStringList titles;
    for (int i = 0; i < 30; ++i) {
        const quint32 id = 0x300 + quint32(i);
        const QString title = u"Window %1"_s.arg(i + 10);
        desk.control.list.append({ id, editorPid, title, QRectF(0, 0, 640, 480), false, true, false });
        desk.capture.frames.insert(id, QRect(0, 0, 640, 480));
        titles.append(title);
    }
    WindowSwitcherPanel &switcher = desk.open(u"topApps"_s, { { PinnedWindow::bundleIdKey, u"org.example.Editor"_s } });
    QCOMPARE(switcher.matches().size(), 31);
    const qsizetype first = switcher.rows().size();
    QVERIFY2(first > 1 && first < 10, qPrintable(QString::number(first)));
    QScrollBar *bar = switcher.findChild<QScrollArea *>()->verticalScrollBar();
    // One step down builds the rows that come into view, not the whole list.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QVERIFY2(switcher.rows().size() > first && switcher.rows().size() < first + 10,
             qPrintable(QString::number(switcher.rows().size())));
    QVERIFY(QTest::qWaitFor(
        [&] {
            bar->setValue(bar->maximum());
            return switcher.rows().size() == 31;
        },
        10000));
    titles.prepend(u"Notes <b>bold</b>"_s);
    QCOMPARE(SwitcherDesk::titles(switcher), titles);
}

// The rows first built are measured before the panel is laid out, narrower than they will be.
// Once laid out, shorter, they may fit the view exactly: a row is then built past its bottom,
// or the list could not be scrolled to the rest.
void WindowSwitcherPanelTest::buildsARowBeyondTheViewOnceLaidOut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    const QString rightToLeft = u"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u0645\u0631\u062d\u0628\u0627"_s;
    QTest::newRow("right-to-left titles, a short name") << u"Many0"_s << rightToLeft;
    QTest::newRow("right-to-left titles, named by one") << rightToLeft << rightToLeft;
    QTest::newRow("two words, a short name") << u"XTerm"_s << u"Terminal window"_s;
    QTest::newRow("short titles") << u"Editor"_s << u"Pad"_s;
    QTest::newRow("no name") << QString() << u"Quarterly report draft"_s;
}

void WindowSwitcherPanelTest::buildsARowBeyondTheViewOnceLaidOut()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    SwitcherDesk desk(false);
    desk.apps.setApps({ switcherApp(editorPid, name, QString()) });
    desk.control.list.clear();
    for (int i = 0; i < 60; ++i) {
        desk.control.list.append({ 0xa00 + quint32(i), editorPid, title, QRectF(0, 0, 640, 480), false, true, false });
    }
    // In its window, as a tile opens it.
    desk.store->add(u"appSwitcher"_s);
    WidgetPanelWindow window(*desk.store, desk.store->widgets().constLast());
    // Closed before it goes, as the dock closes it.
    const auto closing = qScopeGuard([&window] { window.close(); });
    window.present(QPointF(200, 550), false, true);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WindowSwitcherPanel &switcher = *qobject_cast<WindowSwitcherPanel *>(window.panel().content());
    QScrollArea *scroll = switcher.findChild<BoundedScroll *>();
    QScrollBar *bar = scroll->verticalScrollBar();
    // Laid out, the rows built reach past the view's bottom, and the list scrolls.
    QTRY_VERIFY2(bar->maximum() > 0,
                 qPrintable(u"%1 rows, %2 high in a view %3 high"_s.arg(switcher.rows().size())
                                .arg(switcher.rows().constLast()->geometry().bottom())
                                .arg(scroll->viewport()->height())));
    QCOMPARE(scroll->height(), WindowSwitcherPanel::listLimit);
    // Scrolled to the end a page at a time, it reaches the last window.
    QVERIFY(QTest::qWaitFor(
        [&] {
            bar->setValue(bar->value() + bar->pageStep());
            return switcher.rows().size() == 60 && bar->value() == bar->maximum();
        },
        20000));
    QCOMPARE(switcher.rows().constLast()->window().number, 0xa00 + 59u);
}

// The panel's window takes its size from the windows listed as it opens: a list read only once
// it shows would grow the shown window, and each resize of a window over many others costs the X
// server a pass over them all while the dock waits for its replies.
void WindowSwitcherPanelTest::opensAtTheHeightOfTheWindowsListed()
{
    SwitcherDesk desk(false);
    desk.addEditorWindows(30, 0xb00, u"Page %1"_s);
    desk.store->add(u"appSwitcher"_s);
    WidgetPanelWindow window(*desk.store, desk.store->widgets().constLast());
    const auto closing = qScopeGuard([&window] { window.close(); });
    const QSize opening = window.size();
    window.present(QPointF(200, 550), false, true);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WindowSwitcherPanel &switcher = *qobject_cast<WindowSwitcherPanel *>(window.panel().content());
    QTRY_VERIFY(switcher.findChild<BoundedScroll *>()->verticalScrollBar()->maximum() > 0);
    QTest::qWait(50);
    QCOMPARE(window.size(), opening);
}

// Windows that close elsewhere take their rows with them; the other rows, and where the list was
// scrolled to, stay.
void WindowSwitcherPanelTest::keepsRowsOfWindowsStillListed()
{
    SwitcherDesk desk(false);
    desk.addEditorWindows(40, 0x400, u"Page %1"_s, 10);
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    QScrollBar *bar = switcher.findChild<QScrollArea *>()->verticalScrollBar();
    QVERIFY(SwitcherDesk::scrollUntilBuilt(switcher, 20));
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    QVERIFY(scrolled > 0);
    const QList<WindowRow *> before = switcher.rows();

    // Two windows go; the list is read again.
    const QString gone = before.at(5)->window().title;
    desk.control.list.removeIf([&](const ControlledWindow &window) {
        return window.title == gone || window.title == u"Draft"_s;
    });
    switcher.refresh();
    // The rows built stay built: one more is built from below the two that went.
    QCOMPARE(switcher.rows().size(), before.size());
    QStringList kept;
    for (WindowRow *row : before) {
        if (row->window().title != gone && row->window().title != u"Draft"_s) {
            kept.append(row->window().title);
        }
    }
    for (qsizetype i = 0; i < kept.size(); ++i) {
        QCOMPARE(switcher.rows().at(i)->window().title, kept.at(i));
        QVERIFY(before.contains(switcher.rows().at(i)));
    }
    QVERIFY(!before.contains(switcher.rows().constLast()));
    QCOMPARE(bar->value(), scrolled);
}

// Opening over many windows builds the rows in view and holds no copy of the windows below them;
// opening again over the same windows lists none of them anew, and a window that changed shows.
void WindowSwitcherPanelTest::holdsNoCopyOfTheWindowsNotShownYet()
{
    SwitcherDesk desk(false);
    for (int i = 0; i < 200; ++i) {
        desk.control.list.append({ 0x900 + quint32(i), editorPid, u"Ledger %1"_s.arg(i),
                                   QRectF(0, 0, 640, 480), false, true, false });
    }
    WindowService &service = desk.store->windows();
    service.refresh();
    // The lists that hold the last window's entry, each sharing its title.
    const auto holders = [&] {
        // Read in place: taking the entry or the title out would be one more holder.
        QString &title = const_cast<QString &>(desk.control.list.constLast().title);
        return title.data_ptr().d_ptr()->ref_.loadRelaxed();
    };
    const int held = holders();
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    QVERIFY2(switcher.rows().size() > 1 && switcher.rows().size() < 20,
             qPrintable(QString::number(switcher.rows().size())));
    QCOMPARE(holders(), held);

    const QList<AccessibleWindow> listed = service.windows();
    desk.panel->hide();
    desk.panel->show();
    QVERIFY(service.windows().constData() == listed.constData());

    desk.control.list[3].title = u"Account"_s;
    switcher.refreshButton()->click();
    QCOMPARE(switcher.rows().constFirst()->titleLabel()->text(), u"Account"_s);
    QCOMPARE(service.windows().size(), listed.size());
}

// A row that comes into view is laid out alone: the rows built before it keep their size and
// place, so that scrolling a long list costs the same at its end as at its start.
void WindowSwitcherPanelTest::buildingARowLaysOutNoOtherRow()
{
    SwitcherDesk desk(false);
    for (int i = 0; i < 40; ++i) {
        // Every other title takes two lines.
        const QString title = i % 2 ? u"Page %1"_s.arg(i) : u"Minutes of the meeting of the board, page %1"_s.arg(i).repeated(3);
        desk.control.list.append({ 0x700 + quint32(i), editorPid, title, QRectF(0, 0, 640, 480), false, true, false });
    }
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    QVERIFY(QTest::qWaitForWindowExposed(desk.panel.get()));
    QScrollBar *bar = switcher.findChild<QScrollArea *>()->verticalScrollBar();
    QVERIFY(QTest::qWaitFor(
        [&] {
            bar->setValue(bar->maximum());
            return switcher.rows().size() >= 12;
        },
        10000));
    QTest::qWait(20);

    struct Resizes : QObject
    {
        QList<QObject *> resized;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
                resized.append(watched);
            }
            return false;
        }
    } resizes;
    const QList<WindowRow *> before = switcher.rows();
    QList<QRect> places;
    for (WindowRow *row : before) {
        row->installEventFilter(&resizes);
        places.append(row->geometry());
    }
    bar->setValue(bar->maximum());
    QTest::qWait(20);
    QVERIFY(switcher.rows().size() > before.size());
    QCOMPARE(resizes.resized.size(), 0);
    for (qsizetype i = 0; i < before.size(); ++i) {
        QCOMPARE(before.at(i)->geometry(), places.at(i));
    }
}

// The store tells the panel of every change, of the running apps' among others: one that changes
// nothing the rows show leaves every row as it was, neither set again nor laid out.
void WindowSwitcherPanelTest::aChangeElsewhereLaysOutNoRow()
{
    SwitcherDesk desk(false);
    desk.addEditorWindows(40, 0x780, u"Page %1"_s);
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    QVERIFY(QTest::qWaitForWindowExposed(desk.panel.get()));
    QVERIFY(SwitcherDesk::scrollUntilBuilt(switcher, 43));

    struct Layouts : QObject
    {
        int requests = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            requests += event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize
                || event->type() == QEvent::Move || event->type() == QEvent::ToolTipChange
                || event->type() == QEvent::CursorChange;
            return false;
        }
    } layouts;
    for (WindowRow *row : switcher.rows()) {
        row->installEventFilter(&layouts);
        for (QWidget *part : row->findChildren<QWidget *>()) {
            part->installEventFilter(&layouts);
        }
    }
    // The rows built last may still be laid out on a busy machine: counted once they are still.
    QVERIFY(QTest::qWaitFor(
        [&] {
            layouts.requests = 0;
            QTest::qWait(100);
            return layouts.requests == 0;
        },
        10000));
    Q_EMIT desk.store->runningAppsChanged();
    QTest::qWait(20);
    QCOMPARE(layouts.requests, 0);
}

// When many windows go at once, their rows leave the list at once and are deleted a share at a
// time, so that the event loop is not held while they are all taken down; then the pictures kept
// for drawing them are let go too.
void WindowSwitcherPanelTest::deletesTheRowsOfWindowsThatWentAShareAtATime()
{
    SwitcherDesk desk(false);
    desk.addEditorWindows(80, 0x800, u"Sheet %1"_s);
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    QVERIFY(SwitcherDesk::scrollUntilBuilt(switcher, 60));
    // Counted where a row deleted after a failed check still finds it.
    const auto deleted = std::make_shared<int>(0);
    int going = 0;
    for (WindowRow *row : switcher.rows()) {
        if (row->window().title.startsWith(u"Sheet"_s)) {
            ++going;
            connect(row, &QObject::destroyed, this, [deleted] { ++*deleted; });
        }
    }

    // The style keeps pictures of the buttons it draws in Qt's shared picture cache, one for each
    // button's own palette: a picture kept there stands for them.
    desk.panel->grab();
    QPixmap kept(16, 16);
    kept.fill(Qt::red);
    const QString keptKey = u"window-switcher-test-picture"_s;
    QVERIFY(QPixmapCache::insert(keptKey, kept));

    desk.control.list.removeIf([](const ControlledWindow &window) { return window.title.startsWith(u"Sheet"_s); });
    switcher.refresh();
    QCOMPARE(switcher.rows().size(), 3);
    // One turn of the deletion, run alone: the next share waits for a frame, which a busy
    // machine may let pass inside a whole turn of the event loop.
    QCOMPARE(*deleted, 0);
    QCoreApplication::sendPostedEvents(&switcher, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(*deleted > 0 && *deleted <= 25, qPrintable(QString::number(*deleted)));
    QTRY_COMPARE(*deleted, going);
    QPixmap found;
    QTRY_VERIFY(!QPixmapCache::find(keptKey, &found));
}

// A title is shown whole on one line, on two, or on two ending with an ellipsis; the row is as
// tall as the lines shown.
void WindowSwitcherPanelTest::showsATitleOnAtMostTwoLines_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("elided");
    const QString words = u"Quarterly report draft for the board meeting "_s;
    const QString rightToLeft = u"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u0645\u0631\u062d\u0628\u0627 "_s;
    QTest::newRow("short") << u"Notes"_s << 1 << false;
    QTest::newRow("two lines") << u"Quarterly report draft for the board meeting of the fifth of May"_s << 2 << false;
    QTest::newRow("long") << words.repeated(6) << 2 << true;
    QTest::newRow("right to left, long") << rightToLeft.repeated(12) << 2 << true;
    QTest::newRow("one unbroken word") << u"x"_s.repeated(400) << 2 << true;
}

void WindowSwitcherPanelTest::showsATitleOnAtMostTwoLines()
{
    QFETCH(QString, title);
    QFETCH(int, lines);
    QFETCH(bool, elided);
    SwitcherDesk desk(false);
    desk.control.list = { { 0x500, editorPid, title, QRectF(0, 0, 640, 480), false, true, false } };
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    QCOMPARE(switcher.rows().size(), 1);
    WindowTitleLabel *label = switcher.rows().constFirst()->titleLabel();
    QVERIFY(QTest::qWaitForWindowExposed(desk.panel.get()));
    QCoreApplication::processEvents();
    const QStringList shown = label->lines(label->contentsRect().width());
    QCOMPARE(shown.size(), lines);
    QCOMPARE(shown.constLast().endsWith(u'\u2026'), elided);
    // Read whole by a screen reader.
    QCOMPARE(label->text(), title);
    const int lineSpacing = int(std::ceil(QFontMetricsF(label->font()).lineSpacing()));
    QVERIFY2(std::abs(label->height() - lines * lineSpacing) <= 1,
             qPrintable(u"%1 for %2 lines"_s.arg(label->height()).arg(lines)));
    if (!elided) {
        QCOMPARE(shown.join(u' ').simplified(), title.simplified());
    }
}

// An app with no desktop entry is named by its windows' class, which can be long: its name
// stays on one line inside the row, ending with an ellipsis when it does not fit, and is read
// whole by a screen reader. An app without a name reads "App".
void WindowSwitcherPanelTest::keepsALongAppNameOnOneLineWithinTheRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("elided");
    const QString rightToLeft = u"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u0645\u0631\u062d\u0628\u0627 "_s;
    QTest::newRow("short") << u"Editor"_s << false;
    QTest::newRow("none") << QString() << false;
    QTest::newRow("long") << u"Quarterly report draft for the board meeting "_s.repeated(6) << true;
    QTest::newRow("right to left, long") << rightToLeft.repeated(12) << true;
    QTest::newRow("one unbroken word") << u"x"_s.repeated(400) << true;
}

void WindowSwitcherPanelTest::keepsALongAppNameOnOneLineWithinTheRow()
{
    QFETCH(QString, name);
    QFETCH(bool, elided);
    SwitcherDesk desk(false);
    desk.apps.setApps({ switcherApp(editorPid, name, QString()) });
    desk.control.list = { { 0x600, editorPid, u"Notes"_s, QRectF(0, 0, 640, 480), false, true, false } };
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    QCOMPARE(switcher.rows().size(), 1);
    QVERIFY(QTest::qWaitForWindowExposed(desk.panel.get()));
    QCoreApplication::processEvents();
    WindowRow *row = switcher.rows().constFirst();
    WindowTitleLabel *label = row->appLabel();
    QCOMPARE(label->text(), name.isEmpty() ? u"App"_s : name);
    const QStringList shown = label->lines(label->contentsRect().width());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.constFirst().endsWith(u'\u2026'), elided);
    QVERIFY2(std::abs(label->height() - int(std::ceil(QFontMetricsF(label->font()).lineSpacing()))) <= 1,
             qPrintable(QString::number(label->height())));
    // The row, its buttons included, fits the list's view.
    const QWidget *viewport = switcher.findChild<QScrollArea *>()->viewport();
    QVERIFY2(row->width() <= viewport->width(), qPrintable(u"%1 in %2"_s.arg(row->width()).arg(viewport->width())));
    QVERIFY(label->geometry().right() < row->width());
}

// The icon is centred on the title and app name beside it.
void WindowSwitcherPanelTest::centresTheIconOnTheNames()
{
    SwitcherDesk desk(false);
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    QVERIFY(QTest::qWaitForWindowExposed(desk.panel.get()));
    QCoreApplication::processEvents();
    WindowRow *row = switcher.rows().constFirst();
    QLabel *icon = nullptr;
    for (QLabel *label : row->findChildren<QLabel *>()) {
        if (label->size() == QSize(24, 24) && !qobject_cast<WindowTitleLabel *>(label)) {
            icon = label;
        }
    }
    QVERIFY(icon);
    const QRect names = row->titleLabel()->geometry().united(row->appLabel()->geometry());
    QVERIFY2(std::abs(icon->geometry().center().y() - names.center().y()) <= 1,
             qPrintable(u"icon %1, names %2"_s.arg(icon->geometry().center().y()).arg(names.center().y())));
}

// A window's picture is scaled to fit and shown whole, its corners not cut.
void WindowSwitcherPanelTest::showsTheWholePicture()
{
    WindowPictureButton button;
    QImage picture(400, 300, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 30, 30));
    button.setPicture(picture);
    button.resize(160, button.heightForWidth(160));
    QCOMPARE(button.height(), 120);
    const QImage shown = button.grab().toImage();
    for (const QPoint corner : { QPoint(0, 0), QPoint(shown.width() - 1, 0), QPoint(0, shown.height() - 1),
                                 QPoint(shown.width() - 1, shown.height() - 1) }) {
        QCOMPARE(shown.pixelColor(corner), QColor(200, 30, 30));
    }
}

void WindowSwitcherPanelTest::takesNoPicturesWhenTheyAreOff()
{
    SwitcherDesk desk(false);
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    QCOMPARE(switcher.rows().size(), 3);
    switcher.refreshButton()->click();
    QTest::qWait(200);
    QCOMPARE(desk.capture.reads.load(), 0);
    QVERIFY(desk.store->windows().previews().isEmpty());
}

void WindowSwitcherPanelTest::actsOnTheRowsWindow()
{
    SwitcherDesk desk(false);
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    switcher.rows().at(2)->switchButton()->click();
    QCOMPARE(desk.control.activated, QList<quint32> { 0x201 });
    // Restore reads the list again: the draft now offers Minimize.
    switcher.rows().at(1)->minimizeButton()->click();
    QCOMPARE(switcher.rows().at(1)->minimizeButton()->text(), u"Minimize"_s);
    switcher.rows().at(0)->closeButton()->click();
    QCOMPARE(desk.control.closed, QList<quint32> { 0x203 });
    QCOMPARE(SwitcherDesk::titles(switcher), (QStringList { u"Draft"_s, u"Report"_s }));
    // Pin adds a pinned-window widget for the row's window.
    const qsizetype before = desk.store->widgets().size();
    switcher.rows().at(1)->pinButton()->click();
    QCOMPARE(desk.store->widgets().size(), before + 1);
    const DockWidget pinned = desk.store->widgets().constLast();
    QCOMPARE(pinned.kind, PinnedWindow::kind);
    QCOMPARE(pinned.options.value(PinnedWindow::windowTitleKey), u"Report"_s);
    QCOMPARE(pinned.options.value(PinnedWindow::appNameKey), u"Viewer"_s);
    // The pinned window says so and pins nothing more, even for a click that came before it did.
    WindowRow *report = switcher.rows().at(1);
    QCOMPARE(report->pinButton()->text(), u"Pinned"_s);
    QVERIFY(!report->pinButton()->isEnabled());
    Q_EMIT report->pinRequested(report->window());
    QCOMPARE(desk.store->widgets().size(), before + 1);
    QCOMPARE(switcher.rows().at(0)->pinButton()->text(), u"Pin"_s);
    QVERIFY(switcher.rows().at(0)->pinButton()->isEnabled());
    // Taken off the dock, it can be pinned again.
    desk.store->remove(pinned.id);
    QCOMPARE(report->pinButton()->text(), u"Pin"_s);
    QVERIFY(report->pinButton()->isEnabled());
}

void WindowSwitcherPanelTest::listsOneAppsWindows()
{
    // As the dock's hover over a running app opens it.
    SwitcherDesk desk(false);
    WindowSwitcherPanel &hover = desk.open(u"topApps"_s, { { PinnedWindow::bundleIdKey, u"org.example.Viewer"_s } });
    QCOMPARE(SwitcherDesk::titles(hover), (QStringList { u"Draft"_s, u"Report"_s }));
    // Present but empty: every app's windows.
    SwitcherDesk all(false);
    QCOMPARE(all.open(u"topApps"_s, { { PinnedWindow::bundleIdKey, QString() } }).rows().size(), 3);
}

void WindowSwitcherPanelTest::showsThePinnedWindowOrSaysItIsMissing_data()
{
    QTest::addColumn<SwitcherOptions>("options");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("notice");
    const QString viewer = u"org.example.Viewer"_s;
    QTest::newRow("open") << SwitcherOptions { { PinnedWindow::bundleIdKey, viewer },
                                                      { PinnedWindow::windowTitleKey, u"Report"_s },
                                                      { PinnedWindow::appNameKey, u"Viewer"_s } }
                          << QStringList { u"Report"_s } << QString();
    QTest::newRow("closed, named app") << SwitcherOptions { { PinnedWindow::bundleIdKey, viewer },
                                                                   { PinnedWindow::windowTitleKey, u"Gone"_s },
                                                                   { PinnedWindow::appNameKey, u"<i>Viewer</i>"_s } }
                                       << QStringList()
                                       << u"The pinned window is not open. Open it in \u2068<i>Viewer</i>\u2069, then refresh."_s;
    QTest::newRow("closed, no app name") << SwitcherOptions { { PinnedWindow::bundleIdKey, viewer },
                                                                     { PinnedWindow::windowTitleKey, u"Gone"_s } }
                                         << QStringList()
                                         << u"The pinned window is not open. Open it in its app, then refresh."_s;
}

void WindowSwitcherPanelTest::showsThePinnedWindowOrSaysItIsMissing()
{
    QFETCH(SwitcherOptions, options);
    QFETCH(QStringList, titles);
    QFETCH(QString, notice);
    SwitcherDesk desk(false);
    WindowSwitcherPanel &pinned = desk.open(PinnedWindow::kind, options);
    QCOMPARE(SwitcherDesk::titles(pinned), titles);
    for (const WindowRow *row : pinned.rows()) {
        QVERIFY(!row->pinButton());
    }
    QCOMPARE(pinned.pinnedLabel()->isVisible(), !notice.isEmpty());
    if (!notice.isEmpty()) {
        QCOMPARE(pinned.pinnedLabel()->text(), notice);
        QCOMPARE(pinned.pinnedLabel()->textFormat(), Qt::PlainText);
    }
}

void WindowSwitcherPanelTest::saysWhatTheWindowManagerLacks()
{
    SwitcherDesk desk(true);
    desk.control.trusted = false;
    WindowSwitcherPanel &switcher = desk.open(u"appSwitcher"_s);
    QVERIFY(switcher.trustLabel()->isVisible());
    QCOMPARE(switcher.trustLabel()->text(), WindowService::untrustedMessage);
    // Said once, not again as the service's message.
    QVERIFY(!switcher.messageLabel()->isVisible());
    QVERIFY(switcher.rows().isEmpty());
    QVERIFY(switcher.refreshButton()->isVisible());
}



QTEST_MAIN(WindowSwitcherPanelTest)
#include "WindowSwitcherPanelTest.moc"
