/*
 * Tests window activation against a real X server and window manager, apart from the user's own
 * session. initTestCase starts Xvfb, then openbox on its display, and waits until openbox
 * publishes its window list. The tests launch helper windows and ask X11WindowActivation to
 * activate a process, while a separate Probe connection reads the outcome from the window
 * manager's properties. Since all this happens in other processes, results are polled with a time
 * limit. cleanupTestCase stops the windows, the window manager and the server, in that order.
 */
#include "platform/X11WindowActivation.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

using namespace Qt::StringLiterals;

namespace {

// Children die with the test, also when it is killed.
void dieWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// An X server writes its process id into this file as padded decimal text, hence the trimming. The
// result is 0 when the file is absent, unreadable or holds no number, so 0 means that no owner is
// known.
qint64 displayLockOwner(int display)
{
    QFile lock(u"/tmp/.X%1-lock"_s.arg(display));
    if (!lock.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return lock.readAll().trimmed().toLongLong();
}

// A connection with the EWMH atoms, for looking at what the window manager did.
struct Probe
{
    explicit Probe(const QString &display)
    {
        // xcb_connect also returns an object when it fails, so the error has to be asked for. It
        // fills in the number of the preferred screen, which the later queries need.
        connection = xcb_connect(display.toLocal8Bit().constData(), &screen);
        // The atoms are requested just on a working connection; ready is true when both steps
        // succeed.
        ready = !xcb_connection_has_error(connection)
            && xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr);
    }
    ~Probe()
    {
        // The atom data exists to be wiped just after a successful start, but the connection must
        // be released even when it failed.
        if (ready) {
            xcb_ewmh_connection_wipe(&ewmh);
        }
        xcb_disconnect(connection);
    }
    // A copy would release the same connection twice.
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    // The windows the window manager lists; -1 before it lists any.
    int managedWindows()
    {
        xcb_ewmh_get_windows_reply_t clients {};
        if (!ready
            || !xcb_ewmh_get_client_list_reply(&ewmh, xcb_ewmh_get_client_list(&ewmh, screen), &clients,
                                               nullptr)) {
            return -1;
        }
        const int count = int(clients.windows_len);
        // The list points into the reply's memory, so the count is taken before the reply is
        // freed.
        xcb_ewmh_get_windows_reply_wipe(&clients);
        return count;
    }

    // The process of the active window; 0 when none is active.
    qint64 activePid()
    {
        xcb_window_t active = XCB_NONE;
        uint32_t pid = 0;
        // Each step needs the one before: a connection, then the active window, then that window's
        // process id property. A window without the property therefore also gives 0.
        if (!ready
            || !xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, screen), &active,
                                                 nullptr)
            || active == XCB_NONE
            || !xcb_ewmh_get_wm_pid_reply(&ewmh, xcb_ewmh_get_wm_pid(&ewmh, active), &pid, nullptr)) {
            return 0;
        }
        return pid;
    }

    xcb_connection_t *connection = nullptr;
    xcb_ewmh_connection_t ewmh {};
    int screen = 0;
    bool ready = false;
};

} // namespace

class X11WindowActivationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void activatesTheAppsWindows();
    void refusesProcessesWithoutWindows();
    void activatesNothingWithoutServer();

private:
    QString startServer(const QString &xvfb);
    QProcess *launch(const QStringList &arguments);

    // Serves as home, configuration and cache directory of openbox, so that the user's own
    // settings do not affect the test.
    QTemporaryDir m_home;
    QString m_display;
    QProcess m_server;
    QProcess m_windowManager;
    // Owns the helper processes until cleanup. They are held by pointer because launch() hands out
    // raw pointers, which must stay valid when the vector grows.
    std::vector<std::unique_ptr<QProcess>> m_launched;
};

void X11WindowActivationTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
    const QString openbox = QStandardPaths::findExecutable(u"openbox"_s);
    QVERIFY2(!xvfb.isEmpty() && !openbox.isEmpty(), "Xvfb and openbox are needed (scripts/install-deps.sh)");

    m_display = startServer(xvfb);
    QVERIFY2(!m_display.isEmpty(), "no X server could be started");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, m_display);
    environment.insert(u"HOME"_s, m_home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setChildProcessModifier(dieWithParent);
    m_windowManager.start(openbox, { u"--sm-disable"_s });
    QVERIFY(m_windowManager.waitForStarted());
    // The expression is evaluated anew on each try, each time with a new connection. An empty list
    // gives 0 and is enough: it shows that the window manager is running.
    QTRY_VERIFY_WITH_TIMEOUT(Probe(m_display).managedWindows() >= 0, 20000);
}

void X11WindowActivationTest::cleanupTestCase()
{
    for (const std::unique_ptr<QProcess> &process : m_launched) {
        process->kill();
        process->waitForFinished();
    }
    m_launched.clear();
    m_windowManager.kill();
    m_windowManager.waitForFinished();
    // Terminated, not killed, so that the server removes its lock file and sockets.
    m_server.terminate();
    // When the server has not ended within the default wait, it is killed after all.
    if (!m_server.waitForFinished()) {
        m_server.kill();
        m_server.waitForFinished();
    }
}

// Starts Xvfb on a display of its own, claimed through the display's lock file.
QString X11WindowActivationTest::startServer(const QString &xvfb)
{
    // The process id spreads concurrent test runs over different displays: 12345 % 600 = 345 gives
    // 645, and the loop tries 645 to 684.
    const int first = 300 + int(QCoreApplication::applicationPid() % 600);
    for (int display = first; display < first + 40; ++display) {
        if (displayLockOwner(display) != 0) {
            continue;
        }
        const QString name = u':' + QString::number(display);
        m_server.setChildProcessModifier(dieWithParent);
        // Without -noreset the server would reset when its last client leaves, which the short
        // Probe connections below would cause.
        m_server.start(
            xvfb, { name, u"-noreset"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"800x600x24"_s });
        // A program that cannot be started would fail on the next display too, so the search ends
        // here.
        if (!m_server.waitForStarted()) {
            return {};
        }
        QDeadlineTimer deadline(20000);
        while (m_server.state() == QProcess::Running && !deadline.hasExpired()) {
            // Another server may have taken the display meanwhile and would answer the probe as
            // well; comparing the lock's owner with our process rules that out. If ours exits for
            // that reason, the loop ends and the next display is tried.
            if (displayLockOwner(display) == m_server.processId() && Probe(name).ready) {
                return name;
            }
            // Waiting this way keeps the event loop running, so m_server notices when its process
            // ends.
            QTest::qWait(50);
        }
        // The same QProcess is started again for the next display, which requires the previous run
        // to have ended.
        m_server.kill();
        m_server.waitForFinished();
    }
    return {};
}

QProcess *X11WindowActivationTest::launch(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, m_display);
    process->setProcessEnvironment(environment);
    process->setChildProcessModifier(dieWithParent);
    // The macro has to expand to a string literal naming the helper program. Whether it started is
    // left to the caller to check.
    process->start(QStringLiteral(HALVORN_X11_TEST_WINDOW), arguments);
    m_launched.push_back(std::move(process));
    return m_launched.back().get();
}

void X11WindowActivationTest::activatesTheAppsWindows()
{
    Probe probe(m_display);
    QVERIFY(probe.ready);
    QProcess *editor = launch({ u"--instance"_s, u"editor"_s, u"--windows"_s, u"2"_s });
    QVERIFY(editor->waitForStarted());
    // The counts cover every window on the display, so this test relies on none being open when it
    // begins.
    QTRY_COMPARE_WITH_TIMEOUT(probe.managedWindows(), 2, 20000);
    QProcess *viewer = launch({ u"--instance"_s, u"viewer"_s });
    QVERIFY(viewer->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(probe.managedWindows(), 3, 20000);
    // The viewer must be active first; otherwise the editor might already be in front and its
    // activation would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(probe.activePid(), viewer->processId(), 20000);

    X11WindowActivation activation(m_display);
    QVERIFY(activation.activate(qint32(editor->processId())));
    QTRY_COMPARE_WITH_TIMEOUT(probe.activePid(), editor->processId(), 20000);

    // Switching back shows that one connection serves several activations, and covers a process
    // with a single window.
    QVERIFY(activation.activate(qint32(viewer->processId())));
    QTRY_COMPARE_WITH_TIMEOUT(probe.activePid(), viewer->processId(), 20000);
}

void X11WindowActivationTest::refusesProcessesWithoutWindows()
{
    X11WindowActivation activation(m_display);
    // This process is alive but has no window on the display. The windows of the previous test are
    // still open, so the refusal does not come from an empty list.
    QVERIFY(!activation.activate(qint32(QCoreApplication::applicationPid())));
    QVERIFY(!activation.activate(0));
    QVERIFY(!activation.activate(-1));
}

void X11WindowActivationTest::activatesNothingWithoutServer()
{
    // A display number far outside the range used above, where no server is expected; construction
    // has to cope with the failed connection, and activate reports false.
    X11WindowActivation activation(u":64999"_s);
    QVERIFY(!activation.activate(qint32(QCoreApplication::applicationPid())));
}

QTEST_GUILESS_MAIN(X11WindowActivationTest)
#include "X11WindowActivationTest.moc"
