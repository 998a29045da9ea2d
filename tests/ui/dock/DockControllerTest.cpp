#include "ui/dock/DockController.h"

#include "model/diagnostics/ProbeCounters.h"
#include "model/dock/DockMetrics.h"
#include "services/handover/DockPreferences.h"
#include "services/windows/WindowReservationJournal.h"
#include "services/windows/WindowService.h"
#include "support/Files.h"
#include "support/MemoryDockServices.h"
#include "support/MemoryWindows.h"
#include "support/PreferencesProbe.h"
#include "support/TestStore.h"
#include "ui/dock/DockContentContainer.h"
#include "ui/dock/DockPanel.h"
#include "ui/dock/SpringDriver.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The store, the desktop in memory and the controller, wired as the application wires them.
struct ControlledDocks
{
    TestStore test;
    MemoryDockServices desktop;
    QTemporaryDir preferencesFolder;
    StoppableDockPreferences preferences { preferencesFolder.path() };
    std::unique_ptr<DockController> controller;

    explicit ControlledDocks(const std::function<void(DockConfiguration &)> &change = {},
                             const QList<DisplayInfo> &displays
                             = { MemoryDisplayList::display(u"A"_s, { 0, 0, 800, 600 }) },
                             const std::function<void(TestStore &)> &prepare = {})
    {
        if (prepare) {
            prepare(test);
        }
        AppStore &store = test.create();
        // An empty dock unless the test adds widgets: 110 × 84.
        DockConfiguration configuration = store.config();
        for (DockProfile &profile : configuration.profiles) {
            profile.widgets.clear();
        }
        if (change) {
            change(configuration);
        }
        store.setConfig(configuration);
        desktop.displays.set(displays);
        createController();
    }

    void createController()
    {
        controller = std::make_unique<DockController>(store(), preferences, desktop.services(test.clock));
        QObject::connect(&store(), &AppStore::layoutChanged, controller.get(), &DockController::refresh);
    }

    AppStore &store() { return *test.store; }
    void change(const std::function<void(DockConfiguration &)> &change)
    {
        DockConfiguration configuration = store().config();
        change(configuration);
        store().setConfig(configuration);
    }
    // Lets the docks show, runs the first pass and waits for the desktop dock's hand-over to answer.
    DockController &start()
    {
        controller->setMayShow(true);
        pass();
        QTest::qWaitFor([this] { return controller->handOver().isSettled(); });
        return *controller;
    }
    void pass() { test.clock.advance(40ms); }
    DockPanel &panel(const QString &display = u"A"_s) { return *controller->panel(display); }
    // Moves the pointer and lets the reveal's timer run for a while.
    void pointAt(const QPoint &position) { desktop.pointer.moveTo(position); }
    void wait(std::chrono::milliseconds time) { test.clock.advance(time); }
};

qint64 count(Probe probe)
{
    return ProbeCounters::shared().snapshot().value(toString(probe));
}

} // namespace

class DockControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ProbeCounters::setEnabled(true); }

    void passesWaitUntilTheDocksMayShowAndAreDebounced()
    {
        ControlledDocks docks;
        docks.controller->refresh();
        docks.wait(100ms);
        QVERIFY(docks.controller->panelDisplays().isEmpty());

        docks.controller->setMayShow(true);
        docks.wait(39ms);
        QVERIFY(docks.controller->panelDisplays().isEmpty());
        docks.wait(1ms);
        QCOMPARE(docks.controller->panelDisplays(), QStringList { u"A"_s });

        const qint64 before = count(Probe::layoutPanels);
        for (int i = 0; i < 10; ++i) {
            docks.controller->refresh();
            docks.wait(10ms);
        }
        QCOMPARE(count(Probe::layoutPanels), before);
        docks.wait(29ms);
        QCOMPARE(count(Probe::layoutPanels), before);
        docks.wait(1ms);
        QCOMPARE(count(Probe::layoutPanels), before + 1);
    }

    // A layout pass and the pointer entering the edge count only while counting is on.
    void passesAndEdgeChecksCountOnlyWhileCounting_data()
    {
        QTest::addColumn<bool>("counting");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void passesAndEdgeChecksCountOnlyWhileCounting()
    {
        QFETCH(bool, counting);
        ControlledDocks docks([](DockConfiguration &c) { c.layout = DockLayout::revealBottom; });
        docks.start();
        ProbeCounters::setEnabled(counting);
        ProbeCounters::shared().reset();
        docks.controller->refresh();
        docks.pass();
        docks.pointAt({ 400, 599 });
        ProbeCounters::setEnabled(true);
        QCOMPARE(count(Probe::layoutPanels), counting ? 1 : 0);
        QCOMPARE(count(Probe::edgeCheck) > 0, counting);
    }

    void servesTheChosenDisplays_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("attached");
        QTest::addColumn<QStringList>("served");
        QTest::newRow("all") << u"all"_s << QStringList {} << QStringList { u"A"_s, u"B"_s };
        QTest::newRow("one by its identifier") << u"B"_s << QStringList {} << QStringList { u"B"_s };
        QTest::newRow("not connected: the built-in one")
            << u"C"_s << QStringList {} << QStringList { u"B"_s };
        QTest::newRow("attached and connected")
            << u"attached"_s << QStringList { u"C"_s, u"A"_s } << QStringList { u"A"_s };
        QTest::newRow("attached, none connected")
            << u"attached"_s << QStringList { u"C"_s } << QStringList {};
    }

    void servesTheChosenDisplays()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, attached);
        QFETCH(QStringList, served);
        DisplayInfo builtIn = MemoryDisplayList::display(u"B"_s, { 800, 0, 800, 600 });
        builtIn.builtIn = true;
        ControlledDocks docks(
            [&](DockConfiguration &c) {
                c.display = choice;
                DesktopOptions options;
                options.attachedDisplays = attached;
                c.setDesktopOptions(options);
            },
            { MemoryDisplayList::display(u"A"_s, { 0, 0, 800, 600 }), builtIn });
        QCOMPARE(docks.start().panelDisplays(), served);
    }

    void anUnpluggedDisplayLosesItsDockAndGetsAFreshOne()
    {
        const DisplayInfo a = MemoryDisplayList::display(u"A"_s, { 0, 0, 800, 600 });
        const DisplayInfo b = MemoryDisplayList::display(u"B"_s, { 800, 0, 800, 600 });
        ControlledDocks docks([](DockConfiguration &c) { c.display = u"all"_s; }, { a, b });
        docks.start();
        const QPointer<DockPanel> gone = &docks.panel(u"B"_s);

        docks.desktop.displays.set({ a });
        docks.pass();
        QCOMPARE(docks.controller->panelDisplays(), QStringList { u"A"_s });
        QVERIFY(!gone || !gone->isVisible());
        QTRY_VERIFY(!gone);
        QVERIFY(!docks.controller->visibility(u"B"_s));

        docks.desktop.displays.set({ a, b });
        docks.pass();
        DockPanel &back = docks.panel(u"B"_s);
        // Shown at once, without sliding in.
        QVERIFY(back.isRevealed());
        QCOMPARE(back.container()->progress(), 1.0);
        QVERIFY(!back.container()->driver().isRunning());
    }

    void movesSettingsOffOldIdentifiersAndNamesNewDisplays()
    {
        DisplayInfo a = MemoryDisplayList::display(u"A"_s, { 0, 0, 800, 600 }, u"17"_s);
        DisplayInfo b = MemoryDisplayList::display(u"B"_s, { 800, 0, 800, 600 }, u"18"_s);
        ControlledDocks docks(
            [](DockConfiguration &c) {
                c.display = u"17"_s;
                c.floatingPositions.insert(u"17"_s, { 5, 6 });
                DesktopOptions options;
                options.displayNames.insert(u"B"_s, u"Mine"_s);
                c.setDesktopOptions(options);
            },
            { a, b });
        docks.start();
        const DockConfiguration &c = docks.store().config();
        QCOMPARE(c.display, u"A"_s);
        QCOMPARE(c.floatingPositions, (QMap<QString, QList<double>> { { u"A"_s, { 5, 6 } } }));
        QCOMPARE(c.desktopOptions().displayNames,
                 (QMap<QString, QString> { { u"A"_s, u"Display A"_s }, { u"B"_s, u"Mine"_s } }));
        QCOMPARE(docks.controller->panelDisplays(), QStringList { u"A"_s });
    }

    void placesTheWindowForTheLayout_data()
    {
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("reserveSpace");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("resting");
        QTest::addColumn<bool>("reserves");

        // An 800 × 600 display with 40 pixels reserved at its bottom by another panel; an empty
        // dock 110 × 84, 8 from the edge.
        QTest::newRow("fixed at the bottom") << DockLayout::fixed << u"bottom"_s << true
                                             << QRect(345, 468, 110, 84) << QRect(0, 0, 110, 84) << true;
        QTest::newRow("fixed at the bottom, space not reserved")
            << DockLayout::fixed << u"bottom"_s << false << QRect(345, 468, 110, 84) << QRect(0, 0, 110, 84)
            << false;
        QTest::newRow("fixed at the top") << DockLayout::fixed << u"top"_s << true << QRect(345, 8, 110, 84)
                                          << QRect(0, 0, 110, 84) << true;
        QTest::newRow("fixed at the top, space not reserved")
            << DockLayout::fixed << u"top"_s << false << QRect(345, 8, 110, 84) << QRect(0, 0, 110, 84)
            << false;
        QTest::newRow("replace on the display's own edge")
            << DockLayout::replace << u"bottom"_s << true << QRect(345, 508, 110, 84) << QRect(0, 0, 110, 84)
            << true;
        QTest::newRow("replace, space not reserved")
            << DockLayout::replace << u"bottom"_s << false << QRect(345, 508, 110, 84) << QRect(0, 0, 110, 84)
            << false;
        // The room for the slide below ends at the display's edge.
        QTest::newRow("reveal at the bottom") << DockLayout::revealBottom << u"bottom"_s << true
                                              << QRect(345, 468, 110, 132) << QRect(0, 0, 110, 84) << false;
        QTest::newRow("reveal at the top") << DockLayout::revealTop << u"bottom"_s << true
                                           << QRect(345, 0, 110, 92) << QRect(0, 8, 110, 84) << false;
        QTest::newRow("floating") << DockLayout::floating << u"bottom"_s << true << QRect(345, 468, 110, 84)
                                  << QRect(0, 0, 110, 84) << false;
    }

    void placesTheWindowForTheLayout()
    {
        QFETCH(DockLayout, layout);
        QFETCH(QString, position);
        QFETCH(bool, reserveSpace);
        QFETCH(QRect, window);
        QFETCH(QRect, resting);
        QFETCH(bool, reserves);
        DisplayInfo display = MemoryDisplayList::display(u"A"_s, { 0, 0, 800, 600 });
        display.available = QRect(0, 0, 800, 560);
        ControlledDocks docks(
            [&](DockConfiguration &c) {
                c.layout = layout;
                c.position = position;
                DesktopOptions options;
                options.reserveSpace = reserveSpace;
                c.setDesktopOptions(options);
            },
            { display });
        docks.start();
        DockPanel &panel = docks.panel();
        QCOMPARE(panel.frame(), window);
        QCOMPARE(panel.container()->restingFrame(), resting);
        QVERIFY(docks.desktop.windows.prepared.contains(panel.windowHandle()));
        const std::optional<DockReservation> reservation
            = docks.desktop.windows.reservations.value(panel.windowHandle());
        QCOMPARE(reservation.has_value(), reserves);
        if (reserves) {
            // Windows keep 8 clear of the dock.
            const QRect dock = resting.translated(window.topLeft());
            QCOMPARE(reservation->band,
                     position == u"top"_s ? dock.adjusted(0, 0, 0, 8) : dock.adjusted(0, -8, 0, 0));
            QCOMPARE(reservation->top, position == u"top"_s);
        }
    }

    void reserveDockSpaceTakesEffectAtTheNextPass()
    {
        ControlledDocks docks;
        docks.start();
        QWindow *const window = docks.panel().windowHandle();
        QCOMPARE(docks.desktop.windows.reservations.value(window), std::nullopt);

        docks.change([](DockConfiguration &c) {
            DesktopOptions options = c.desktopOptions();
            options.reserveSpace = true;
            c.setDesktopOptions(options);
        });
        docks.pass();
        QCOMPARE(docks.desktop.windows.reservations.value(window),
                 std::optional(DockReservation { QRect(345, 500, 110, 92), false }));

        docks.change([](DockConfiguration &c) {
            DesktopOptions options = c.desktopOptions();
            options.reserveSpace = false;
            c.setDesktopOptions(options);
        });
        docks.pass();
        QVERIFY(docks.desktop.windows.reservations.contains(window));
        QCOMPARE(docks.desktop.windows.reservations.value(window), std::nullopt);
    }

    // Windows kept clear of a dock go back when the layout changes, and every time while the
    // switch is off; passes of an unchanged layout leave them alone.
    void reservationsGoBackOnALayoutChange()
    {
        // A journal that refused its file says so at every recovery, which shows when one runs.
        MemoryWindowControl control;
        ControlledDocks docks(
            [](DockConfiguration &c) {
                c.layout = DockLayout::fixed;
                DesktopOptions options = c.desktopOptions();
                options.reserveSpace = true;
                c.setDesktopOptions(options);
            },
            { MemoryDisplayList::display(u"A"_s, { 0, 0, 800, 600 }) },
            [&control](TestStore &test) { test.environment.windowControl = &control; });
        const QString journal = docks.test.environment.paths.windowRecoveryFile();
        QVERIFY(writeFile(journal, "[{"));
        WindowService &windows = docks.store().windows();
        windows.setJournal(std::make_unique<WindowReservationJournal>(journal));
        QSignalSpy recoveries(&windows, &WindowService::changed);
        const auto passWith = [&docks](const std::function<void(DockConfiguration &)> &change) {
            if (change) {
                docks.change(change);
            }
            docks.controller->refresh();
            docks.pass();
        };

        docks.start();
        QCOMPARE(recoveries.count(), 1);
        QVERIFY2(windows.message().startsWith(u"Window recovery will be retried: "_s),
                 qPrintable(windows.message()));
        passWith({});
        passWith([](DockConfiguration &c) { c.position = u"top"_s; });
        QCOMPARE(recoveries.count(), 1);

        passWith([](DockConfiguration &c) { c.layout = DockLayout::revealTop; });
        QCOMPARE(recoveries.count(), 2);
        passWith({});
        QCOMPARE(recoveries.count(), 2);
        passWith([](DockConfiguration &c) { c.layout = DockLayout::fixed; });
        QCOMPARE(recoveries.count(), 3);

        passWith([](DockConfiguration &c) {
            DesktopOptions options = c.desktopOptions();
            options.reserveSpace = false;
            c.setDesktopOptions(options);
        });
        QCOMPARE(recoveries.count(), 4);
        passWith({});
        QCOMPARE(recoveries.count(), 5);
    }

    void aViewWhoseMenuIsOpenOutlivesARebuild()
    {
        ControlledDocks docks;
        docks.start();
        DockContentContainer *const container = docks.panel().container();
        const QPointer<QWidget> view = container->content();
        const QPointer<DockContentContainer> old = container;

        // While the menu runs its own event loop, a widget is added: the dock grows and its
        // content is built anew.
        bool checked = false;
        QTimer::singleShot(0, &docks.panel(), [&] {
            QWidget *const menu = QApplication::activePopupWidget();
            const auto closeMenu = qScopeGuard([menu] {
                if (menu) {
                    menu->close();
                }
            });
            QVERIFY(menu);
            docks.store().add(u"digitalClock"_s);
            docks.pass();
            QVERIFY(docks.panel().container() != old);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(view);
            QVERIFY(old && !old->isVisible());
            checked = true;
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(55, 42), QPoint(400, 550));
        QCoreApplication::sendEvent(view, &event);
        QVERIFY(checked);
        // The menu's event has returned: now the old view may go.
        QVERIFY(view);
        QTRY_VERIFY(!view);
        QTRY_VERIFY(!old);
        QVERIFY(docks.panel().container());
    }

    // With a compositor the window reaches past the dock on every side for the shadow the dock
    // casts, which darkens what lies below it and takes no clicks; without one the window is the
    // dock's own frame.
    void aTranslucentDockCastsItsShadowAroundIt()
    {
        ControlledDocks docks;
        docks.start();
        QPointer<DockPanel> panel = &docks.panel();
        QVERIFY(panel->isTranslucent());
        const int room = DockMetrics::windowShadowRoom;
        QCOMPARE(panel->geometry(), panel->frame().marginsAdded(QMargins(room, room, room, room)));
        const QRect content = panel->container()->contentFrame().translated(panel->container()->pos());
        QCOMPARE(content, panel->container()->restingFrame().translated(room, room));
        QCOMPARE(docks.desktop.windows.inputShapes.value(panel->windowHandle()),
                 std::optional(QRegion(content)));

        QImage image(panel->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        panel->render(&image);
        const auto alpha = [&image](int x, int y) { return qAlpha(image.pixel(2 * x, 2 * y)); };
        const int middle = content.center().x();
        // Just below the dock the shadow, fading further down; beside the dock at its top, and
        // at the window's corners, nothing.
        QVERIFY2(alpha(middle, content.bottom() + 2) > 30,
                 qPrintable(QString::number(alpha(middle, content.bottom() + 2))));
        QVERIFY(alpha(middle, content.bottom() + 12) < alpha(middle, content.bottom() + 2));
        QCOMPARE(alpha(0, 0), 0);
        QCOMPARE(alpha(panel->width() - 1, panel->height() - 1), 0);

        docks.desktop.windows.setCompositing(false);
        docks.pass();
        QTRY_VERIFY(!panel);
        QCOMPARE(docks.panel().geometry(), docks.panel().frame());
        QCOMPARE(docks.panel().container()->geometry(), docks.panel().rect());
    }

    void aCompositorComingOrGoingGivesNewWindows()
    {
        ControlledDocks docks;
        docks.desktop.windows.compositor = false;
        docks.start();
        QPointer<DockPanel> panel = &docks.panel();
        QVERIFY(!panel->isTranslucent());
        // Without an alpha channel the window is cut to the rounded dock: no square corners.
        const std::optional<QPainterPath> shape
            = docks.desktop.windows.visibleShapes.value(panel->windowHandle());
        QVERIFY(shape);
        QVERIFY(shape->contains(QPointF(55, 42)));
        QVERIFY(shape->contains(QPointF(55, 1)));
        QVERIFY(!shape->contains(QPointF(1, 1)));
        QVERIFY(!shape->contains(QPointF(108, 82)));

        docks.desktop.windows.visibleShapes.clear();
        docks.desktop.windows.setCompositing(true);
        docks.pass();
        QTRY_VERIFY(!panel);
        panel = &docks.panel();
        QVERIFY(panel->isTranslucent());
        QVERIFY(panel->isVisible());
        QVERIFY(!docks.desktop.windows.visibleShapes.contains(panel->windowHandle()));
        // Shown at once, as any newly built dock.
        QCOMPARE(panel->container()->progress(), 1.0);

        docks.desktop.windows.setCompositing(false);
        docks.pass();
        QTRY_VERIFY(!panel);
        QVERIFY(!docks.panel().isTranslucent());
        const std::optional<QPainterPath> cut
            = docks.desktop.windows.visibleShapes.value(docks.panel().windowHandle());
        QVERIFY(cut && cut->contains(QPointF(55, 42)) && !cut->contains(QPointF(1, 1)));
    }

    void rebuildsTheContentOnlyWhenItsSizeChanges()
    {
        ControlledDocks docks([](DockConfiguration &c) { c.layout = DockLayout::revealBottom; });
        docks.start();
        docks.pointAt({ 400, 599 });
        docks.wait(150ms);
        QVERIFY(docks.panel().isRevealed());
        const QPointer<DockContentContainer> first = docks.panel().container();

        docks.controller->refresh();
        docks.pass();
        QCOMPARE(docks.panel().container(), first.data());

        docks.store().add(u"digitalClock"_s);
        docks.pass();
        QTRY_VERIFY(!first);
        // The rebuilt dock is shown at its new size at once.
        QCOMPARE(docks.panel().container()->progress(), 1.0);
        QVERIFY(!docks.panel().container()->driver().isRunning());
    }

    // The delays are measured on time that is never set: the wall clock set meanwhile neither
    // holds the dock nor cuts a delay short.
    void revealsAtTheEdgeAfterTheShowDelayAndHidesAfterTheHideDelay_data()
    {
        QTest::addColumn<qint64>("clockSet");
        QTest::newRow("the clock left alone") << qint64(0);
        QTest::newRow("the clock set back an hour") << qint64(-3'600'000);
        QTest::newRow("the clock set forward a day") << qint64(86'400'000);
    }

    void revealsAtTheEdgeAfterTheShowDelayAndHidesAfterTheHideDelay()
    {
        QFETCH(qint64, clockSet);
        ControlledDocks docks([](DockConfiguration &c) { c.layout = DockLayout::revealBottom; });
        docks.start();
        DockPanel &panel = docks.panel();
        QVERIFY(!panel.isRevealed());
        QVERIFY(docks.desktop.pointer.isActive());

        docks.pointAt({ 400, 599 });
        QVERIFY(docks.controller->isTransitionTimerRunning());
        docks.wait(50ms);
        docks.test.clock.stepWallClock(std::chrono::milliseconds(clockSet));
        docks.wait(50ms);
        QVERIFY(!panel.isRevealed());
        docks.wait(50ms);
        QVERIFY(panel.isRevealed());
        QVERIFY(!docks.controller->isTransitionTimerRunning());
        // Moves that stay in the same zones evaluate nothing.
        const qint64 evaluations = count(Probe::edgeCheck);
        docks.pointAt({ 401, 599 });
        docks.pointAt({ 402, 598 });
        QCOMPARE(count(Probe::edgeCheck), evaluations);

        docks.pointAt({ 100, 100 });
        docks.wait(300ms);
        docks.test.clock.stepWallClock(std::chrono::milliseconds(clockSet));
        docks.wait(300ms);
        QVERIFY(panel.isRevealed());
        docks.wait(50ms);
        QVERIFY(!panel.isRevealed());
        QVERIFY(!docks.controller->isTransitionTimerRunning());
        // A hidden dock takes no clicks.
        QCOMPARE(docks.desktop.windows.inputShapes.value(panel.windowHandle()), std::optional(QRegion()));
    }

    // A menu of a revealed dock is use of it, as an open panel is: the dock stays while the
    // pointer is on the menu, however long, and goes the hide delay after the menu closes.
    void aRevealedDockStaysWhileItsMenuIsOpen_data()
    {
        // Where the menu is asked for, in the view, and its first item.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("firstItem");
        QTest::newRow("a tile's menu") << QPoint(55, 42) << u"Open Time && Date"_s;
        QTest::newRow("the dock's menu") << QPoint(5, 42) << u"Add Widgets…"_s;
    }

    void aRevealedDockStaysWhileItsMenuIsOpen()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, firstItem);
        ControlledDocks docks([](DockConfiguration &c) {
            c.layout = DockLayout::revealBottom;
            c.profiles[0].widgets.append(DockWidget { QUuid::createUuid(), u"digitalClock"_s, {}, {} });
        });
        docks.start();
        DockPanel &panel = docks.panel();
        docks.pointAt({ 400, 599 });
        docks.wait(150ms);
        QVERIFY(panel.isRevealed());

        bool checked = false;
        QTimer::singleShot(0, &panel, [&] {
            QWidget *const menu = QApplication::activePopupWidget();
            const auto closeMenu = qScopeGuard([menu] {
                if (menu) {
                    menu->close();
                }
            });
            QVERIFY(menu);
            QCOMPARE(menu->actions().constFirst()->text(), firstItem);
            // The pointer rests on the menu, above the dock, and the heartbeat's checks come.
            docks.pointAt({ 420, 380 });
            for (int second = 0; second < 5; ++second) {
                docks.wait(1s);
                QVERIFY(panel.isRevealed());
            }
            checked = true;
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, panel.mapToGlobal(at));
        QCoreApplication::sendEvent(panel.container()->content(), &event);
        QVERIFY(checked);

        // Closed, with the pointer away from the dock: the hide delay runs from now.
        QVERIFY(panel.isRevealed());
        docks.wait(600ms);
        QVERIFY(panel.isRevealed());
        docks.wait(50ms);
        QVERIFY(!panel.isRevealed());
    }

    // A pointer that leaves in one jump (warped by another program, a tap on a touch screen)
    // reports no motion. The dock sees it gone all the same: at once where it left the dock's
    // window, otherwise at the next whole second; and once nothing rests on the pointer, nothing
    // waits to look for it.
    void aPointerThatLeavesInOneJumpIsNoticed_data()
    {
        QTest::addColumn<DockLayout>("layout");
        // Where the pointer rests before it jumps, after it has revealed the dock at the edge.
        QTest::addColumn<QPoint>("resting");
        QTest::addColumn<bool>("leavesTheWindow");
        // Whether the dock is shown while the pointer rests there.
        QTest::addColumn<bool>("shown");
        QTest::newRow("revealed, the pointer at the edge away from the dock")
            << DockLayout::revealBottom << QPoint(10, 599) << false << true;
        QTest::newRow("revealed, the pointer beside the dock")
            << DockLayout::revealBottom << QPoint(340, 560) << false << true;
        QTest::newRow("revealed, the pointer on the dock")
            << DockLayout::revealBottom << QPoint(400, 560) << true << true;
        QTest::newRow("revealed at the top") << DockLayout::revealTop << QPoint(10, 0) << false << true;
        QTest::newRow("replacing with auto-hide")
            << DockLayout::replaceAutoHide << QPoint(400, 599) << false << true;
        QTest::newRow("swap, making way at the bottom")
            << DockLayout::swap << QPoint(10, 599) << false << false;
    }

    void aPointerThatLeavesInOneJumpIsNoticed()
    {
        QFETCH(DockLayout, layout);
        QFETCH(QPoint, resting);
        QFETCH(bool, leavesTheWindow);
        QFETCH(bool, shown);
        ControlledDocks docks([&](DockConfiguration &c) { c.layout = layout; });
        docks.start();
        DockPanel &panel = docks.panel();
        docks.pointAt({ 400, layout == DockLayout::revealTop ? 0 : 599 });
        docks.wait(150ms);
        docks.pointAt(resting);
        QCOMPARE(panel.isRevealed(), shown);
        docks.wait(3s);
        QCOMPARE(panel.isRevealed(), shown);

        docks.desktop.pointer.jumpTo({ 400, 300 });
        if (leavesTheWindow) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(panel.windowHandle(), &leave);
            QCOMPARE(panel.isRevealed(), !shown);
        }
        docks.wait(1s);
        QCOMPARE(panel.isRevealed(), !shown);
        const int scheduled = docks.test.clock.scheduledCount();
        docks.wait(10s);
        QCOMPARE(docks.test.clock.scheduledCount(), scheduled);
        QCOMPARE(panel.isRevealed(), !shown);
    }

    void swapMakesWayWhileThePointerIsAtTheBottom()
    {
        ControlledDocks docks([](DockConfiguration &c) { c.layout = DockLayout::swap; });
        docks.start();
        QVERIFY(docks.panel().isRevealed());
        docks.pointAt({ 10, 599 });
        QVERIFY(!docks.panel().isRevealed());
        docks.pointAt({ 10, 300 });
        QVERIFY(docks.panel().isRevealed());
    }

    void fullScreenWindowsHideTheDockOnTheirDisplay()
    {
        const DisplayInfo a = MemoryDisplayList::display(u"A"_s, { 0, 0, 800, 600 });
        const DisplayInfo b = MemoryDisplayList::display(u"B"_s, { 800, 0, 800, 600 });
        ControlledDocks docks([](DockConfiguration &c) { c.display = u"all"_s; }, { a, b });
        docks.start();
        docks.desktop.fullScreen.set({ QRect(803, 3, 794, 594) });
        QVERIFY(docks.panel(u"A"_s).isRevealed());
        QVERIFY(!docks.panel(u"B"_s).isRevealed());
        docks.desktop.fullScreen.set({});
        QVERIFY(docks.panel(u"B"_s).isRevealed());

        docks.change([](DockConfiguration &c) {
            DesktopOptions options;
            options.hideDuringFullscreen = false;
            c.setDesktopOptions(options);
        });
        docks.pass();
        docks.desktop.fullScreen.set({ QRect(800, 0, 800, 600) });
        QVERIFY(docks.panel(u"B"_s).isRevealed());
    }

    void hidingByHandTakesEveryDockAway()
    {
        ControlledDocks docks([](DockConfiguration &c) { c.layout = DockLayout::revealTop; });
        docks.start();
        QVERIFY(docks.desktop.pointer.isActive());

        docks.controller->toggle();
        QVERIFY(!docks.panel().isFront());
        QVERIFY(!docks.panel().isVisible());
        QVERIFY(!docks.desktop.pointer.isActive());
        // Passes still place the docks but bring none forward.
        docks.controller->refresh();
        docks.pass();
        QVERIFY(!docks.panel().isFront());

        docks.controller->toggle();
        docks.pass();
        QVERIFY(docks.panel().isFront());
        QVERIFY(docks.desktop.pointer.isActive());
    }

    // The desktop dock's answer to the first pass may come after a change on a busy machine. The
    // docks wait for no answer: the change is laid out once, by the refresh alone.
    void aChangeBeforeTheDesktopDockAnswersIsLaidOutOnce_data()
    {
        QTest::addColumn<DockLayout>("layout");
        QTest::newRow("fixed") << DockLayout::fixed;
        QTest::newRow("swap, moving the desktop dock aside") << DockLayout::swap;
    }

    void aChangeBeforeTheDesktopDockAnswersIsLaidOutOnce()
    {
        QFETCH(DockLayout, layout);
        ControlledDocks docks([&](DockConfiguration &c) {
            c.layout = layout;
            c.alignment = u"left"_s;
        });
        docks.controller->setMayShow(true);
        docks.pass();
        QVERIFY(!docks.controller->handOver().isSettled());
        QCOMPARE(docks.panel().frame().x(), 8);
        QVERIFY(docks.panel().isFront());
        const qint64 before = count(Probe::layoutPanels);

        docks.change([](DockConfiguration &c) { c.alignment = u"right"_s; });
        QVERIFY(QTest::qWaitFor([&] { return docks.controller->handOver().isSettled(); }));
        QCOMPARE(count(Probe::layoutPanels), before);
        docks.pass();
        QCOMPARE(count(Probe::layoutPanels), before + 1);
        QCOMPARE(docks.panel().frame().x(), 800 - 110 - 8);
        QVERIFY(docks.panel().isFront());
    }

    // A layout whose hand-over the settings service left unanswered is tried again every two
    // seconds, quietly, until the service answers; its docks show all the while.
    void aLayoutWaitingForTheSettingsServiceIsTriedAgain()
    {
        ControlledDocks docks([](DockConfiguration &c) { c.layout = DockLayout::replace; });
        docks.preferences.stopped = true;
        docks.start();
        DockHandOver &handOver = docks.controller->handOver();
        QVERIFY(handOver.waitingFor() == DockLayout::replace);
        QVERIFY(docks.store().error());
        QVERIFY(docks.panel().isFront());
        QVERIFY(docks.panel().isVisible());
        // Every pass asks for a waiting layout at once, also the one the first pass's naming of
        // the display asks for.
        docks.pass();
        QVERIFY(QTest::qWaitFor([&] { return handOver.isSettled(); }));
        docks.store().setError(std::nullopt);

        docks.wait(2s);
        QVERIFY(QTest::qWaitFor([&] { return handOver.isSettled(); }));
        QVERIFY(handOver.waitingFor() == DockLayout::replace);
        QCOMPARE(docks.store().error(), std::nullopt);
        QVERIFY(docks.panel().isVisible());

        docks.preferences.stopped = false;
        docks.wait(2s);
        QTRY_VERIFY(handOver.current() == DockLayout::replace);
        QVERIFY(!handOver.waitingFor());
        QVERIFY(docks.panel().isVisible());
        QCOMPARE(docks.store().error(), std::nullopt);
    }

    // A damaged recovery file blocks the hand-over: its sentence is shown, the desktop dock is
    // left as it is, and the docks show as their layout has them all the same.
    void aDamagedRecoveryFileLeavesTheDesktopDockAndShowsTheDocks_data()
    {
        QTest::addColumn<DockLayout>("layout");
        // Shown with the pointer in the middle of the display.
        QTest::addColumn<bool>("revealed");
        QTest::newRow("fixed") << DockLayout::fixed << true;
        QTest::newRow("replace") << DockLayout::replace << true;
        QTest::newRow("replace with auto-hide") << DockLayout::replaceAutoHide << false;
        QTest::newRow("swap") << DockLayout::swap << true;
    }

    void aDamagedRecoveryFileLeavesTheDesktopDockAndShowsTheDocks()
    {
        QFETCH(DockLayout, layout);
        QFETCH(bool, revealed);
        ControlledDocks docks;
        const QString recoveryFile
            = QFileInfo(docks.store().storageFile()).absolutePath() + u"/native-dock-recovery.plist"_s;
        QVERIFY(writeFile(recoveryFile, "not a property list"));
        docks.createController();
        QTRY_VERIFY(docks.controller->handOver().recoveryError());
        QCOMPARE(docks.store().error(), docks.controller->handOver().recoveryError());
        docks.store().setError(std::nullopt);

        docks.pointAt({ 400, 300 });
        docks.start();
        QVERIFY(docks.panel().isFront());
        QVERIFY(docks.panel().isRevealed());

        docks.change([&](DockConfiguration &c) { c.layout = layout; });
        docks.pass();
        QTRY_VERIFY(docks.controller->handOver().isSettled());
        QVERIFY(docks.panel().isFront());
        QCOMPARE(docks.panel().isRevealed(), revealed);
        QCOMPARE(docks.store().error(), docks.controller->handOver().recoveryError());
        // The desktop dock keeps its own settings, and the file stays for the user to look at.
        QCOMPARE(docks.preferences.read(DockPreferenceAccess::autohideKey), std::nullopt);
        QCOMPARE(docks.preferences.read(DockPreferenceAccess::delayKey), std::nullopt);
        QCOMPARE(readFile(recoveryFile), QByteArray("not a property list"));

        if (layout == DockLayout::replaceAutoHide) {
            // It comes when the pointer does.
            docks.pointAt({ 400, 599 });
            docks.wait(150ms);
            QVERIFY(docks.panel().isRevealed());
        }
    }

    void aFloatingDockRemembersWhereItWasDragged()
    {
        ControlledDocks docks([](DockConfiguration &c) { c.layout = DockLayout::floating; });
        docks.start();
        DockPanel &panel = docks.panel();
        panel.move(panel.pos() + QPoint(100, 200) - panel.frame().topLeft());
        Q_EMIT panel.dragged();
        // y up from the bottom of the 600-high display: the dock's lower edge.
        QCOMPARE(docks.store().config().floatingPositions.value(u"A"_s), (QList<double> { 100, 316 }));
        docks.pass();
        QCOMPARE(panel.frame().topLeft(), QPoint(100, 200));

        docks.change([](DockConfiguration &c) {
            c.layout = DockLayout::fixed;
            c.floatingPositions.clear();
        });
        docks.pass();
        Q_EMIT panel.dragged();
        QVERIFY(docks.store().config().floatingPositions.isEmpty());
    }

    // The pointer pressed on the dock's background moves the window with it, and the dock
    // remembers where it was let go; a press on the add button moves nothing.
    void aFloatingDockIsDraggedByItsBackground()
    {
        ControlledDocks docks([](DockConfiguration &c) { c.layout = DockLayout::floating; });
        docks.start();
        DockPanel &panel = docks.panel();
        QWidget *const view = panel.container()->content();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QPoint start = panel.frame().topLeft();

        // Along the screen: the view travels with the window it moves.
        const auto drag = [&](const QPoint &from) {
            const QPoint global = view->mapToGlobal(from);
            QTest::mousePress(view, Qt::LeftButton, {}, from);
            QTest::mouseMove(view, view->mapFromGlobal(global + QPoint(20, -10)));
            QTest::mouseMove(view, view->mapFromGlobal(global + QPoint(60, -30)));
            QTest::mouseRelease(view, Qt::LeftButton, {}, view->mapFromGlobal(global + QPoint(60, -30)));
        };
        // Beside the add button, which stands in the middle of the empty dock.
        drag(QPoint(12, 42));
        QCOMPARE(panel.frame().topLeft(), start + QPoint(60, -30));
        QCOMPARE(docks.store().config().floatingPositions.value(u"A"_s),
                 (QList<double> { double(start.x() + 60), double(600 - (start.y() - 30) - 84) }));

        drag(QPoint(55, 42));
        QCOMPARE(panel.frame().topLeft(), start + QPoint(60, -30));
    }

    void withoutACompositorAHiddenDockIsWithdrawn()
    {
        ControlledDocks docks([](DockConfiguration &c) { c.layout = DockLayout::revealBottom; });
        docks.desktop.windows.compositor = false;
        docks.start();
        DockPanel &panel = docks.panel();
        QVERIFY(!panel.isTranslucent());
        QVERIFY(panel.isFront());
        QVERIFY(!panel.isVisible());

        docks.pointAt({ 400, 599 });
        docks.wait(150ms);
        QVERIFY(panel.isVisible());
        // Only the content is drawn, wherever the slide has it.
        const QRect content = panel.container()->contentFrame();
        QCOMPARE(docks.desktop.windows.visibleShapes.value(panel.windowHandle()),
                 std::optional(panel.outline().translated(content.topLeft())));
        QVERIFY(!panel.outline().isEmpty());
    }
};

QTEST_MAIN(DockControllerTest)
#include "DockControllerTest.moc"
