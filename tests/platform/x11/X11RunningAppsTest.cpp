#include "platform/x11/X11RunningApps.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowActivation.h"
#include "support/Files.h"
#include "support/XReplyWaits.h"
#include "support/XServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <unistd.h>
#include <xcb/xcb_ewmh.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// Seconds since 1970 at which the fixture machine booted.
constexpr qint64 bootTime = 1'700'000'000;

// A /proc/<pid>/stat line whose start time (field 22) is `startTicks`.
QByteArray statLine(qint32 pid, const QByteArray &command, const QByteArray &startTicks)
{
    QByteArray line = QByteArray::number(pid) + " (" + command + ") S";
    for (int field = 4; field <= 52; ++field) {
        line += ' ' + (field == 22 ? startTicks : QByteArray("0"));
    }
    return line + '\n';
}

qint64 ticksPerSecond()
{
    return ::sysconf(_SC_CLK_TCK);
}

QList<qint32> pids(const QList<RunningApp> &apps)
{
    QList<qint32> result;
    for (const RunningApp &app : apps) {
        result << app.pid;
    }
    return result;
}

} // namespace

class X11RunningAppsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void readsLaunchDates_data();
    void readsLaunchDates();
    void listsNothingWithoutServer();

    void listsLaunchedApps();
    void listsWindowsWithoutProcess();
    void announcesQuits();
    void leavesOutWindowsThatAreGone();
    void announcesABurstOfClosesOnce();
    void listsProgramsStartingTogetherWithoutWaitingForTheServer();
    void forgetsEverythingWhenTheServerGoes();

private:
    // Held: its window waits until a line is written to the process.
    QProcess *launch(const QStringList &arguments, bool held = false);
    QString entryPath(const QString &fileName) const { return m_entries.filePath(fileName); }
    QString procRoot() const { return m_proc.path(); }

    QTemporaryDir m_entries;
    QTemporaryDir m_proc;
    std::unique_ptr<XServer> m_x;
    QString m_display;
    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<X11RunningApps> m_apps;
    std::unique_ptr<QSignalSpy> m_changed;
    QList<QProcess *> m_launched;
};

void X11RunningAppsTest::initTestCase()
{
    QVERIFY(m_entries.isValid() && m_proc.isValid());
    m_x = std::make_unique<XServer>();
    m_display = m_x->display();
    QVERIFY2(!m_display.isEmpty(), qPrintable(m_x->errorString()));

    QVERIFY(writeFile(entryPath(u"halvorn-probe.desktop"_s),
                      "[Desktop Entry]\nType=Application\nName=Probe Tool\nIcon=probe-icon\nExec=probe\n"));
    QVERIFY(
        writeFile(entryPath(u"org.example.Viewer.desktop"_s),
                  "[Desktop Entry]\nType=Application\nName=Viewer\nIcon=viewer\nStartupWMClass=ViewerWin\n"));
    // Matches the viewer's class by file name, but its StartupWMClass entry comes first.
    QVERIFY(writeFile(entryPath(u"viewerwin.desktop"_s), "[Desktop Entry]\nType=Application\nName=Decoy\n"));
    QVERIFY(writeFile(procRoot() + u"/stat"_s,
                      "cpu  1 2 3 4\ncpu0 1 2 3 4\nintr 1 2\nctxt 5\nbtime " + QByteArray::number(bootTime)
                          + "\nprocesses 9\n"));

    m_connection = std::make_unique<X11Connection>(m_display);
    m_apps = std::make_unique<X11RunningApps>(*m_connection, QStringList { m_entries.path() }, procRoot());
    QVERIFY(m_apps->isConnected());
    m_changed = std::make_unique<QSignalSpy>(m_apps.get(), &RunningAppsSource::changed);
    QVERIFY(m_changed->isValid());
}

void X11RunningAppsTest::cleanupTestCase()
{
    for (QProcess *process : std::as_const(m_launched)) {
        process->kill();
        process->waitForFinished();
    }
    qDeleteAll(m_launched);
    m_x.reset();
}

QProcess *X11RunningAppsTest::launch(const QStringList &arguments, bool held)
{
    auto *process = new QProcess;
    m_launched << process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, m_display);
    process->setProcessEnvironment(environment);
    process->setChildProcessModifier(XServer::dieWithParent);
    if (held) {
        // The same process, once a line comes on its input.
        process->start(u"/bin/sh"_s,
                       QStringList { u"-c"_s, u"read go && exec \"$0\" \"$@\""_s,
                                     QStringLiteral(HALVORN_X11_TEST_WINDOW) }
                           + arguments);
    } else {
        process->start(QStringLiteral(HALVORN_X11_TEST_WINDOW), arguments);
    }
    return process;
}

void X11RunningAppsTest::readsLaunchDates_data()
{
    QTest::addColumn<QByteArray>("boot");
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<std::optional<QDateTime>>("date");

    const QByteArray btime = "cpu 1 2\nbtime " + QByteArray::number(bootTime) + "\n";
    const QByteArray quarterPast = QByteArray::number(250 * ticksPerSecond() + ticksPerSecond() / 4);
    const auto at
        = [](qint64 msecs) { return std::optional(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)); };
    const qint64 bootMs = bootTime * 1000;

    QTest::newRow("plain") << btime << statLine(42, "bash", quarterPast) << at(bootMs + 250'250);
    QTest::newRow("command with spaces and parentheses")
        << btime << statLine(42, "a) S 1 (b", quarterPast) << at(bootMs + 250'250);
    QTest::newRow("at boot") << btime << statLine(42, "init", "0") << at(bootMs);
    QTest::newRow("no boot time") << "cpu 1 2\n"_ba << statLine(42, "bash", quarterPast)
                                  << std::optional<QDateTime>();
    QTest::newRow("no process file") << btime << QByteArray() << std::optional<QDateTime>();
    QTest::newRow("too few fields") << btime << "42 (bash) S 1 2 3\n"_ba << std::optional<QDateTime>();
    QTest::newRow("start time not a number")
        << btime << statLine(42, "bash", "12x") << std::optional<QDateTime>();
    QTest::newRow("start time beyond 64 bits")
        << btime << statLine(42, "bash", "99999999999999999999999") << std::optional<QDateTime>();
    QTest::newRow("start time beyond any date")
        << btime << statLine(42, "bash", "18000000000000000000") << std::optional<QDateTime>();
}

void X11RunningAppsTest::readsLaunchDates()
{
    QFETCH(QByteArray, boot);
    QFETCH(QByteArray, stat);
    QFETCH(std::optional<QDateTime>, date);

    QTemporaryDir proc;
    QVERIFY(writeFile(proc.filePath(u"stat"_s), boot));
    if (!stat.isEmpty()) {
        QVERIFY(writeFile(proc.filePath(u"42/stat"_s), stat));
    }
    QCOMPARE(X11RunningApps::launchDate(proc.path(), 42), date);
}

void X11RunningAppsTest::listsNothingWithoutServer()
{
    X11Connection nowhere(u":64999"_s);
    X11RunningApps apps(nowhere, { m_entries.path() }, u"/proc"_s);
    QVERIFY(!apps.isConnected());
    QVERIFY(apps.list().isEmpty());
}

void X11RunningAppsTest::listsLaunchedApps()
{
    QVERIFY(m_apps->list().isEmpty());

    // Matched by the entry's file name against WM_CLASS; two windows are still one app.
    m_changed->clear();
    QProcess *probe = launch({ u"--instance"_s, u"halvorn-probe"_s, u"--class"_s, u"HalvornProbe"_s,
                               u"--title"_s, u"Probe window"_s, u"--windows"_s, u"2"_s },
                             true);
    QVERIFY(probe->waitForStarted());
    const auto probePid = qint32(probe->processId());
    QVERIFY(writeFile(procRoot() + u'/' + QString::number(probePid) + u"/stat"_s,
                      statLine(probePid, "x11-test-window", QByteArray::number(90 * ticksPerSecond()))));
    // Its program was replaced on disk since it started.
    QVERIFY(QFile::link(u"/opt/probe/bin/probe-tool (deleted)"_s,
                        procRoot() + u'/' + QString::number(probePid) + u"/exe"_s));
    probe->write("\n");
    QVERIFY(m_changed->wait(20000));
    QTRY_COMPARE_WITH_TIMEOUT(pids(m_apps->list()), QList<qint32>({ probePid }), 20000);

    RunningApp expected;
    expected.pid = probePid;
    expected.name = u"Probe Tool"_s;
    expected.bundlePath = entryPath(u"halvorn-probe.desktop"_s);
    expected.bundleIdentifier = u"halvorn-probe"_s;
    expected.executable = u"/opt/probe/bin/probe-tool"_s;
    expected.iconName = u"probe-icon"_s;
    expected.launchDate = QDateTime::fromSecsSinceEpoch(bootTime + 90, Qt::UTC);
    QCOMPARE(m_apps->list().value(0), expected);

    // Matched by StartupWMClass.
    m_changed->clear();
    QProcess *viewer = launch({ u"--instance"_s, u"viewer"_s, u"--class"_s, u"ViewerWin"_s });
    QVERIFY(viewer->waitForStarted());
    QVERIFY(m_changed->wait(20000));
    QTRY_COMPARE_WITH_TIMEOUT(m_apps->list().size(), 2, 20000);
    const RunningApp viewerApp = m_apps->list().at(1);
    QCOMPARE(viewerApp.pid, qint32(viewer->processId()));
    QCOMPARE(viewerApp.name, u"Viewer"_s);
    QCOMPARE(viewerApp.bundleIdentifier, u"org.example.Viewer"_s);
    QVERIFY(!viewerApp.launchDate);

    // Neither a window kept out of the taskbar nor a lone dialog makes an app.
    QProcess *hidden = launch({ u"--instance"_s, u"halvorn-probe"_s, u"--skip-taskbar"_s });
    QProcess *dialog = launch({ u"--instance"_s, u"halvorn-probe"_s, u"--type"_s, u"dialog"_s });
    for (QProcess *process : { hidden, dialog }) {
        QVERIFY(process->waitForStarted());
    }
    QTRY_COMPARE_WITH_TIMEOUT(XServer::managedWindows(m_display), 5, 20000);
    // Without a desktop entry: named by the class its program gives its windows (WM_CLASS), not by
    // a window's title, and drawn with the icon the window carries. Listed after the two above, it
    // is read with them or after them.
    QProcess *loner = launch({ u"--instance"_s, u"loner"_s, u"--class"_s, u"Loner"_s, u"--title"_s,
                               u"Lonely \u00e9t\u00e9"_s, u"--icon"_s });
    QVERIFY(loner->waitForStarted());
    // Two probe windows and one each of the others; three apps among them.
    const QList<qint32> three { probePid, qint32(viewer->processId()), qint32(loner->processId()) };
    QTRY_COMPARE_WITH_TIMEOUT(pids(m_apps->list()), three, 20000);
    const QList<RunningApp> apps = m_apps->list();
    const RunningApp &lonely = apps.at(2);
    QCOMPARE(lonely.name, u"Loner"_s);
    QVERIFY(lonely.bundlePath.isEmpty());
    QVERIFY(lonely.bundleIdentifier.isEmpty());
    QCOMPARE(lonely.icon.size(), QSize(64, 64));
    QCOMPARE(lonely.icon.pixel(10, 10), qRgb(0, 255, 0));
}

// A window that names no process is still an app, one per WM_CLASS, known by its first window;
// the activation brings that window forward.
void X11RunningAppsTest::listsWindowsWithoutProcess()
{
    m_changed->clear();
    // Of a class with a desktop entry: matched to the entry like any window.
    QProcess *viewer = launch({ u"--instance"_s, u"viewer"_s, u"--class"_s, u"ViewerWin"_s, u"--no-pid"_s });
    QVERIFY(viewer->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(XServer::managedWindows(m_display), 7, 20000);
    // Listed after the viewer's, so read with it or after it.
    QProcess *remote = launch({ u"--instance"_s, u"xterm"_s, u"--class"_s, u"XTerm"_s, u"--title"_s,
                                u"remote shell"_s, u"--windows"_s, u"2"_s, u"--no-pid"_s });
    QVERIFY(remote->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(m_apps->list().size(), 4, 20000);
    const QList<RunningApp> apps = m_apps->list();
    const RunningApp &shell = apps.at(3);
    QCOMPARE(shell.name, u"XTerm"_s);
    const std::optional<quint32> window = RunningApp::windowOf(shell.pid);
    QVERIFY(window);
    QCOMPARE(RunningApp::windowKey(*window), shell.pid);
    QVERIFY(!shell.launchDate);
    // The viewer's windows, with and without a process, are one app.
    QCOMPARE(apps.at(1).name, u"Viewer"_s);

    const auto activeWindow = [this] {
        xcb_ewmh_connection_t *ewmh = m_connection->ewmh();
        xcb_window_t active = XCB_NONE;
        if (!xcb_ewmh_get_active_window_reply(
                ewmh, xcb_ewmh_get_active_window(ewmh, m_connection->screenNumber()), &active, nullptr)) {
            return quint32(XCB_NONE);
        }
        return quint32(active);
    };
    const auto inputFocus = [this] {
        xcb_connection_t *const c = m_connection->connection();
        const std::unique_ptr<xcb_get_input_focus_reply_t, void (*)(void *)> reply(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), std::free);
        return reply ? quint32(reply->focus) : quint32(XCB_NONE);
    };
    // The window manager focuses each window as it maps it, the shell's first and then its second,
    // and names each active in turn once it hears of the focus, which under load is well after the
    // windows are listed. Until it has caught up the shell's window may still be named active for
    // a moment, which would pass for the activation. It has caught up once the window it names
    // active holds the server's focus; from then on only the activation focuses the shell's window.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const quint32 named = activeWindow();
            return named != *window && named == inputFocus();
        },
        20000));
    X11WindowActivation activation(*m_connection);
    QVERIFY(activation.activate(shell.pid));
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), *window, 20000);
    QVERIFY(!activation.activate(RunningApp::windowKey(0x1fffff)));

    remote->terminate();
    viewer->terminate();
    QVERIFY(remote->waitForFinished() && viewer->waitForFinished());
    m_launched.removeAll(remote);
    m_launched.removeAll(viewer);
    delete remote;
    delete viewer;
    QTRY_COMPARE_WITH_TIMEOUT(m_apps->list().size(), 3, 20000);
}

void X11RunningAppsTest::announcesQuits()
{
    // Whatever else runs stays listed as it was: only the probe that quit goes.
    QProcess *probe = m_launched.first();
    const auto probePid = qint32(probe->processId());
    const QList<qint32> before = pids(m_apps->list());
    QVERIFY(before.contains(probePid));
    QList<qint32> after = before;
    after.removeOne(probePid);

    m_changed->clear();
    probe->terminate();
    QVERIFY(probe->waitForFinished());
    QVERIFY(m_changed->wait(20000));
    QTRY_COMPARE_WITH_TIMEOUT(pids(m_apps->list()), after, 20000);
}

// Many windows closing at once are destroyed before the window manager has taken them all off
// its client list: a window the list still names but which is gone is no app, though nothing of
// it can be read.
void X11RunningAppsTest::leavesOutWindowsThatAreGone()
{
    const QList<qint32> before = pids(m_apps->list());
    QVERIFY(!before.isEmpty());
    xcb_connection_t *const c = m_connection->connection();
    xcb_ewmh_connection_t *const ewmh = m_connection->ewmh();
    const auto roundTrip = [c] { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); };
    const auto createWindow = [&] {
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, m_connection->root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    };
    const xcb_window_t gone = createWindow();
    xcb_destroy_window(c, gone);
    // A window that is there, listed after the gone one, tells when the list has been read.
    const xcb_window_t there = createWindow();
    const char thereClass[] = "there\0There";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, there, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof thereClass, thereClass);
    xcb_ewmh_get_windows_reply_t clients {};
    QVERIFY(xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, m_connection->screenNumber()),
                                           &clients, nullptr));
    QList<xcb_window_t> listed(clients.windows, clients.windows + clients.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&clients);
    QList<xcb_window_t> withGone = listed;
    withGone.insert(1, gone);
    withGone.append(there);
    xcb_ewmh_set_client_list(ewmh, m_connection->screenNumber(), uint32_t(withGone.size()), withGone.data());
    roundTrip();

    const qint32 thereKey = RunningApp::windowKey(there);
    QTRY_VERIFY_WITH_TIMEOUT(pids(m_apps->list()).contains(thereKey), 20000);
    const QList<qint32> found = pids(m_apps->list());
    xcb_ewmh_set_client_list(ewmh, m_connection->screenNumber(), uint32_t(listed.size()), listed.data());
    xcb_destroy_window(c, there);
    roundTrip();
    QCOMPARE(found, before + QList<qint32>({ thereKey }));
    QTRY_COMPARE_WITH_TIMEOUT(pids(m_apps->list()), before, 20000);
}

// The window manager rewrites its client list once for each window that goes: many windows
// going at once are announced once, not once for each, so that the list is not read again and
// again for what has already gone.
void X11RunningAppsTest::announcesABurstOfClosesOnce()
{
    const QList<qint32> before = pids(m_apps->list());
    const int managed = XServer::managedWindows(m_display);
    QProcess *many = launch({ u"--instance"_s, u"many"_s, u"--class"_s, u"Many"_s, u"--windows"_s, u"25"_s });
    QVERIFY(many->waitForStarted());
    const auto manyPid = qint32(many->processId());
    QTRY_COMPARE_WITH_TIMEOUT(XServer::managedWindows(m_display), managed + 25, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(pids(m_apps->list()), before + QList<qint32>({ manyPid }), 20000);
    QTest::qWait(100);

    m_changed->clear();
    many->terminate();
    QVERIFY(many->waitForFinished());
    // Without a turn of the event loop until every window has gone, so that the dock hears of
    // them all together, as it does when it is busy while they go.
    QElapsedTimer waited;
    waited.start();
    while (XServer::managedWindows(m_display) != managed && waited.elapsed() < 20000) {
        QThread::msleep(10);
    }
    QCOMPARE(XServer::managedWindows(m_display), managed);
    QVERIFY(m_changed->wait(20000));
    QTest::qWait(100);
    QCOMPARE(m_changed->count(), 1);
    QCOMPARE(pids(m_apps->list()), before);
}

// A session that starts its programs together: what their windows tell, icons included, is read
// on the watcher's own connection, so the main thread waits for no reply of the X server however
// many windows come, and lists them all.
void X11RunningAppsTest::listsProgramsStartingTogetherWithoutWaitingForTheServer()
{
    const QList<qint32> before = pids(m_apps->list());
    constexpr int programs = 20;
    XReplyWaits waits;
    QList<QProcess *> together;
    for (int n = 0; n < programs; ++n) {
        QStringList arguments { u"--instance"_s,        u"together%1"_s.arg(n), u"--class"_s,
                                u"Together%1"_s.arg(n), u"--title"_s,           u"Together %1"_s.arg(n) };
        if (n % 2) {
            arguments << u"--icon"_s;
        }
        together << launch(arguments);
    }
    QList<qint32> expected = before;
    for (QProcess *process : std::as_const(together)) {
        QVERIFY(process->waitForStarted());
        expected << qint32(process->processId());
    }
    std::sort(expected.begin(), expected.end());
    const auto listed = [this] {
        QList<qint32> now = pids(m_apps->list());
        std::sort(now.begin(), now.end());
        return now;
    };
    QTRY_COMPARE_WITH_TIMEOUT(listed(), expected, 30000);
    QVERIFY2(
        waits.count() == 0,
        qPrintable(
            u"replies awaited on the main thread: %1 for %2 new windows"_s.arg(waits.count()).arg(programs)));

    // Each as its own window tells, with the icon it carries (the window manager gives the others
    // one of its own).
    QHash<qint32, int> numbers;
    for (int n = 0; n < programs; ++n) {
        numbers.insert(qint32(together.at(n)->processId()), n);
    }
    for (const RunningApp &app : m_apps->list()) {
        if (const int n = numbers.value(app.pid, -1); n >= 0) {
            QCOMPARE(app.name, u"Together%1"_s.arg(n));
            if (n % 2) {
                QCOMPARE(app.icon.size(), QSize(64, 64));
                QCOMPARE(app.icon.pixel(10, 10), qRgb(0, 255, 0));
            }
        }
    }

    for (QProcess *process : std::as_const(together)) {
        process->terminate();
    }
    for (QProcess *process : std::as_const(together)) {
        QVERIFY(process->waitForFinished());
        m_launched.removeAll(process);
        delete process;
    }
    QTRY_COMPARE_WITH_TIMEOUT(pids(m_apps->list()), before, 30000);
}

void X11RunningAppsTest::forgetsEverythingWhenTheServerGoes()
{
    m_changed->clear();
    QVERIFY(m_x->stopServer());
    QVERIFY(m_changed->wait(20000));
    QVERIFY(!m_apps->isConnected());
    QVERIFY(m_apps->list().isEmpty());
}

QTEST_GUILESS_MAIN(X11RunningAppsTest)
#include "X11RunningAppsTest.moc"
