/*
 * Turns logind's sleep signal, as a mock sends it, into checks on a sleep monitor and on a store
 * that listens to one. The mock is a child process, started once, whose signals travel over the
 * session bus and reach a monitor through the event loop. Every test builds its own monitor but
 * shares that child, so a test that stops the process has to resume it before the next one needs
 * an answer.
 */
#include "platform/dbus/LogindSleepMonitor.h"

#include "support/ProcessSignal.h"
#include "support/TestStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

// Runs against python-dbusmock's logind on the private session bus the test was started in.
class LogindSleepMonitorTest : public QObject
{
    Q_OBJECT

    QProcess m_logind;

    // The call returns once the mock has replied, while the signal itself is delivered by the
    // event loop, so callers still have to wait for its effect. A failed check here leaves this
    // helper only: the calling test is marked failed but runs on.
    void emitPrepareForSleep(bool start)
    {
        QDBusInterface mock("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.DBus.Mock",
                            QDBusConnection::sessionBus());
        const QDBusMessage reply = mock.call("EmitSignal", "org.freedesktop.login1.Manager",
                                             "PrepareForSleep", "b", QVariantList { start });
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session");
        m_logind.start("/usr/bin/python3", { "-m", "dbusmock", "--session", "--template", "logind" });
        QVERIFY(m_logind.waitForStarted());
        // A started interpreter has not yet claimed logind's name, so the name is polled before a
        // test may count on it.
        QTRY_VERIFY_WITH_TIMEOUT(
            QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.login1"), 15000);
    }

    void cleanupTestCase()
    {
        m_logind.terminate();
        m_logind.waitForFinished();
    }

    void sleepSignalsAndWake()
    {
        LogindSleepMonitor monitor(QDBusConnection::sessionBus());
        QSignalSpy sleeping(&monitor, &SleepMonitor::willSleep);
        QSignalSpy waking(&monitor, &SleepMonitor::didWake);
        emitPrepareForSleep(true);
        QVERIFY(sleeping.wait());
        emitPrepareForSleep(false);
        QVERIFY(waking.wait());
        QCOMPARE(sleeping.count(), 1);
    }

    // A logind that stops answering (SIGSTOP) holds up neither the start nor the wake: the
    // inhibitor is asked for without waiting, and the monitor goes while the question is open.
    void aStoppedLogindHoldsNothingUp()
    {
        const pid_t logind = pid_t(m_logind.processId());
        QVERIFY(signalProcess(logind, SIGSTOP));
        // Runs on an early return as well. A child left stopped would answer no later test and
        // would not act on the SIGTERM sent in cleanupTestCase.
        const auto resume = qScopeGuard([logind] { signalProcess(logind, SIGCONT); });
        QElapsedTimer asking;
        asking.start();
        {
            LogindSleepMonitor monitor(QDBusConnection::sessionBus());
            QSignalSpy waking(&monitor, &SleepMonitor::didWake);
            // The stopped mock cannot send the signal, so the slot is called by name. Caller and
            // monitor share a thread, so the call is direct and didWake is counted before the next
            // line.
            QMetaObject::invokeMethod(&monitor, "prepareForSleep", Q_ARG(bool, false));
            QCOMPARE(waking.count(), 1);
        }
        QVERIFY2(asking.elapsed() < 5000, "the monitor waited for the stopped logind");
    }

    void sleepSavesTheConfigurationAtOnce()
    {
        LogindSleepMonitor monitor(QDBusConnection::sessionBus());
        TestStore t;
        t.environment.sleep = &monitor;
        AppStore &store = t.create();
        store.start();
        DockConfiguration c = store.config();
        c.todos.append(TodoItem { QUuid::createUuid(), "before sleep", false });
        store.setConfig(c);
        // With no file yet, the one found after the signal can be put down to the sleep and not to
        // setConfig.
        QVERIFY(!QFile::exists(t.configPath()));
        emitPrepareForSleep(true);
        QTRY_VERIFY(QFile::exists(t.configPath()));
        QVERIFY(DockConfiguration::fromJson([&] {
                    QFile f(t.configPath());
                    f.open(QIODevice::ReadOnly);
                    return f.readAll();
                }())
                    .todos.size()
                == 1);
    }
};

QTEST_GUILESS_MAIN(LogindSleepMonitorTest)
#include "LogindSleepMonitorTest.moc"
