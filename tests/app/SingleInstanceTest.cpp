/*
 * Checks how copies of the program started by one user find each other and agree on which one goes
 * on. A copy calls resolve, which returns true when it may run and false when its launch was
 * handed over or refused. The running copy holds a lock file and answers one-line requests on a
 * local socket next to it, and passes them to the main thread as signals. The tests run several
 * copies inside this one process, so a waiting resolve and the copy it waits for share an event
 * loop. Raw sockets, a forked child and locks taken by hand play the clients and holders that do
 * not behave.
 */
#include "app/SingleInstance.h"

#include "app/InstanceServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Decision = SingleInstance::Decision;
using Identity = SingleInstance::CopyIdentity;
using Executable = SingleInstance::ExecutableIdentity;
using Running = SingleInstance::RunningCopy;

// An alert the program showed. The test class keeps a list of them, so it lives outside the
// anonymous namespace.
struct AlertRecord
{
    QString message;
    QString informativeText;
};

namespace {

// Both the socket and the lock file are named after this identifier, so copies meet only if they
// pass the same one.
const QString bundle = "org.example.Halvorn";

// Writes a new file in the executable's place, as a rebuild or an update does.
void rebuild(const QString &path, const QByteArray &content)
{
    // QSaveFile writes a temporary file and renames it over the path on commit. The path then
    // leads to a new file instead of the old one with other content, which is the change the
    // staleness checks look for.
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    QVERIFY(file.commit());
}

// Sends one line over a fresh connection and waits for the answer line.
QByteArray ask(const QString &socketPath, const QByteArray &line)
{
    // Returns the answer without its line break. The two failure texts are no valid answers, so a
    // comparison that fails shows whether the connection or the answer was missing.
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(5000)) {
        return "<no connection>";
    }
    socket.write(line + '\n');
    QSignalSpy answered(&socket, &QLocalSocket::readyRead);
    // Data may arrive in pieces, so this waits until a whole line is there, the server hangs up,
    // or 5 seconds pass without anything new. Waiting runs this thread's event loop, so timers set
    // by a test can fire during the call.
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && answered.wait(5000)) { }
    return socket.canReadLine() ? socket.readLine().trimmed() : QByteArray("<no answer>");
}

QString buildAnsweringAt(const QString &socketPath)
{
    // A failure text from ask is not JSON and gives an empty string, which equals none of the
    // build names used here.
    return QJsonDocument::fromJson(ask(socketPath, "identity")).object().value("build").toString();
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private:
    // One temporary directory serves the whole class. Each test gets its own set of numbered paths
    // in it, so files left by one test are not seen by the next.
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_spareParent;
    QString m_state;
    QString m_executable;
    QList<AlertRecord> m_alerts;
    int m_count = 0;

    // Leaving out the folder means the private folder of this test, while passing an empty QString
    // means that there is no runtime folder at all. Alerts of every copy go to the same list, so a
    // test can check that none of them showed one.
    std::unique_ptr<SingleInstance> makeCopy(const QString &build, const std::optional<QString> &folder = {})
    {
        return std::make_unique<SingleInstance>(folder.value_or(m_folder), m_spareParent, m_state, build,
                                                [this](const QString &message, const QString &text) {
                                                    m_alerts.append({ message, text });
                                                });
    }
    QString socketPath() const { return m_folder + '/' + bundle + ".socket"; }
    // The first choice when the runtime folder is not used. If this name is taken, a folder with a
    // further suffix after the user id stands in for it.
    QString spareFolder() const { return m_spareParent + "/halvorn-" + QString::number(::geteuid()); }
    QString lockPath() const { return m_folder + '/' + bundle + ".lock"; }

    static void setMode(const QString &path, mode_t mode)
    {
        // A failing check leaves only this helper. The test is marked as failed, but its remaining
        // steps still run.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    static mode_t modeOf(const QString &path)
    {
        struct stat info
        { };
        // lstat describes a link itself and not its target, so a link put in a folder's place is
        // seen as such. The mask drops the file type bits, and 0 stands for a path that cannot be
        // read.
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row, so the counter
    // gives each row new paths.
    void init()
    {
        // Short names: a socket's path has little room.
        m_folder = m_dir.filePath(QString::number(++m_count));
        QVERIFY(QDir().mkpath(m_folder));
        // The folder must be closed to others, or the copies would turn to the spare folder and
        // the paths built by socketPath and lockPath would lead nowhere.
        QVERIFY(QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The executable, the spare parent and the state lie beside the folder and not in it, so a
        // test can demand that the folder stays empty.
        m_executable = m_folder + "-halvorn";
        rebuild(m_executable, "first build");
        m_spareParent = m_folder + "-spare";
        QVERIFY(QDir().mkpath(m_spareParent));
        m_state = m_folder + "-state";
        m_alerts.clear();
    }

    void decide_data()
    {
        QTest::addColumn<std::optional<Running>>("running");
        QTest::addColumn<Identity>("self");
        QTest::addColumn<bool>("benchmarking");
        QTest::addColumn<Decision>("decision");

        // The first two numbers tell files apart and the third is the time the file was written.
        // In a running copy, the number after the identity is its launch time and the flag says
        // whether its file was replaced since. The rows differ from these values in just the part
        // they are about.
        const Executable file { 1, 100, 5000 };
        const Identity self { "1.0+abc", file };
        const Running same { self, 6000, false };

        QTest::newRow("benchmark beside the same build")
            << std::optional(same) << self << true << Decision::proceed;
        QTest::newRow("benchmark alone") << std::optional<Running>() << self << true << Decision::proceed;
        QTest::newRow("no running copy") << std::optional<Running>() << self << false << Decision::proceed;
        QTest::newRow("same build") << std::optional(same) << self << false << Decision::activateRunning;
        // Written at 5000, launched at 4000: the times alone would call for a replacement, but
        // build and file are both the same, so the running copy is kept.
        QTest::newRow("same build, file written after its launch")
            << std::optional(Running { self, 4000, false }) << self << false << Decision::activateRunning;
        // The build id is equal, yet the flag is set. A build id can stay the same across two
        // builds, so the replaced file decides.
        QTest::newRow("same build id, its file replaced since")
            << std::optional(Running { { "1.0+abc", { 1, 99, 3000 } }, 6000, true }) << self << false
            << Decision::replaceRunning;
        // This file was written at 5000, before the launch at 6000, so comparing times would keep
        // the old copy. The flag has to win over the times.
        QTest::newRow("older build whose file was replaced, new file dated before its launch")
            << std::optional(Running { { "1.0+old", { 1, 99, 3000 } }, 6000, true }) << self << false
            << Decision::replaceRunning;
        // 5000 is later than 4000, so this file is newer than the running copy and takes over,
        // although the two live in different places.
        QTest::newRow("other build elsewhere, this file written after its launch")
            << std::optional(Running { { "0.9", { 2, 7, 1000 } }, 4000, false }) << self << false
            << Decision::replaceRunning;
        // Equal times, 5000 and 5000, do not count as later. Only a file written strictly after
        // the launch replaces a copy from elsewhere.
        QTest::newRow("other build elsewhere, this file written at its launch")
            << std::optional(Running { { "0.9", { 2, 7, 1000 } }, 5000, false }) << self << false
            << Decision::activateRunning;
        // The running copy was launched at 8000, after this file was written at 5000, so starting
        // the older build must not push the newer one out.
        QTest::newRow("newer build elsewhere")
            << std::optional(Running { { "1.1", { 2, 7, 7000 } }, 8000, false }) << self << false
            << Decision::activateRunning;
        QTest::newRow("same build id, another file, written before its launch")
            << std::optional(Running { { "1.0+abc", { 1, 101, 5000 } }, 6000, false }) << self << false
            << Decision::activateRunning;
    }
    void decide()
    {
        QFETCH(std::optional<Running>, running);
        QFETCH(Identity, self);
        QFETCH(bool, benchmarking);
        QFETCH(Decision, decision);
        // The decision depends on nothing but its arguments, so the rows need no folder, lock or
        // socket.
        QCOMPARE(SingleInstance::decide(running, self, benchmarking), decision);
    }

    void answersRequestsOfThisUser()
    {
        // The first copy to resolve takes the lock and the socket. It has to stay alive for the
        // rest of the test, because both are given up with it.
        const auto first = makeCopy("A");
        QVERIFY(first->resolve(bundle, m_executable, false));
        QSignalSpy activated(first.get(), &SingleInstance::activateRequested);
        QSignalSpy quitting(first.get(), &SingleInstance::quitRequested);

        const QJsonObject identity = QJsonDocument::fromJson(ask(socketPath(), "identity")).object();
        struct stat info
        { };
        QCOMPARE(::stat(QFile::encodeName(m_executable).constData(), &info), 0);
        QCOMPARE(identity.value("build").toString(), QString("A"));
        // The inode travels as a string, since a JSON number read as a double cannot hold every
        // 64-bit value exactly.
        QCOMPARE(identity.value("inode").toString(), QString::number(info.st_ino));
        // The default is true, so a missing field fails the check instead of passing as false.
        QCOMPARE(identity.value("replaced").toBool(true), false);

        // Two clients at once, each answered on its own connection.
        QLocalSocket activating;
        QLocalSocket quitter;
        activating.connectToServer(socketPath());
        quitter.connectToServer(socketPath());
        QVERIFY(activating.waitForConnected(5000) && quitter.waitForConnected(5000));
        activating.write("activate\n");
        quitter.write("quit\n");
        // Polling runs the event loop, which lets both client sockets send and receive side by
        // side. Waiting on one of them alone would not show that the other is served too.
        QTRY_VERIFY(activating.canReadLine() && quitter.canReadLine());
        QCOMPARE(activating.readLine(), QByteArray("ok\n"));
        QCOMPARE(quitter.readLine(), QByteArray("ok\n"));
        // Answered on the server's thread, the requests reach this one through its event loop.
        QTRY_COMPARE(activated.count(), 1);
        QTRY_COMPARE(quitting.count(), 1);

        QLocalSocket stranger;
        stranger.connectToServer(socketPath());
        QVERIFY(stranger.waitForConnected(5000));
        stranger.write("hello\n");
        // An unknown line gets the connection closed, and the counters below must still stand at
        // one each.
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(quitting.count(), 1);
    }

    void answersOnlyPeersOfTheSameUser_data()
    {
        QTest::addColumn<bool>("asOtherUser");
        QTest::newRow("other user") << true;
        QTest::newRow("same user") << false;
    }
    void answersOnlyPeersOfTheSameUser()
    {
        QFETCH(bool, asOtherUser);
        // Only root can switch to another user in the child and make the refused case real.
        if (::geteuid() != 0) {
            QSKIP("connecting as another user needs root");
        }
        const auto first = makeCopy("A");
        QVERIFY(first->resolve(bundle, m_executable, false));
        QSignalSpy quitting(first.get(), &SingleInstance::quitRequested);
        // Let the other user reach the socket, so that only the peer check stands in the way.
        QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0711) == 0);
        // Connecting takes search permission on each folder of the path and write permission on
        // the socket itself, so all three modes have to be widened.
        QVERIFY(::chmod(QFile::encodeName(m_folder).constData(), 0711) == 0);
        QVERIFY(::chmod(QFile::encodeName(socketPath()).constData(), 0777) == 0);

        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath());
        // Strictly smaller, so that one zero byte of the cleared structure is left to end the
        // path. The address is filled in before the fork because the child may not allocate
        // memory.
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Only async-signal-safe calls from here on. Exit 0: refused, 1: answered.
            ::alarm(20);
            // The group goes first: once the user id is given up, the process no longer has the
            // right to change its group.
            if (asOtherUser && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                ::_exit(3);
            }
            // The codes 2 for a failed connection and 3 for a failed change of user match neither
            // expected result, so a broken setup cannot pass as a refusal.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
                ::_exit(2);
            }
            // Closed before the request went out: refused.
            if (::send(fd, "quit\n", 5, MSG_NOSIGNAL) != 5) {
                ::_exit(0);
            }
            char buffer[16];
            ::_exit(::read(fd, buffer, sizeof(buffer)) > 0 ? 1 : 0);
        }
        int status = 0;
        // The wait does not block, because the requests the copy passes on need this thread's
        // event loop. The alarm in the child limits the loop: a child that hangs is ended by the
        // signal, and the exit check below then fails.
        while (::waitpid(child, &status, WNOHANG) == 0) {
            QTest::qWait(10);
        }
        // Put back before the first check on the child, as a failing one returns from the test and
        // the directory is shared by all later tests.
        QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0700) == 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), asOtherUser ? 0 : 1);
        // A request reaches the main thread a moment after its answer went out, with any others
        // that came meanwhile.
        if (asOtherUser) {
            // That nothing arrives cannot be polled for, so a request that slipped through gets
            // 300 ms to show itself.
            QTest::qWait(300);
            QCOMPARE(quitting.count(), 0);
        } else {
            QTRY_COMPARE(quitting.count(), 1);
        }
    }

    void aSecondCopyOfTheSameBuildBringsTheFirstForward()
    {
        const auto first = makeCopy("A");
        QVERIFY(first->resolve(bundle, m_executable, false));
        QSignalSpy activated(first.get(), &SingleInstance::activateRequested);
        QSignalSpy quitting(first.get(), &SingleInstance::quitRequested);

        const auto second = makeCopy("A");
        // False tells this copy to end. Its launch has become an activation of the first copy,
        // without any alert to the user.
        QVERIFY(!second->resolve(bundle, m_executable, false));
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(quitting.count(), 0);
        QVERIFY(m_alerts.isEmpty());
        QCOMPARE(buildAnsweringAt(socketPath()), QString("A"));
    }

    void aSecondCopyHandsItsSpaceFilesToTheFirst()
    {
        const auto first = makeCopy("A");
        QVERIFY(first->resolve(bundle, m_executable, false));
        QSignalSpy activated(first.get(), &SingleInstance::activateRequested);
        QSignalSpy opened(first.get(), &SingleInstance::openRequested);

        // Any name fits, also one with a line break in it; the last one handed is opened last (an
        // earlier one only when the first copy took it before the last arrived).
        const QStringList files { "/home/me/Work Dock.halvornspace", "/tmp/odd\nname ü.halvornspace" };
        const auto second = makeCopy("A");
        // With files to open, the launch is handed over as open requests in place of an
        // activation, which is why the activation count has to stay at zero.
        QVERIFY(!second->resolve(bundle, m_executable, false, files));
        QTRY_VERIFY(!opened.isEmpty() && opened.last().at(0).toString() == files.at(1));
        QVERIFY(opened.count() <= 2);
        // Two requests may merge into one before the first copy takes them. With a count of 1 the
        // only signal carries files.at(1), and with a count of 2 the first signal carries
        // files.at(0).
        QCOMPARE(opened.first().at(0).toString(), files.at(opened.count() - 1 == 0 ? 1 : 0));
        QCOMPARE(activated.count(), 0);
    }

    void aNewBuildReplacesAnOlderCopy_data()
    {
        QTest::addColumn<bool>("olderQuits");
        QTest::newRow("older copy quits") << true;
        QTest::newRow("older copy stays") << false;
    }
    void aNewBuildReplacesAnOlderCopy()
    {
        QFETCH(bool, olderQuits);
        auto first = makeCopy("A");
        QVERIFY(first->resolve(bundle, m_executable, false));
        QSignalSpy quitting(first.get(), &SingleInstance::quitRequested);
        // The copy is deleted from a zero timer and not in the handler itself, because it is the
        // sender of the signal being delivered. The timer fires while the second copy waits in
        // resolve, which keeps the event loop running.
        if (olderQuits) {
            // Both go with the copy, so that neither reaches it once the test has returned.
            connect(first.get(), &SingleInstance::quitRequested, first.get(),
                    [&first] { QTimer::singleShot(0, first.get(), [&first] { first.reset(); }); });
        }
        // The first copy resolved with the earlier file, so replacing the file now is what makes
        // it stale and lets the second one ask it to quit.
        rebuild(m_executable, "second build");
        QVERIFY(first->isStale());

        const auto second = makeCopy("B");
        QCOMPARE(second->resolve(bundle, m_executable, false), olderQuits);
        // One request is enough in both rows: a copy that stays is not asked again and again while
        // the new one waits.
        QCOMPARE(quitting.count(), 1);
        if (olderQuits) {
            QVERIFY(m_alerts.isEmpty());
            QCOMPARE(buildAnsweringAt(socketPath()), QString("B"));
        } else {
            QCOMPARE(m_alerts.size(), 1);
            QCOMPARE(m_alerts.first().message, QString("Halvorn is already running"));
            QCOMPARE(
                m_alerts.first().informativeText,
                QString("A copy of Halvorn from before this one was built is still running and did not quit. "
                        "Quit it from its tray icon, then open this one again."));
            // The older copy keeps its socket when it does not quit, and the new one gives up
            // instead of running beside it.
            QCOMPARE(buildAnsweringAt(socketPath()), QString("A"));
        }
    }

    void aBenchmarkRunsBesideTheRunningCopy()
    {
        const auto first = makeCopy("A");
        QVERIFY(first->resolve(bundle, m_executable, false));
        QSignalSpy activated(first.get(), &SingleInstance::activateRequested);
        QSignalSpy quitting(first.get(), &SingleInstance::quitRequested);
        // With the file replaced, an ordinary start of build B would ask the first copy to quit.
        // That makes the missing requests below the work of the benchmark flag alone.
        rebuild(m_executable, "second build");

        const auto benchmark = makeCopy("B");
        QVERIFY(benchmark->resolve(bundle, m_executable, true));
        QCOMPARE(activated.count(), 0);
        QCOMPARE(quitting.count(), 0);
        QCOMPARE(buildAnsweringAt(socketPath()), QString("A"));
    }

    void skipsTheCheckWithoutWhatItNeeds_data()
    {
        QTest::addColumn<std::optional<QString>>("bundleIdentifier");
        QTest::addColumn<QString>("executable");
        QTest::newRow("no bundle identifier") << std::optional<QString>() << "halvorn";
        QTest::newRow("no executable") << std::optional(bundle) << QString();
        QTest::newRow("executable missing") << std::optional(bundle) << "missing";
    }
    void skipsTheCheckWithoutWhatItNeeds()
    {
        QFETCH(std::optional<QString>, bundleIdentifier);
        QFETCH(QString, executable);
        // "halvorn" is only a marker for this test's own executable, whose path is not yet known
        // when the table is built. An empty string turns into no path at all.
        const std::optional<QString> path = executable.isEmpty()
            ? std::nullopt
            : std::optional(executable == "halvorn" ? m_executable : executable);
        // Two copies both go on when the check cannot run.
        const auto first = makeCopy("A");
        const auto second = makeCopy("A");
        QVERIFY(first->resolve(bundleIdentifier, path, false));
        QVERIFY(second->resolve(bundleIdentifier, path, false));
        // Neither a lock nor a socket may be left when the check is skipped. QDir::System is
        // needed here, since sockets are not listed without it.
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
    }

    void aPrivateFolderStandsInForAnUnsafeRuntimeFolder_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("not set") << "";
        QTest::newRow("missing") << "missing";
        QTest::newRow("open to others") << "open";
        QTest::newRow("a link to a private folder") << "link";
        QTest::newRow("too deep for a socket's path") << "deep";
        if (::geteuid() == 0) {
            QTest::newRow("another user's") << "foreign";
        }
        // A spare folder of this user's left open is taken back.
        QTest::newRow("open to others, spare folder open too") << "open, spare open";
    }
    void aPrivateFolderStandsInForAnUnsafeRuntimeFolder()
    {
        QFETCH(QString, runtime);
        // The empty row yields a null folder, and every other row a path below the private folder.
        // The "missing" row needs no branch, as its folder is simply never created.
        QString folder = runtime.isEmpty() ? QString() : m_folder + '/' + runtime;
        if (runtime == "open" || runtime == "open, spare open") {
            QVERIFY(QDir().mkpath(folder));
            setMode(folder, 0755);
        } else if (runtime == "link") {
            // The target is private and belongs to this user, so the link itself is the only
            // reason to turn the folder down.
            QVERIFY(QFile::link(m_folder, folder));
        } else if (runtime == "deep") {
            // A name of 110 characters is by itself longer than the 108 bytes Linux has for a
            // socket's path. The mode is right, so only the length can rule the folder out.
            folder = m_folder + '/' + QString(110, 'd');
            QVERIFY(QDir().mkpath(folder));
            setMode(folder, 0700);
        } else if (runtime == "foreign") {
            QVERIFY(QDir().mkpath(folder));
            setMode(folder, 0700);
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }
        if (runtime == "open, spare open") {
            QVERIFY(QDir().mkpath(spareFolder()));
            // Created in advance and open to everyone, so that the mode check further down shows
            // it being narrowed to 0700 and not merely created that way.
            setMode(spareFolder(), 0777);
        }

        const auto first = makeCopy("A", folder);
        QVERIFY(first->resolve(bundle, m_executable, false));
        QSignalSpy activated(first.get(), &SingleInstance::activateRequested);
        // The second copy has to reach the same spare folder on its own. Should the two choose
        // differently, both would go on and neither would learn of the other.
        const auto second = makeCopy("A", folder);
        QVERIFY(!second->resolve(bundle, m_executable, false));
        QTRY_COMPARE(activated.count(), 1);
        QVERIFY(m_alerts.isEmpty());

        QVERIFY(QFileInfo(spareFolder()).isDir());
        QCOMPARE(modeOf(spareFolder()), mode_t(0700));
        QVERIFY(QFileInfo(spareFolder() + '/' + bundle + ".socket").exists());
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            // Only names with the identifier count, because the folder may rightly hold other
            // entries: the link, for one, leads to the folder that contains it.
            QCOMPARE(
                QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).filter(bundle),
                QStringList());
        }
    }

    void aTakenSpareNameLeadsToAnotherPrivateFolder_data()
    {
        QTest::addColumn<QString>("squatter");
        QTest::newRow("a link to a private folder") << "link";
        QTest::newRow("a file") << "file";
        if (::geteuid() == 0) {
            QTest::newRow("another user's folder") << "foreign";
            QTest::newRow("another user's folder open to all") << "foreign, open";
        }
    }
    void aTakenSpareNameLeadsToAnotherPrivateFolder()
    {
        QFETCH(QString, squatter);
        // What someone put where the spare folder goes is never followed, used or changed.
        const QString target = m_folder + "-target";
        // The target is private and would pass every other check, so a copy that followed the link
        // would put its socket here and be noticed.
        QVERIFY(QDir().mkpath(target));
        setMode(target, 0700);
        if (squatter == "link") {
            QVERIFY(QFile::link(target, spareFolder()));
        } else if (squatter == "file") {
            rebuild(spareFolder(), "not a folder");
        } else {
            QVERIFY(QDir().mkpath(spareFolder()));
            setMode(spareFolder(), squatter == "foreign" ? 0700 : 0777);
            QCOMPARE(::chown(QFile::encodeName(spareFolder()).constData(), 65534, 65534), 0);
        }
        // Taken after the setup and compared at the end, to show that the mode of the entry in the
        // way was left alone.
        const mode_t squattedMode = modeOf(spareFolder());

        // No runtime folder: the spare folder is the only place left.
        const auto first = makeCopy("A", QString());
        QVERIFY(first->resolve(bundle, m_executable, false));
        QSignalSpy activated(first.get(), &SingleInstance::activateRequested);
        const auto second = makeCopy("A", QString());
        QVERIFY(!second->resolve(bundle, m_executable, false));
        QTRY_COMPARE(activated.count(), 1);
        QVERIFY(m_alerts.isEmpty());

        const QStringList others = QDir(m_spareParent)
                                       .entryList({ "halvorn-" + QString::number(::geteuid()) + "-*" },
                                                  QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        // Exactly one: the second copy found the folder of the first instead of making another for
        // itself.
        QCOMPARE(others.size(), 1);
        const QString other = m_spareParent + '/' + others.first();
        QCOMPARE(modeOf(other), mode_t(0700));
        QVERIFY(QFileInfo(other + '/' + bundle + ".socket").exists());
        QCOMPARE(buildAnsweringAt(other + '/' + bundle + ".socket"), QString("A"));
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
        QCOMPARE(modeOf(spareFolder()), squattedMode);
    }

    void copiesFindTheOtherFolderAgain_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("still there") << "";
        QTest::newRow("cleared away with the temporary files") << "removed";
        QTest::newRow("its name taken since") << "taken";
    }
    void copiesFindTheOtherFolderAgain()
    {
        QFETCH(QString, meanwhile);
        // The link occupies the usual spare name, which forces the copies to another folder from
        // the start.
        QVERIFY(QFile::link(m_folder, spareFolder()));
        QString chosen;
        {
            // The earlier copy ends with this block, before its folder is tampered with. What the
            // later copies know of the choice must therefore outlive the copy that made it.
            const auto earlier = makeCopy("A", QString());
            QVERIFY(earlier->resolve(bundle, m_executable, false));
            // Links are left out, so an entry that merely has a matching name is not mistaken for
            // a folder the copy made.
            const QStringList made
                = QDir(m_spareParent).entryList({ "halvorn-*-*" }, QDir::Dirs | QDir::NoSymLinks);
            QCOMPARE(made.size(), 1);
            chosen = m_spareParent + '/' + made.first();
        }
        if (meanwhile == "removed") {
            QVERIFY(QDir(chosen).removeRecursively());
        } else if (meanwhile == "taken") {
            QVERIFY(QDir(chosen).removeRecursively());
            QVERIFY(QFile::link(m_folder, chosen));
        }

        const auto first = makeCopy("A", QString());
        QVERIFY(first->resolve(bundle, m_executable, false));
        QSignalSpy activated(first.get(), &SingleInstance::activateRequested);
        const auto second = makeCopy("A", QString());
        QVERIFY(!second->resolve(bundle, m_executable, false));
        QTRY_COMPARE(activated.count(), 1);

        const QStringList folders
            = QDir(m_spareParent).entryList({ "halvorn-*-*" }, QDir::Dirs | QDir::NoSymLinks);
        // In the "taken" row the link still bears the old name but is not listed, which leaves the
        // newly made folder as the only one.
        QCOMPARE(folders.size(), 1);
        const QString now = m_spareParent + '/' + folders.first();
        // A folder that was cleared away is made again under the same name. Only a name that
        // something else has taken leads to a new one.
        QCOMPARE(now == chosen, meanwhile != "taken");
        QCOMPARE(modeOf(now), mode_t(0700));
        QCOMPARE(buildAnsweringAt(now + '/' + bundle + ".socket"), QString("A"));
    }

    void theLockHolderDecidesEvenWhenItDoesNotAnswer_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("holder without a socket") << "silent";
        QTest::newRow("holder that never answers") << "mute";
        QTest::newRow("holder that ends while this copy waits") << "ending";
    }
    void theLockHolderDecidesEvenWhenItDoesNotAnswer()
    {
        QFETCH(QString, holder);
        // Another process's lock: a lock taken through a file of its own conflicts in this one too.
        int lock = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(lock >= 0);
        QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
        // Closing the descriptor gives up the lock. The value is exchanged for -1 because both the
        // timer and the scope guard may call this, and a second close could hit a descriptor
        // opened since.
        const auto release = [&lock] {
            if (lock >= 0) {
                ::close(std::exchange(lock, -1));
            }
        };
        const auto releaseAtEnd = qScopeGuard(release);
        QLocalServer mute;
        if (holder == "mute") {
            // Clients can connect here, but nothing ever reads their request. This tells a silent
            // holder apart from one without a socket.
            QVERIFY(mute.listen(socketPath()));
        } else if (holder == "ending") {
            // Fires while resolve is waiting, so the lock becomes free halfway through and the
            // copy can still take it.
            QTimer::singleShot(1000, this, release);
        }

        const auto copy = makeCopy("A");
        const bool goesOn = copy->resolve(bundle, m_executable, false);
        if (holder == "ending") {
            QVERIFY(goesOn);
            QVERIFY(m_alerts.isEmpty());
            QCOMPARE(buildAnsweringAt(socketPath()), QString("A"));
            return;
        }
        QVERIFY(!goesOn);
        // One alert in all, and the launch is given up. The lock alone shows that a copy is
        // running, so a missing answer is no reason to start a second one.
        QCOMPARE(m_alerts.size(), 1);
        QCOMPARE(m_alerts.first().message, QString("Halvorn is already running"));
        QCOMPARE(m_alerts.first().informativeText,
                 QString("Another copy of Halvorn is running and did not answer. "
                         "Quit it from its tray icon, then open this one again."));
        // It does not answer in the holder's place either.
        if (holder == "silent") {
            // Checked only for the holder without a socket, because the mute one has a socket of
            // its own at this path.
            QVERIFY(!QFileInfo::exists(socketPath()));
        }
    }

    // Two copies started at once: the one that lost the lock asks again while the holder is
    // still starting (lock taken, nobody answering yet) and hands its launch over once it can.
    void aHolderStillStartingTakesTheLaunch()
    {
        int lock = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(lock >= 0);
        QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
        const auto releaseAtEnd = qScopeGuard([&lock] {
            if (lock >= 0) {
                ::close(lock);
            }
        });
        // Declared before the timer is set, since the callback fills them in during the second
        // copy's resolve and they must outlast it. The spy comes after the copy it watches and is
        // therefore destroyed first.
        std::unique_ptr<SingleInstance> first;
        std::unique_ptr<QSignalSpy> activated;
        // The holder gets to answering only after the second copy has asked in vain. Both
        // steps run at once as far as the second copy can tell: it runs this very callback.
        QTimer::singleShot(300, this, [&] {
            ::close(std::exchange(lock, -1));
            // The lock was given up just before, as this resolve would otherwise run into it and
            // not become the holder.
            first = makeCopy("A");
            QVERIFY(first->resolve(bundle, m_executable, false));
            activated = std::make_unique<QSignalSpy>(first.get(), &SingleInstance::activateRequested);
        });

        const auto second = makeCopy("A");
        QVERIFY(!second->resolve(bundle, m_executable, false));
        QVERIFY(m_alerts.isEmpty());
        // Shows that the callback ran before resolve returned, and guards the use of the spy that
        // was created with it.
        QVERIFY(first);
        QTRY_COMPARE(activated->count(), 1);
    }

    // A launch during the holder's shutdown is not handed to it: it waits for the lock and
    // starts once the holder has ended.
    void aQuittingHolderIsWaitedFor()
    {
        auto first = makeCopy("A");
        QVERIFY(first->resolve(bundle, m_executable, false));
        QSignalSpy activated(first.get(), &SingleInstance::activateRequested);
        QSignalSpy opened(first.get(), &SingleInstance::openRequested);
        // From here on the copy still answers and still holds the lock, but takes no more
        // launches.
        first->setEnding();
        QCOMPARE(QJsonDocument::fromJson(ask(socketPath(), "identity")).object().value("ending").toBool(),
                 true);
        // A launch that asked before it learned so is turned away too.
        QCOMPARE(ask(socketPath(), "activate"), QByteArray("ending"));
        QCOMPARE(ask(socketPath(), "open " + QByteArray("/tmp/a.halvornspace").toBase64()),
                 QByteArray("ending"));
        // The holder ends while the second copy waits. Without this, the lock would stay taken and
        // resolve could not return true.
        QTimer::singleShot(500, this, [&first] { first.reset(); });

        const auto second = makeCopy("A");
        QVERIFY(second->resolve(bundle, m_executable, false));
        QVERIFY(m_alerts.isEmpty());
        // The holder is gone by the time the second copy goes on, so the two never ran side by
        // side. The spies outlive it and show that nothing was handed over.
        QVERIFY(!first);
        QCOMPARE(activated.count(), 0);
        QCOMPARE(opened.count(), 0);
        QCOMPARE(QJsonDocument::fromJson(ask(socketPath(), "identity")).object().value("ending").toBool(true),
                 false);
    }

    // A launch right after the holder was asked to quit, before its main thread has heard of it
    // (this test runs no event loop in between), is turned away too: handed over, it would be lost
    // with the copy.
    void aHolderAskedToQuitTurnsLaunchesAwayAtOnce()
    {
        auto first = makeCopy("A");
        QVERIFY(first->resolve(bundle, m_executable, false));
        // Nothing calls setEnding in this test. The request to quit is enough by itself to make
        // the later answers say "ending".
        QCOMPARE(ask(socketPath(), "quit"), QByteArray("ok"));
        QCOMPARE(QJsonDocument::fromJson(ask(socketPath(), "identity")).object().value("ending").toBool(),
                 true);
        QCOMPARE(ask(socketPath(), "activate"), QByteArray("ending"));
        QCOMPARE(ask(socketPath(), "open " + QByteArray("/tmp/a.halvornspace").toBase64()),
                 QByteArray("ending"));
    }

    void theSocketGoesWithTheCopy()
    {
        auto copy = makeCopy("A");
        QVERIFY(copy->resolve(bundle, m_executable, false));
        QVERIFY(QFileInfo::exists(socketPath()));
        copy.reset();
        QVERIFY(!QFileInfo::exists(socketPath()));
        // The lock file stays behind. If it were removed, a copy that still had the old file open
        // and one that created a new file could each hold a lock.
        QVERIFY(QFileInfo::exists(lockPath()));
    }

    void idleClientsCannotMakeItHoldDescriptors()
    {
        const auto first = makeCopy("A");
        QVERIFY(first->resolve(bundle, m_executable, false));
        // Counts the entries for this process's open descriptors. The listing needs one itself,
        // but that is part of both counts and cancels out.
        const auto openDescriptors = [] {
            return QDir("/proc/self/fd")
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                .size();
        };
        const qsizetype before = openDescriptors();

        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath());
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        constexpr int clients = 200;
        std::vector<int> sockets;
        // Set up before the first connection, so that a check failing inside the loop still closes
        // what was opened.
        const auto closeAll = qScopeGuard([&sockets] {
            for (const int socket : sockets) {
                ::close(socket);
            }
        });
        for (int i = 0; i < clients; ++i) {
            const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            QVERIFY(socket >= 0);
            sockets.push_back(socket);
            QCOMPARE(::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        }
        const auto closedByTheCopy = [&sockets] {
            int closed = 0;
            for (const int socket : sockets) {
                char byte = 0;
                // A read of 0 bytes means that the other side closed the connection. One that is
                // still open with nothing to read gives -1 and is not counted, and the flag keeps
                // the call from blocking.
                closed += ::recv(socket, &byte, 1, MSG_DONTWAIT) == 0 ? 1 : 0;
            }
            return closed;
        };
        const int limit = InstanceServer::standardLimits.connections;
        // With 200 clients and 32 places, 168 have to be turned away. Exactly this number also
        // shows that those within the limit are not dropped.
        QTRY_COMPARE(closedByTheCopy(), clients - limit);
        // Both ends live in this process: all 200 client sockets stay open here, and the copy may
        // hold no more than one descriptor for each place on top of them.
        QVERIFY(openDescriptors() <= before + clients + limit);
    }

    // Thirty-two connections that never write take every place the copy holds; a later start
    // is still answered at once, and hands its launch over.
    void silentConnectionsDoNotKeepALaterStartOut()
    {
        const auto first = makeCopy("A");
        QVERIFY(first->resolve(bundle, m_executable, false));
        QSignalSpy activated(first.get(), &SingleInstance::activateRequested);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath());
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        std::vector<int> sockets;
        const auto closeAll = qScopeGuard([&sockets] {
            for (const int socket : sockets) {
                ::close(socket);
            }
        });
        // Exactly as many connections as there are places, so the next client finds the copy full
        // but nothing has been turned away yet.
        for (int i = 0; i < InstanceServer::standardLimits.connections; ++i) {
            const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            QVERIFY(socket >= 0);
            sockets.push_back(socket);
            QCOMPARE(::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        }
        // The copy has taken them all in.
        QTest::qWait(100);

        const auto second = makeCopy("A");
        QElapsedTimer taken;
        taken.start();
        QVERIFY(!second->resolve(bundle, m_executable, false));
        // The bound shows that the later start did not have to sit out a timeout of the silent
        // clients. The time taken is printed if it fails.
        QVERIFY2(taken.elapsed() < 2000, qPrintable(QString::number(taken.elapsed())));
        QVERIFY(m_alerts.isEmpty());
        QTRY_COMPARE(activated.count(), 1);
    }

    // Lines answered while the main thread is busy wait for it merged: 15,000 of them reach it as
    // one call, which opens only the last Space named; a request met again after its call is a
    // new one.
    void aFloodReachesTheMainThreadAsOneCall()
    {
        const auto first = makeCopy("A");
        QVERIFY(first->resolve(bundle, m_executable, false));
        QSignalSpy activated(first.get(), &SingleInstance::activateRequested);
        QSignalSpy opened(first.get(), &SingleInstance::openRequested);

        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath());
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(socket >= 0);
        const auto closeSocket = qScopeGuard([socket] { ::close(socket); });
        QCOMPARE(::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);

        // Sent and answered without this thread's event loop running, as when it is busy. The
        // server answers a connection's lines in order, and a client takes its answers as they
        // come: each batch ends with "identity", whose answer comes once every request before it
        // has been handed on.
        const auto ask = [socket](QByteArray batch) {
            batch += "identity\n";
            // A send may take only part of the batch, so it goes on from where the last one
            // stopped.
            for (qsizetype sent = 0; sent < batch.size();) {
                const ssize_t count
                    = ::send(socket, batch.constData() + sent, size_t(batch.size() - sent), MSG_NOSIGNAL);
                if (count <= 0) {
                    return QByteArray();
                }
                sent += count;
            }
            QByteArray answers;
            // The answer to "identity" is a JSON object, and no "ok" line contains a brace, so the
            // first one marks the end of the batch. Stopping after 20 seconds or on a closed
            // connection leaves the count of answers short, and the check on it fails.
            while (!answers.contains('{')) {
                pollfd readable { socket, POLLIN, 0 };
                char buffer[4096];
                const ssize_t count
                    = ::poll(&readable, 1, 20'000) == 1 ? ::recv(socket, buffer, sizeof(buffer), 0) : 0;
                if (count <= 0) {
                    break;
                }
                answers.append(buffer, qsizetype(count));
            }
            return answers;
        };
        const auto open = [](int number) -> QByteArray {
            // The path is sent as Base64, so spaces or line breaks in it cannot be taken for the
            // end of the request.
            const QByteArray path = "/home/me/Missing " + QByteArray::number(number) + ".halvornspace";
            return "open " + path.toBase64() + '\n';
        };
        constexpr int batches = 500;
        constexpr int batchLines = 30;
        qsizetype answered = 0;
        for (int batch = 0; batch < batches; ++batch) {
            QByteArray lines;
            for (int i = 0; i < batchLines; ++i) {
                lines += i % 10 == 0 ? QByteArray("activate\n") : open(batch * batchLines + i);
            }
            answered += ask(lines).count("ok\n");
        }
        // Every line got its answer although this thread's event loop has not run, which is
        // possible only because the server works on a thread of its own.
        QCOMPARE(answered, qsizetype(batches * batchLines));
        QTRY_COMPARE(opened.count(), 1);
        // Gives a second call time to arrive, since polling alone would stop at the first one and
        // miss it.
        QTest::qWait(100);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toString(),
                 QString("/home/me/Missing %1.halvornspace").arg(batches * batchLines - 1));

        QCOMPARE(ask("activate\nactivate\n" + open(1)).count("ok\n"), 3);
        QTRY_COMPARE(opened.count(), 2);
        // The two activations sent together count as one, taking the total from 1 to 2. Requests
        // merge only until the main thread has taken them.
        QCOMPARE(activated.count(), 2);
        QCOMPARE(opened.at(1).at(0).toString(), QString("/home/me/Missing 1.halvornspace"));
    }

    void staleness_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("stale");
        QTest::newRow("unchanged") << "" << false;
        QTest::newRow("rebuilt") << "rebuild" << true;
        QTest::newRow("touched") << "touch" << true;
        QTest::newRow("removed") << "remove" << false;
    }
    void staleness()
    {
        QFETCH(QString, change);
        QFETCH(bool, stale);
        const auto copy = makeCopy("A");
        // Before resolve the copy has no executable to compare with and does not count as stale.
        QVERIFY(!copy->isStale());
        QVERIFY(copy->resolve(bundle, m_executable, false));
        if (change == "rebuild") {
            rebuild(m_executable, "second build");
        } else if (change == "touch") {
            // Only the modification time changes. Setting it 60 seconds ahead makes it differ from
            // the original even if the file was written within the same clock tick, and the inode
            // stays the same.
            const timespec later[2] = { { 0, UTIME_OMIT }, { ::time(nullptr) + 60, 0 } };
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(m_executable).constData(), later, 0), 0);
        } else if (change == "remove") {
            // A file that is gone has not been replaced: there is no new build to give way to, so
            // the copy does not count as stale.
            QVERIFY(QFile::remove(m_executable));
        }
        QCOMPARE(copy->isStale(), stale);
        // The answer on the socket has to agree with isStale, because it is what another copy goes
        // by when it decides.
        QCOMPARE(QJsonDocument::fromJson(ask(socketPath(), "identity")).object().value("replaced").toBool(),
                 stale);
    }

    void handOverStartsTheExecutableAgain()
    {
        // The script stands in for the new build. It leaves a marker named after the path it was
        // started with, so the marker also proves that the right file was run.
        rebuild(m_executable, "#!/bin/sh\ntouch \"$0.started\"\n");
        // A file written by rebuild is not executable, so without this step it could not be
        // started.
        QVERIFY(QFile::setPermissions(m_executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const auto copy = makeCopy("A");
        // The copy learns the path of its executable here and needs it for the hand-over.
        QVERIFY(copy->resolve(bundle, m_executable, false));
        copy->handOverToTheNewBuild();
        // The script runs as a process of its own and may start late on a busy machine, hence the
        // long limit.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_executable + ".started"), 20000);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
