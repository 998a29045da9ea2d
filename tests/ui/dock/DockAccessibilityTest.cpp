#include "services/handover/DockPreferences.h"
#include "support/MemoryDockServices.h"
#include "support/TestStore.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockContentContainer.h"
#include "ui/dock/DockController.h"
#include "ui/dock/DockPanel.h"
#include "ui/dock/DockView.h"
#include "ui/dock/SpringDriver.h"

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
        test.clock.advance(40ms);
    }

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

        docks.controller->actions().setAccessibility({ true, false, false });
        QVERIFY(view.reduceMotion());
        QVERIFY(!view.treatment().solid);
        docks.controller->actions().setAccessibility({ false, true, true });
        QVERIFY(!view.reduceMotion());
        QVERIFY(view.treatment().solid);
        QCOMPARE(view.treatment().borderWidth, 1.5);

        // A dock built afterwards starts with them.
        docks.controller->actions().setAccessibility({ true, false, false });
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
        driver.frame(100);
        driver.frame(100 + 1.0 / 60);
        driver.frame(100 + 2.0 / 60);
        QVERIFY(container.progress() > 0 && container.progress() < 1);
        QCOMPARE(container.contentFrame() == container.restingFrame(), reduceMotion);
    }

    void theDockMenuOffersTheApplicationMenu()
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

        QMenu application(u"Halvorn"_s);
        QAction *commandBar = application.addAction(u"Command Bar"_s);
        actions.setApplicationMenu(&application);
        const std::unique_ptr<QMenu> menu = view.dockMenu();
        QCOMPARE(titles(*menu).constLast(), u"Halvorn"_s);
        QCOMPARE(menu->actions().constLast()->menu(), &application);
        QCOMPARE(application.actions(), QList<QAction *> { commandBar });
        // The menu of a tile is the tile's alone.
        QVERIFY(!titles(*view.tileMenu(store.widgets().value(0))).contains(u"Halvorn"_s));
    }
};

QTEST_MAIN(DockAccessibilityTest)
#include "DockAccessibilityTest.moc"
