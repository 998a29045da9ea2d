#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "support/ProcessSignal.h"
#include "support/TemporaryHome.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Each trial meets the race anew; a handful catches what one lucky run would not.
constexpr int trials = 4;

} // namespace

// The real program started twice at once, and started while the running copy quits, in a
// temporary home on the test's X server and session bus. Every start ends with exactly one
// copy running and no alert (an alert would hold its copy open).
class ConcurrentStartTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;

    QString runFile(const QString &name) const
    {
        return m_home.filePath("run/com.brackenfold.Halvorn." + name);
    }

    void start(QProcess &process) const
    {
        process.setProcessEnvironment(m_environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(HALVORN_EXECUTABLE, {});
    }

    // The running copy's answer to one request line, empty when none came.
    QByteArray ask(const QByteArray &line) const
    {
        QLocalSocket socket;
        socket.connectToServer(runFile("socket"));
        if (!socket.waitForConnected(2000)) {
            return {};
        }
        socket.write(line + '\n');
        while (!socket.canReadLine() && socket.waitForReadyRead(5000)) { }
        return socket.canReadLine() ? socket.readLine().trimmed() : QByteArray();
    }
    QJsonObject identity() const { return QJsonDocument::fromJson(ask("identity")).object(); }

    bool someCopyHoldsTheLock() const
    {
        const int lock = ::open(QFile::encodeName(runFile("lock")).constData(), O_RDWR | O_CLOEXEC);
        if (lock < 0) {
            return false;
        }
        const bool held = ::flock(lock, LOCK_EX | LOCK_NB) != 0;
        ::close(lock);
        return held;
    }

    // The dock of this very copy: another one on the same display (a copy of someone else's, with
    // a runtime folder of its own) shows a window of the same name.
    static bool dockShows(const QProcess &copy)
    {
        QProcess search;
        search.start("xdotool",
                     { "search", "--all", "--onlyvisible", "--pid", QString::number(copy.processId()),
                       "--name", "^Halvorn Dock$" });
        search.waitForFinished(20000);
        return !search.readAllStandardOutput().trimmed().isEmpty();
    }

    // Ends a copy the test left running, so the next trial starts from nothing.
    static void endCopy(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning) {
            return;
        }
        signalProcess(process.processId(), SIGTERM);
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        m_environment = temporaryHomeEnvironment(m_home.path());
        QVERIFY(!m_environment.isEmpty());
        m_environment.remove("QT_QPA_PLATFORM");
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        Persistence::save(configuration, m_home.filePath("data/Halvorn/config.json"));
    }

    void twoStartsAtOnceGiveOneCopy()
    {
        for (int trial = 0; trial < trials; ++trial) {
            QProcess first;
            QProcess second;
            const auto endBoth = qScopeGuard([&] {
                endCopy(first);
                endCopy(second);
            });
            start(first);
            start(second);
            QTRY_VERIFY_WITH_TIMEOUT(
                first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning, 30000);
            QProcess &ended = first.state() == QProcess::NotRunning ? first : second;
            QProcess &running = &ended == &first ? second : first;
            QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
            QCOMPARE(ended.exitCode(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(!identity().isEmpty(), 20000);
            // Its start may not have been told to this process yet.
            QVERIFY(running.waitForStarted(20000));
            QCOMPARE(running.state(), QProcess::Running);

            QCOMPARE(ask("quit"), QByteArray("ok"));
            QVERIFY(running.waitForFinished(20000));
            QCOMPARE(running.exitCode(), 0);
            // Gone with its copy, so the next copy finds no leftover.
            QVERIFY(!QFileInfo::exists(runFile("socket")));
        }
    }

    void aStartWhileTheCopyQuitsIsNotLost()
    {
        for (int trial = 0; trial < trials; ++trial) {
            QProcess quitting;
            QProcess next;
            const auto endBoth = qScopeGuard([&] {
                endCopy(quitting);
                endCopy(next);
            });
            start(quitting);
            // A signal ends the program through its shutdown once launching is done, which the
            // dock's window shows.
            QTRY_VERIFY_WITH_TIMEOUT(dockShows(quitting), 60000);
            const QString launched = identity().value("launched").toString();
            QVERIFY(!launched.isEmpty());

            signalProcess(quitting.processId(), SIGTERM);
            start(next);
            QVERIFY(quitting.waitForFinished(20000));
            QCOMPARE(quitting.exitCode(), 0);
            // The later launch runs on its own once the first copy is gone.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    const QJsonObject now = identity();
                    return !now.isEmpty() && now.value("launched").toString() != launched;
                }(),
                30000);
            QVERIFY(next.waitForStarted(20000));
            QCOMPARE(next.state(), QProcess::Running);
            QVERIFY(someCopyHoldsTheLock());

            QCOMPARE(ask("quit"), QByteArray("ok"));
            QVERIFY(next.waitForFinished(20000));
            QCOMPARE(next.exitCode(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(ConcurrentStartTest)
#include "ConcurrentStartTest.moc"
