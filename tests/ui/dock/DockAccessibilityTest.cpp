/*
 * Checks that accessibility settings reach the docks, and what a screen reader and the menus are
 * given. The first tests run a whole DockController over AccessibleDocks, where the test's own
 * clock and pointer set off each reveal and rebuild. The later ones need no controller: they build
 * a DockView straight over a store and read its accessible descriptions and its menus.
 */
#include "model/configuration/WidgetOption.h"
#include "services/handover/DockPreferences.h"
#include "services/system/SystemMetrics.h"
#include "support/MemoryDockServices.h"
#include "support/TestStore.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockContentContainer.h"
#include "ui/dock/DockController.h"
#include "ui/dock/DockPanel.h"
#include "ui/dock/DockView.h"
#include "ui/dock/SpringDriver.h"

#include <QAccessible>
#include <QMenu>
#include <QPointer>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A reveal-at-the-bottom dock on an in-memory desktop, wired as the application wires it.
struct AccessibleDocks
{
    TestStore test;
    MemoryDockServices desktop;
    QTemporaryDir preferencesFolder;
    DockPreferences preferences { preferencesFolder.path() };
    // Last, so that it is destroyed first, while the store, the desktop and the preferences it
    // works with still exist.
    std::unique_ptr<DockController> controller;

    AccessibleDocks()
    {
        AppStore &store = test.create();
        // An empty dock, so that a widget added makes it wider and builds it anew.
        DockConfiguration configuration = store.config();
        for (DockProfile &profile : configuration.profiles) {
            profile.widgets.clear();
        }
        configuration.layout = DockLayout::revealBottom;
        store.setConfig(configuration);
        desktop.displays.set({ MemoryDisplayList::display(u"A"_s, { 0, 0, 800, 600 }) });
        controller = std::make_unique<DockController>(store, preferences, desktop.services(test.clock));
        QObject::connect(&store, &AppStore::layoutChanged, controller.get(), &DockController::refresh);
        controller->setMayShow(true);
        // The layout pass is held back for 40 ms. Until it has run there is no panel for `A`, and
        // container() would have nothing to reach.
        test.clock.advance(40ms);
    }

    // Both look the dock up anew at each call, as a rebuild replaces the container and its view; a
    // reference kept from before would dangle.
    DockContentContainer &container() { return *controller->panel(u"A"_s)->container(); }
    DockView &view() { return *static_cast<DockView *>(container().content()); }
};

} // namespace

// What the desktop asks of motion, transparency and contrast reaches every dock, also when it
// changes while the docks are up.
class DockAccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theViewsFollowTheDesktopsSettings()
    {
        AccessibleDocks docks;
        DockView &view = docks.view();
        QVERIFY(!view.reduceMotion());
        QVERIFY(!view.treatment().solid);

        // The first value is reduced motion. The other two, transparency and contrast, are only
        // switched on together below, so the test doesn't tell which of them makes the dock solid
        // or widens its border.
        docks.controller->actions().setAccessibility({ true, false, false });
        QVERIFY(view.reduceMotion());
        QVERIFY(!view.treatment().solid);
        docks.controller->actions().setAccessibility({ false, true, true });
        QVERIFY(!view.reduceMotion());
        QVERIFY(view.treatment().solid);
        QCOMPARE(view.treatment().borderWidth, 1.5);

        // A dock built afterwards starts with them.
        docks.controller->actions().setAccessibility({ true, false, false });
        // Turns null when the old view is destroyed. After the rebuild `view` no longer refers to
        // anything, hence docks.view() at the end.
        const QPointer<DockView> first = &view;
        docks.desktop.pointer.moveTo({ 400, 599 });
        docks.test.clock.advance(150ms);
        docks.test.store->add(u"digitalClock"_s);
        docks.test.clock.advance(40ms);
        QTRY_VERIFY(!first);
        QVERIFY(docks.view().reduceMotion());
    }

    void theRevealOnlyFadesUnderReducedMotion_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }

    void theRevealOnlyFadesUnderReducedMotion()
    {
        QFETCH(bool, reduceMotion);
        AccessibleDocks docks;
        docks.controller->actions().setAccessibility({ reduceMotion, false, false });
        DockContentContainer &container = docks.container();
        QCOMPARE(container.progress(), 0.0);

        // At the edge past the show delay, the dock comes in with its spring.
        docks.desktop.pointer.moveTo({ 400, 599 });
        docks.test.clock.advance(150ms);
        QVERIFY(docks.controller->panel(u"A"_s)->isRevealed());
        QVERIFY(container.driver().isRunning());
        SpringDriver &driver = container.driver();
        // Frames are fed by hand, a sixtieth of a second apart: two steps after the first, the
        // spring is on its way but not at its end.
        driver.frame(100);
        driver.frame(100 + 1.0 / 60);
        driver.frame(100 + 2.0 / 60);
        QVERIFY(container.progress() > 0 && container.progress() < 1);
        // The progress runs in both rows, but under reduced motion the content already stands at
        // its resting frame, so the two are equal exactly when `reduceMotion` is true.
        QCOMPARE(container.contentFrame() == container.restingFrame(), reduceMotion);
    }

    // A screen reader hears what each tile shows in words: a gauge's reading with its unit, the
    // time an analog dial points to.
    void eachTileIsDescribedInWords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("description");

        // The readings are set below with fractions: 33.2 is spoken as 33, and 60.5 is rounded up
        // to 61.
        QTest::newRow("CPU") << u"cpu"_s << u"33% in use"_s;
        QTest::newRow("memory") << u"ram"_s << u"61% in use"_s;
        QTest::newRow("storage") << u"storage"_s << u"72% in use"_s;
        QTest::newRow("battery without a reading") << u"battery"_s << u"No reading"_s;
        QTest::newRow("CPU chart") << u"cpuChart"_s << u"33%, CPU CHART"_s;
        QTest::newRow("Analog Classic") << u"analogClassicDark"_s << u"8:00"_s;
        QTest::newRow("Analog Minimal") << u"analogMinimal"_s << u"8:00"_s;
        QTest::newRow("digital clock") << u"digitalClock"_s << u"8:00 AM, Fri, Jan 15"_s;
    }

    void eachTileIsDescribedInWords()
    {
        QFETCH(QString, kind);
        QFETCH(QString, description);

        TestStore test;
        AppStore &store = test.create();
        // The battery is left unset, which its row expects to hear as `No reading`.
        MetricsSnapshot reading;
        reading.cpu = 33.2;
        reading.memory = 60.5;
        reading.disk = 72;
        store.system().setSnapshot(reading);
        DockConfiguration configuration = store.config();
        // The only widget, so its tile is the dock's first accessible child. UTC keeps the clocks'
        // wording free of the machine's own time zone.
        configuration.profiles[configuration.activeIndex()].widgets
            = { DockWidget { QUuid::createUuid(), kind, {}, { { QString(WidgetOption::timezone), u"UTC"_s } } } };
        store.setConfig(configuration);
        DockActions actions;
        DockView view(store, u"A"_s, 1, &actions);
        view.resize(800, int(DockView::surfaceHeight));

        QAccessibleInterface *dock = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(dock && dock->childCount() >= 1);
        QCOMPARE(dock->child(0)->text(QAccessible::Description), description);
    }

    void theDockMenuOffersTheStatusMenu()
    {
        TestStore test;
        AppStore &store = test.create();
        DockActions actions;
        DockView view(store, u"A"_s, 1, &actions);
        const auto titles = [](const QMenu &menu) {
            QStringList list;
            for (const QAction *action : menu.actions()) {
                list.append(action->text());
            }
            return list;
        };
        QVERIFY(!titles(*view.dockMenu()).contains(u"Halvorn"_s));

        QMenu status(u"Halvorn"_s);
        QAction *settings = status.addAction(u"Settings…"_s);
        QAction commandBar(u"Command Bar"_s);
        // dockMenu() builds a new menu at each call, so what is set here shows in the one asked
        // for next.
        actions.setStatusMenu(&status);
        actions.setApplicationItems({ &commandBar });
        const std::unique_ptr<QMenu> menu = view.dockMenu();
        QCOMPARE(titles(*menu).constLast(), u"Halvorn"_s);
        // The status menu itself hangs in the dock's menu, not a copy, and its own entries stay as
        // they were.
        QCOMPARE(menu->actions().constLast()->menu(), &status);
        QCOMPARE(status.actions(), QList<QAction *> { settings });
        QVERIFY(menu->actions().contains(&commandBar));
        // The menu of a tile is the tile's alone.
        QVERIFY(!titles(*view.tileMenu(store.widgets().value(0))).contains(u"Halvorn"_s));
    }
};

QTEST_MAIN(DockAccessibilityTest)
#include "DockAccessibilityTest.moc"
