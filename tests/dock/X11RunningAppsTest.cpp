/*
 * Drives X11RunningApps end to end against a private Xvfb server with openbox, a temporary
 * directory of desktop entries and a made-up proc tree, so launch dates and matches are known in
 * advance. One instance and one signal spy are set up before the tests and shared by them. Qt Test
 * runs the slots in declaration order, and the last three build on each other: the first leaves
 * three apps listed, the next ends one of them, the final one stops the server. The launch date
 * rows and the unreachable display need none of that shared state except the entries directory.
 */
#include "platform/X11RunningApps.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

// Lets the optional date be a column of the data-driven test, since Qt Test requires a declared
// metatype for that.
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// Seconds since 1970 at which the fixture machine booted.
constexpr qint64 bootTime = 1'700'000'000;

// A /proc/<pid>/stat line whose start time (field 22) is `startTicks`.
QByteArray statLine(qint32 pid, const QByteArray &command, const QByteArray &startTicks)
{
    // The pid, the command and the state are fields 1 to 3, so the loop goes on at 4. For ticks
    // "100" the line gets 18 zeros for fields 4 to 21, then 100, then 30 more zeros up to field
    // 52.
    QByteArray line = QByteArray::number(pid) + " (" + command + ") S";
    for (int field = 4; field <= 52; ++field) {
        line += ' ' + (field == 22 ? startTicks : QByteArray("0"));
    }
    return line + '\n';
}

qint64 ticksPerSecond()
{
    // Start times in a stat file count these ticks, and the rate belongs to the system, so the
    // tests scale by it instead of assuming 100.
    return ::sysconf(_SC_CLK_TCK);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // Drops the last path component, so "/a/b/stat" creates "/a/b". A directory that can't be made
    // shows up as a failed open below.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    // A short write counts as failure too. The file closes on return, so a reader then finds the
    // whole content.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Children die with the test, also when it is killed.
void dieWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// The process that holds the lock of an X display, 0 when none does.
qint64 displayLockOwner(int display)
{
    // The lock file holds the pid as padded text, hence the trimming. Text that isn't a number
    // also gives 0.
    QFile lock(u"/tmp/.X%1-lock"_s.arg(display));
    if (!lock.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return lock.readAll().trimmed().toLongLong();
}

bool canConnect(const QString &display)
{
    // xcb_connect gives back a connection object even when it fails, and that object must be
    // disconnected as well, so the deleter fits both outcomes.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection(
        xcb_connect(display.toLocal8Bit().constData(), nullptr), xcb_disconnect);
    return !xcb_connection_has_error(connection.get());
}

// How many windows the window manager lists, -1 before it lists any.
int managedWindows(xcb_connection_t *c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QByteArray name = "_NET_CLIENT_LIST";
    const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void *)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr),
        std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return -1;
    }
    // The length is counted in 4-byte units, so at most 1024 window ids are fetched.
    const std::unique_ptr<xcb_get_property_reply_t, void (*)(void *)> list(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1024),
                               nullptr),
        std::free);
    // A property that isn't set comes back with type none, which keeps "no list yet" (-1) apart
    // from an empty list (0).
    if (!list || list->type != XCB_ATOM_WINDOW) {
        return -1;
    }
    // The length is in bytes and a window id takes four: 24 bytes are 6 windows.
    return xcb_get_property_value_length(list.get()) / 4;
}

// Opens a connection for this one count, and gives -1 for a display that can't be reached as well.
int managedWindows(const QString &display)
{
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection(
        xcb_connect(display.toLocal8Bit().constData(), nullptr), xcb_disconnect);
    return xcb_connection_has_error(connection.get()) ? -1 : managedWindows(connection.get());
}

// A window manager is in charge once it redirects the mapping of top-level windows (so a
// window mapped from now on is managed) and has published its client list.
bool windowManagerRuns(const QString &display)
{
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection(
        xcb_connect(display.toLocal8Bit().constData(), nullptr), xcb_disconnect);
    xcb_connection_t *const c = connection.get();
    if (xcb_connection_has_error(c)) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    // Only one client may redirect; the request fails while another does.
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    const std::unique_ptr<xcb_generic_error_t, void (*)(void *)> refused(
        xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &redirect)),
        std::free);
    // No error means the redirect was granted to this probe, so no window manager holds it yet.
    if (!refused) {
        return false;
    }

    return managedWindows(c) >= 0;
}

// Keeps the order of the list, so comparing the result checks the order of the apps along with
// their identity.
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
    void announcesQuits();
    void forgetsEverythingWhenTheServerGoes();

private:
    QString startServer(const QString &xvfb);
    QProcess *launch(const QStringList &arguments);
    QString entryPath(const QString &fileName) const { return m_entries.filePath(fileName); }
    QString procRoot() const { return m_proc.path(); }

    // Members are destroyed in reverse order: the spy goes before the object it watches, and the
    // directories go after everything that may read them.
    QTemporaryDir m_entries;
    QTemporaryDir m_proc;
    QTemporaryDir m_home;
    QString m_display;
    QProcess m_server;
    QProcess m_windowManager;
    std::unique_ptr<X11RunningApps> m_apps;
    std::unique_ptr<QSignalSpy> m_changed;
    // Owns the processes, in launch order. announcesQuits relies on the first one being the probe.
    QList<QProcess *> m_launched;
};

// The order matters: the window manager needs the server, and the entries and the boot time are in
// place before the object that reads them exists. A failed check here keeps the tests from
// running.
void X11RunningAppsTest::initTestCase()
{
    QVERIFY(m_entries.isValid() && m_proc.isValid() && m_home.isValid());
    const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
    const QString openbox = QStandardPaths::findExecutable(u"openbox"_s);
    QVERIFY2(!xvfb.isEmpty() && !openbox.isEmpty(), "Xvfb and openbox are needed (scripts/install-deps.sh)");

    m_display = startServer(xvfb);
    QVERIFY2(!m_display.isEmpty(), "no X server could be started");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, m_display);
    // Keeps openbox away from the settings and caches of the user who runs the tests.
    environment.insert(u"HOME"_s, m_home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setChildProcessModifier(dieWithParent);
    m_windowManager.start(openbox, { u"--sm-disable"_s });
    QVERIFY(m_windowManager.waitForStarted());
    // A started process isn't a working window manager yet, so this polls until openbox really
    // manages windows.
    QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(m_display), 20000);

    // Has no StartupWMClass, so a window can be tied to this entry by its file name alone.
    QVERIFY(writeFile(entryPath(u"halvorn-probe.desktop"_s),
                      "[Desktop Entry]\nType=Application\nName=Probe Tool\nIcon=probe-icon\nExec=probe\n"));
    QVERIFY(
        writeFile(entryPath(u"org.example.Viewer.desktop"_s),
                  "[Desktop Entry]\nType=Application\nName=Viewer\nIcon=viewer\nStartupWMClass=ViewerWin\n"));
    // Matches the viewer's class by file name, but its StartupWMClass entry comes first.
    QVERIFY(writeFile(entryPath(u"viewerwin.desktop"_s), "[Desktop Entry]\nType=Application\nName=Decoy\n"));
    // The btime line sits among others, so it has to be found by its key and not by position.
    QVERIFY(writeFile(procRoot() + u"/stat"_s,
                      "cpu  1 2 3 4\ncpu0 1 2 3 4\nintr 1 2\nctxt 5\nbtime " + QByteArray::number(bootTime)
                          + "\nprocesses 9\n"));

    m_apps = std::make_unique<X11RunningApps>(QStringList { m_entries.path() }, procRoot(), m_display);
    QVERIFY(m_apps->isConnected());
    m_changed = std::make_unique<QSignalSpy>(m_apps.get(), &RunningAppsSource::changed);
    QVERIFY(m_changed->isValid());
}

void X11RunningAppsTest::cleanupTestCase()
{
    // Clients go first, then the window manager, then the server. Processes that have already
    // ended, such as the probe, pass through without effect.
    for (QProcess *process : std::as_const(m_launched)) {
        process->kill();
        process->waitForFinished();
    }
    qDeleteAll(m_launched);
    m_windowManager.kill();
    m_windowManager.waitForFinished();
    // Terminated, not killed, so that the server removes its lock file and sockets.
    m_server.terminate();
    // When the last test has already stopped the server, the wait returns false at once and the
    // kill does nothing.
    if (!m_server.waitForFinished()) {
        m_server.kill();
        m_server.waitForFinished();
    }
}

// Starts Xvfb on a display of its own and gives that display. Xvfb's own choice of a free
// display (-displayfd) takes no lock and races when servers start side by side; a display
// named here is claimed through its lock file, and is ours once the lock names our server.
QString X11RunningAppsTest::startServer(const QString &xvfb)
{
    // Spreads test runs over displays 100 to 899 by pid. Pid 12345 gives 100 + 345, so displays
    // 445 to 484 are tried.
    const int first = 100 + int(QCoreApplication::applicationPid() % 800);
    for (int display = first; display < first + 40; ++display) {
        // A lock that names a process rules the display out, whether or not that process still
        // runs.
        if (displayLockOwner(display) != 0) {
            continue;
        }
        const QString name = u':' + QString::number(display);
        m_server.setChildProcessModifier(dieWithParent);
        // Without -noreset the server resets when its last client leaves, and refuses
        // connections meanwhile: the probe below is such a client.
        m_server.start(
            xvfb, { name, u"-noreset"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"800x600x24"_s });
        // Xvfb couldn't be executed at all, which another display number wouldn't change.
        if (!m_server.waitForStarted()) {
            return {};
        }
        QDeadlineTimer deadline(20000);
        while (m_server.state() == QProcess::Running && !deadline.hasExpired()) {
            // Both checks are needed: the lock shows that the display belongs to our server and
            // not to a rival, the connection shows that it already accepts clients.
            if (displayLockOwner(display) == m_server.processId() && canConnect(name)) {
                return name;
            }
            // Runs the event loop, through which QProcess notices that Xvfb has exited and the
            // loop can end early.
            QTest::qWait(50);
        }
        // Another server holds the display: try the next one.
        m_server.kill();
        // The same QProcess is started again in the next round, and it can't start while still
        // running.
        m_server.waitForFinished();
    }
    return {};
}

// Returns without waiting, so callers must wait for the start before they use the pid. The process
// is recorded before it starts, so cleanup also reaches one that fails. The pointer stays owned by
// m_launched.
QProcess *X11RunningAppsTest::launch(const QStringList &arguments)
{
    auto *process = new QProcess;
    m_launched << process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, m_display);
    process->setProcessEnvironment(environment);
    process->setChildProcessModifier(dieWithParent);
    process->start(QStringLiteral(HALVORN_X11_TEST_WINDOW), arguments);
    return process;
}

void X11RunningAppsTest::readsLaunchDates_data()
{
    QTest::addColumn<QByteArray>("boot");
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<std::optional<QDateTime>>("date");

    const QByteArray btime = "cpu 1 2\nbtime " + QByteArray::number(bootTime) + "\n";
    // 250.25 seconds in ticks: at 100 per second that is 25000 + 25 = 25025, expected below as
    // 250'250 ms after boot. The quarter shows that fractions of a second survive.
    const QByteArray quarterPast = QByteArray::number(250 * ticksPerSecond() + ticksPerSecond() / 4);
    const auto at
        = [](qint64 msecs) { return std::optional(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)); };
    const qint64 bootMs = bootTime * 1000;

    QTest::newRow("plain") << btime << statLine(42, "bash", quarterPast) << at(bootMs + 250'250);
    // The command holds a closing parenthesis followed by what looks like further fields, so
    // fields count correctly only from the last parenthesis.
    QTest::newRow("command with spaces and parentheses")
        << btime << statLine(42, "a) S 1 (b", quarterPast) << at(bootMs + 250'250);
    // Zero ticks is a valid start time and must not be taken for a missing one.
    QTest::newRow("at boot") << btime << statLine(42, "init", "0") << at(bootMs);
    QTest::newRow("no boot time") << "cpu 1 2\n"_ba << statLine(42, "bash", quarterPast)
                                  << std::optional<QDateTime>();
    QTest::newRow("no process file") << btime << QByteArray() << std::optional<QDateTime>();
    // Ends at field 6, well before the start time in field 22.
    QTest::newRow("too few fields") << btime << "42 (bash) S 1 2 3\n"_ba << std::optional<QDateTime>();
    QTest::newRow("start time not a number")
        << btime << statLine(42, "bash", "12x") << std::optional<QDateTime>();
    QTest::newRow("start time beyond 64 bits")
        << btime << statLine(42, "bash", "99999999999999999999999") << std::optional<QDateTime>();
    // This fits an unsigned 64-bit number, but at 100 ticks per second it is 1.8e20 ms, more than
    // the signed 64-bit milliseconds of a QDateTime can hold.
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
    // An empty column stands for a process without a file, so none is written.
    if (!stat.isEmpty()) {
        QVERIFY(writeFile(proc.filePath(u"42/stat"_s), stat));
    }
    QCOMPARE(X11RunningApps::launchDate(proc.path(), 42), date);
}

void X11RunningAppsTest::listsNothingWithoutServer()
{
    // No server is expected on this display. The object must still be usable and simply list
    // nothing.
    X11RunningApps apps({ m_entries.path() }, u"/proc"_s, u":64999"_s);
    QVERIFY(!apps.isConnected());
    QVERIFY(apps.list().isEmpty());
}

void X11RunningAppsTest::listsLaunchedApps()
{
    // Whatever windows openbox itself has opened must not count as apps.
    QVERIFY(m_apps->list().isEmpty());

    // Matched by the entry's file name against WM_CLASS; two windows are still one app.
    m_changed->clear();
    QProcess *probe = launch({ u"--instance"_s, u"halvorn-probe"_s, u"--class"_s, u"HalvornProbe"_s,
                               u"--title"_s, u"Probe window"_s, u"--windows"_s, u"2"_s });
    QVERIFY(probe->waitForStarted());
    const auto probePid = qint32(probe->processId());
    // The path needs the pid, so the file can't be written before the start. It goes in before the
    // wait below runs the event loop. 90 seconds of ticks make the expected date bootTime + 90.
    QVERIFY(writeFile(procRoot() + u'/' + QString::number(probePid) + u"/stat"_s,
                      statLine(probePid, "x11-test-window", QByteArray::number(90 * ticksPerSecond()))));
    QVERIFY(m_changed->wait(20000));
    // One signal needn't mean the list is final, so it is polled until the pid shows up, once for
    // both windows.
    QTRY_COMPARE_WITH_TIMEOUT(pids(m_apps->list()), QList<qint32>({ probePid }), 20000);

    RunningApp expected;
    expected.pid = probePid;
    expected.name = u"Probe Tool"_s;
    expected.bundlePath = entryPath(u"halvorn-probe.desktop"_s);
    expected.bundleIdentifier = u"halvorn-probe"_s;
    expected.iconName = u"probe-icon"_s;
    expected.launchDate = QDateTime::fromSecsSinceEpoch(bootTime + 90, Qt::UTC);
    QCOMPARE(m_apps->list().value(0), expected);

    // Matched by StartupWMClass.
    m_changed->clear();
    QProcess *viewer = launch({ u"--instance"_s, u"viewer"_s, u"--class"_s, u"ViewerWin"_s });
    QVERIFY(viewer->waitForStarted());
    QVERIFY(m_changed->wait(20000));
    QTRY_COMPARE_WITH_TIMEOUT(m_apps->list().size(), 2, 20000);
    // New apps come after older ones, so the viewer is second.
    const RunningApp viewerApp = m_apps->list().at(1);
    QCOMPARE(viewerApp.pid, qint32(viewer->processId()));
    QCOMPARE(viewerApp.name, u"Viewer"_s);
    QCOMPARE(viewerApp.bundleIdentifier, u"org.example.Viewer"_s);
    // No stat file was written for this pid in the made-up proc tree, so there is no date, yet the
    // app is listed.
    QVERIFY(!viewerApp.launchDate);

    // Without a desktop entry: named by its window, drawn with the icon the window carries.
    QProcess *loner = launch({ u"--instance"_s, u"loner"_s, u"--class"_s, u"Loner"_s, u"--title"_s,
                               u"Lonely \u00e9t\u00e9"_s, u"--icon"_s });
    // Neither a window kept out of the taskbar nor a lone dialog makes an app.
    QProcess *hidden = launch({ u"--instance"_s, u"halvorn-probe"_s, u"--skip-taskbar"_s });
    // Like the hidden window, it carries the probe's instance name, which has a desktop entry, so
    // a missing match can't be the reason it stays out of the list.
    QProcess *dialog = launch({ u"--instance"_s, u"halvorn-probe"_s, u"--type"_s, u"dialog"_s });
    for (QProcess *process : { loner, hidden, dialog }) {
        QVERIFY(process->waitForStarted());
    }
    // Two probe windows and one each of the others, all managed; three apps among them.
    QTRY_COMPARE_WITH_TIMEOUT(managedWindows(m_display), 6, 20000);
    // Windows that must stay out give no signal to wait for, so the list is read only after the
    // window manager has all six.
    const QList<RunningApp> apps = m_apps->list();
    QCOMPARE(pids(apps),
             QList<qint32>({ probePid, qint32(viewer->processId()), qint32(loner->processId()) }));
    const RunningApp &lonely = apps.at(2);
    QCOMPARE(lonely.name, u"Lonely \u00e9t\u00e9"_s);
    QVERIFY(lonely.bundlePath.isEmpty());
    QVERIFY(lonely.bundleIdentifier.isEmpty());
    QCOMPARE(lonely.icon.size(), QSize(64, 64));
    // qRgb is fully opaque, so this checks the alpha as well as the order of the colour channels.
    QCOMPARE(lonely.icon.pixel(10, 10), qRgb(0, 255, 0));
}

void X11RunningAppsTest::announcesQuits()
{
    const QList<RunningApp> before = m_apps->list();
    // Needs the probe, viewer and loner left by the previous test, and so fails when run alone.
    QCOMPARE(before.size(), 3);

    m_changed->clear();
    QProcess *probe = m_launched.first();
    probe->terminate();
    QVERIFY(probe->waitForFinished());
    QVERIFY(m_changed->wait(20000));
    // The rest must keep their order: probe, viewer, loner becomes viewer, loner.
    QTRY_COMPARE_WITH_TIMEOUT(pids(m_apps->list()), pids(before).mid(1), 20000);
}

// Has to stay last, because the server isn't started again. Two apps are still listed when it
// begins, so the empty list at the end comes from losing the server.
void X11RunningAppsTest::forgetsEverythingWhenTheServerGoes()
{
    m_changed->clear();
    m_server.terminate();
    QVERIFY(m_server.waitForFinished());
    QVERIFY(m_changed->wait(20000));
    QVERIFY(!m_apps->isConnected());
    QVERIFY(m_apps->list().isEmpty());
}

// The test talks to its own display through xcb and child processes, so a core application with an
// event loop is enough and no display is needed to start it.
QTEST_GUILESS_MAIN(X11RunningAppsTest)
#include "X11RunningAppsTest.moc"
