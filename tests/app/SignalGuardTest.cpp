#include "app/SignalGuard.h"

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <csignal>
#include <memory>

// The exit guards in this very process: a signal the guards let through would end the test.
class SignalGuardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportsEachSignalOnTheMainThread_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void reportsEachSignalOnTheMainThread()
    {
        QFETCH(int, signal);
        std::atomic<bool> quitting = false;
        SignalGuard guard(&quitting);
        QSignalSpy received(&guard, &SignalGuard::received);
        QVERIFY(received.isValid());
        QCOMPARE(::raise(signal), 0);
        // Raised by the handler itself: no event loop has run since.
        QVERIFY(quitting);
        QVERIFY(received.wait(5000));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toInt(), signal);
    }

    void signalsDuringShutdownAreAbsorbed()
    {
        std::atomic<bool> quitting = false;
        auto guard = std::make_unique<SignalGuard>(&quitting);
        QSignalSpy received(guard.get(), &SignalGuard::received);
        // The first signal starts the shutdown; a second one comes while it runs.
        QCOMPARE(::raise(SIGTERM), 0);
        QVERIFY(received.wait(5000));
        QCOMPARE(::raise(SIGTERM), 0);
        // The guard goes with the delegate, and the process is still taking itself down. Its flag
        // may go too: the handler no longer touches it.
        guard.reset();
        quitting = false;
        for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
            QCOMPARE(::raise(signal), 0);
        }
        QTest::qWait(50);
        QVERIFY(!quitting);

        // A guard made later reports again, and nothing left over from the first one.
        SignalGuard next(&quitting);
        QSignalSpy nextReceived(&next, &SignalGuard::received);
        QCOMPARE(::raise(SIGHUP), 0);
        QVERIFY(nextReceived.wait(5000));
        QCOMPARE(nextReceived.count(), 1);
        QCOMPARE(nextReceived.first().first().toInt(), SIGHUP);
    }
};

QTEST_GUILESS_MAIN(SignalGuardTest)
#include "SignalGuardTest.moc"
