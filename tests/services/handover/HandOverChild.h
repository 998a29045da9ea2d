#pragma once

#include "services/handover/DesktopDock.h"
#include "services/handover/NativeDockState.h"
#include "support/ProcessSignal.h"
#include "support/TestCases.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <unistd.h>

// A run of the hand-over that dies holding it: the test program started again as a child, which
// hands the desktop dock over for a layout, says so and waits to be killed.
namespace HandOverChild {

// In the child, runs it and gives its exit status; nothing in the test program itself.
inline std::optional<int> runIfAsked()
{
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5 || arguments.at(1) != QLatin1String("--hand-over")) {
        return std::nullopt;
    }
    const std::optional<DesktopDock::Kind> kind = DesktopDock::kindOf(arguments.at(2));
    const std::optional<DockLayout> layout = dockLayoutFromString(arguments.at(3));
    if (!kind || !layout) {
        return 2;
    }
    const QString folder = arguments.at(4);
    DesktopDockPreferences preferences(*kind, folder + QLatin1String("/own"));
    NativeDockState state(folder, preferences);
    try {
        state.apply(*layout);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fputs("handed over\n", stdout);
    std::fflush(stdout);
    for (;;) {
        ::pause();
    }
}

// Hands the desktop dock of `kind` over for `layout` in a child keeping its recovery files in
// `folder`, then kills it with SIGKILL, leaving the dock as the child left it.
inline void handOverAndDie(DesktopDock::Kind kind, DockLayout layout, const QString &folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                { QString::fromLatin1(TestCases::current()), QStringLiteral("--hand-over"), DesktopDock::backendName(kind), toString(layout), folder });
    QVERIFY(child.waitForStarted());
    QByteArray said;
    while (!said.contains('\n') && child.waitForReadyRead(20000)) {
        said += child.readAllStandardOutput();
    }
    QCOMPARE(said, QByteArray("handed over\n"));
    signalProcess(child.processId(), SIGKILL);
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

// Starts a desktop service on the test's private bus and waits until it owns its name.
inline void startService(QProcess &process, const QString &program, const QString &busName,
                         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {});
    QVERIFY2(process.waitForStarted(), qPrintable(program));
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(busName), 15000);
}

inline void stopService(QProcess &process, const QString &busName)
{
    process.terminate();
    process.waitForFinished(10000);
    QTRY_VERIFY_WITH_TIMEOUT(!QDBusConnection::sessionBus().interface()->isServiceRegistered(busName), 15000);
}

// What `halvorn --restore-dock` prints on a desktop named `desktop` (XDG_CURRENT_DESKTOP) with
// `folder` as its data folder, on the test's bus and without a display.
inline QByteArray restoreMode(const QString &desktop, const QString &folder)
{
    QProcess halvorn;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        environment.remove(QLatin1String(name));
    }
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    halvorn.setProcessEnvironment(environment);
    halvorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    halvorn.start(QStringLiteral(HALVORN_EXECUTABLE),
                  { QStringLiteral("--restore-dock"), QStringLiteral("--restore-dock-directory"), folder });
    if (!halvorn.waitForFinished(20000) || halvorn.exitStatus() != QProcess::NormalExit
        || halvorn.exitCode() != 0) {
        return "did not end well";
    }
    return halvorn.readAllStandardOutput();
}

} // namespace HandOverChild

// The test's run: the child's when asked for it, else the tests.
#define HANDOVER_TEST_MAIN(TestObject)                                                                       \
    static int runTestCase##TestObject(int argc, char *argv[])                                               \
    {                                                                                                        \
        QCoreApplication application(argc, argv);                                                            \
        if (const std::optional<int> status = HandOverChild::runIfAsked()) {                                 \
            return *status;                                                                                  \
        }                                                                                                    \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }                                                                                                        \
    static const TestCases::Registration testCase##TestObject(#TestObject, &runTestCase##TestObject);
