// The first-run window beside the real dock, on a virtual X server with a window manager: keys
// and clicks go through the X server with xdotool, and the dock is the window the server shows.

#include "platform/files/LoginItem.h"
#include "store/AppStore.h"
#include "support/TestStore.h"
#include "support/X11ShownDocks.h"
#include "support/XPointer.h"
#include "support/XTools.h"
#include "ui/settings/OnboardingParts.h"
#include "ui/settings/OnboardingView.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/ShellWindows.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using XTools::run;
using XTools::windowNamed;

const QString dockTitle = u"Halvorn Dock"_s;

// A first run: onboarding not done, a fixed dock with one tile at the bottom, the docks on the
// screen, and the shell's windows wired to them as the program wires them. The login item writes
// into a configuration folder of its own.
struct FirstRun
{
    QTemporaryDir config;
    LoginItem login { config.filePath(u"autostart"_s), u"/usr/bin/halvorn"_s };
    TestStore test;
    AppStore *store = nullptr;
    std::unique_ptr<X11ShownDocks> docks;
    DialogFilePicker files;
    std::unique_ptr<ShellWindows> windows;

    FirstRun()
    {
        test.environment.loginItem = &login;
        store = &test.create();
        DockConfiguration configuration = store->config();
        configuration.onboardingComplete = false;
        configuration.layout = DockLayout::fixed;
        configuration.profiles[0].widgets
            = { DockWidget { QUuid::createUuid(), u"calculator"_s, QString(), {} } };
        store->setConfig(configuration);
        docks = std::make_unique<X11ShownDocks>(*store);
        windows = std::make_unique<ShellWindows>(*store, files);
        QObject::connect(windows.get(), &ShellWindows::onboardingWantsDocks, docks->controller.get(),
                         &DockController::showDocks);
    }

    // Opens the window and waits until it takes the keyboard.
    OnboardingView *open()
    {
        windows->showOnboarding();
        QWidget *window = windows->onboardingWindow();
        if (!QTest::qWaitForWindowExposed(window)
            || !QTest::qWaitFor([window] { return window->isActiveWindow(); }, 10000)) {
            return nullptr;
        }
        return window->findChild<OnboardingView *>();
    }
};

// The dock's place on the screen once it has stopped changing for half a second, or as it is
// after ten seconds; empty while it is not shown.
QRect settledDock()
{
    QRect last = windowNamed(dockTitle);
    const QDeadlineTimer deadline(10000);
    for (int same = 0; same < 5 && !deadline.hasExpired();) {
        QTest::qWait(100);
        const QRect now = windowNamed(dockTitle);
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

} // namespace

class OnboardingX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
    }

    // The user hid the dock with "Show / Hide Dock"; Return on the welcome step brings it back,
    // since the next step moves it about.
    void returnAtTheWelcomeShowsDocksHiddenByHand()
    {
        FirstRun run;
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(dockTitle).isEmpty(), 10000);
        run.docks->controller->toggle();
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(dockTitle).isEmpty(), 10000);

        OnboardingView *view = run.open();
        QVERIFY(view);
        QCOMPARE(view->step(), 0);
        XTools::run(u"xdotool"_s, { u"key"_s, u"Return"_s });
        QTRY_COMPARE(view->step(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(dockTitle).isEmpty(), 10000);
        QVERIFY(!run.docks->controller->isManuallyHidden());
    }

    // Choosing a layout writes it at once: the dock on the screen moves while the window is open,
    // here from the bottom edge to where the user once left it floating.
    void floatingMovesTheLiveDock()
    {
        FirstRun run;
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(dockTitle).isEmpty(), 10000);
        const QString display = run.docks->displays.displays().value(0).id;
        QVERIFY(!display.isEmpty());
        DockConfiguration configuration = run.store->config();
        // Counted from the bottom left of the 1280 × 800 screen.
        configuration.floatingPositions.insert(display, { 200, 400 });
        run.store->setConfig(configuration);
        const QRect fixed = settledDock();
        QCOMPARE(fixed.bottom(), 799 - int(configuration.edgeGap));
        OnboardingView *view = run.open();
        QVERIFY(view);
        XPointer::click(*view->primaryButton());
        QTRY_COMPARE(view->step(), 1);

        LayoutButton *floating = nullptr;
        for (LayoutButton *button : view->layoutButtons()) {
            if (button->layout() == DockLayout::floating) {
                floating = button;
            }
        }
        QVERIFY(floating);
        XPointer::click(*floating);
        QTRY_VERIFY(run.store->config().layout == DockLayout::floating);
        QVERIFY(floating->isSelected());
        QTRY_VERIFY_WITH_TIMEOUT(settledDock() != fixed, 10000);
        const QRect moved = settledDock();
        QCOMPARE(moved.topLeft(), QPoint(200, 800 - 400 - fixed.height()));
        QCOMPARE(moved.size(), fixed.size());
    }

    // The autostart folder is a plain file, so "Open at login" cannot be written: the switch goes
    // back, the file stays as it was, and "Start Using It" still finishes onboarding.
    void startUsingItCompletesWhenLoginCannotBeWritten()
    {
        FirstRun run;
        QFile blocker(run.config.filePath(u"autostart"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder\n");
        blocker.close();

        OnboardingView *view = run.open();
        QVERIFY(view);
        XPointer::click(*view->primaryButton());
        QTRY_COMPARE(view->step(), 1);
        XPointer::click(*view->primaryButton());
        QTRY_COMPARE(view->step(), 2);
        // This desktop has no status area: Settings is reached from the dock's menu.
        QCOMPARE(view->subtitle()->text(),
                 u"Two choices worth making now. Everything else is in Settings, from the dock's right-click "
                 u"menu."_s);
        SettingsSwitch *login = nullptr;
        for (SettingsSwitch *candidate : view->findChildren<SettingsSwitch *>()) {
            if (candidate->accessibleName() == u"Open at login"_s) {
                login = candidate;
            }
        }
        QVERIFY(login);
        XPointer::click(*login);
        QTRY_VERIFY(run.store->error().has_value());
        QVERIFY(run.store->error()->contains(u"launch at login"_s));
        QVERIFY(!login->isChecked());
        QVERIFY(!run.store->config().launchAtLogin);

        QCOMPARE(view->primaryButton()->text(), u"Start Using It"_s);
        XPointer::click(*view->primaryButton());
        QTRY_VERIFY(run.store->config().onboardingComplete);
        QTRY_VERIFY(!run.windows->onboardingWindow()->isVisible());
        QVERIFY(QFileInfo(run.config.filePath(u"autostart"_s)).isFile());
        QCOMPARE(QFileInfo(run.config.filePath(u"autostart"_s)).size(), qint64(13));
    }
};

QTEST_MAIN(OnboardingX11Test)
#include "OnboardingX11Test.moc"
