#pragma once

#include <QDebug>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

// A virtual X server (Xvfb) of the test's own with a window manager (openbox) in charge of
// it, unless asked for a bare one; both stop when this goes. Needs a running event loop while it
// waits for them.
class XServer
{
public:
    explicit XServer(bool withWindowManager = true)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty()) {
            m_error = QStringLiteral("Xvfb and openbox are needed (scripts/install-deps.sh)");
            return;
        }
        if (!m_home.isValid()) {
            m_error = QStringLiteral("no folder for the window manager's settings");
            return;
        }
        m_display = startServer(xvfb);
        if (m_display.isEmpty()) {
            m_error = QStringLiteral("no X server could be started");
            return;
        }
        if (withWindowManager && !startWindowManager(openbox)) {
            m_error = QStringLiteral("the window manager did not take charge of the display: ")
                + QString::fromLocal8Bit(m_windowManager.readAllStandardError());
            m_display.clear();
        }
    }

    ~XServer()
    {
        m_windowManager.kill();
        m_windowManager.waitForFinished();
        stopServer();
    }

    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // The display name (":NNN"), empty when the server or the window manager did not start.
    QString display() const { return m_display; }
    QString errorString() const { return m_error; }

    // Stops the server while its clients still run; true once it has quit.
    bool stopServer()
    {
        if (m_server.state() == QProcess::NotRunning) {
            return true;
        }
        // Terminated, not killed, so that the server removes its lock file and sockets.
        m_server.terminate();
        if (m_server.waitForFinished()) {
            return true;
        }
        m_server.kill();
        m_server.waitForFinished();
        return false;
    }

    // For QProcess::setChildProcessModifier: children die with the test, also when it is killed.
    static void dieWithParent() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

    // Waits until x11-test-window, started with --video, says its picture is on the screen; false
    // with a warning of what it said when it did not within the time.
    static bool waitForPicture(QProcess &window, int timeout = 30000)
    {
        QByteArray said;
        const bool painted = QTest::qWaitFor(
            [&] {
                said += window.readAllStandardOutput();
                return said.contains("painted ") || window.state() == QProcess::NotRunning;
            },
            timeout);
        if (!painted || !said.contains("painted ")) {
            qWarning() << "the test window did not paint; state" << window.state() << "said" << said
                       << window.readAllStandardError();
            return false;
        }
        return true;
    }

    // How many windows the window manager lists, -1 before it lists any.
    static int managedWindows(const QString &display)
    {
        const Connection connection = connect(display);
        return xcb_connection_has_error(connection.get()) ? -1 : managedWindows(connection.get());
    }

private:
    using Connection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)>;

    static Connection connect(const QString &display)
    {
        return Connection(xcb_connect(display.toLocal8Bit().constData(), nullptr), xcb_disconnect);
    }

    static int managedWindows(xcb_connection_t *c)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const QByteArray name = "_NET_CLIENT_LIST";
        const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void *)> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr),
            std::free);
        if (!atom || atom->atom == XCB_ATOM_NONE) {
            return -1;
        }
        const std::unique_ptr<xcb_get_property_reply_t, void (*)(void *)> list(
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1024),
                                   nullptr),
            std::free);
        if (!list || list->type != XCB_ATOM_WINDOW) {
            return -1;
        }
        return xcb_get_property_value_length(list.get()) / 4;
    }

    // A window manager is in charge once it redirects the mapping of top-level windows (so a
    // window mapped from now on is managed) and has published its client list.
    static bool windowManagerRuns(const QString &display)
    {
        const Connection connection = connect(display);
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
        if (!refused) {
            return false;
        }
        return managedWindows(c) >= 0;
    }

    // The process that holds the lock of an X display, 0 when none does.
    static qint64 displayLockOwner(int display)
    {
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(display));
        if (!lock.open(QIODevice::ReadOnly)) {
            return 0;
        }
        return lock.readAll().trimmed().toLongLong();
    }

    // A display is taken while its lock file names a live process (Xvfb clears a stale one
    // itself), or when it has a socket but no lock file.
    static bool displayTaken(int display)
    {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display))) {
            const qint64 owner = displayLockOwner(display);
            return owner == 0 || QFile::exists(QStringLiteral("/proc/%1").arg(owner));
        }
        return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display));
    }

    // Holds the lock under which tests/support/with-x.sh and this choose a display and start its
    // server, one at a time: two servers that both find a number free would share it, and the
    // later one would take the socket from the first one's clients.
    class DisplayChoice
    {
    public:
        DisplayChoice()
            : m_fd(::open("/tmp/halvorn-x.lock", O_RDONLY | O_CREAT | O_CLOEXEC, 0666))
        {
            if (m_fd >= 0) {
                while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
                }
            }
        }
        ~DisplayChoice()
        {
            if (m_fd >= 0) {
                ::close(m_fd);
            }
        }
        DisplayChoice(const DisplayChoice &) = delete;
        DisplayChoice &operator=(const DisplayChoice &) = delete;

    private:
        int m_fd;
    };

    // Starts Xvfb on a display of its own and gives that display. The server claims the number
    // through its lock file, as every X server does (Xvfb's -displayfd takes none), and the
    // display is ours once the lock names our server and the server answers; one of someone
    // else's that claimed it first only makes this try the next.
    QString startServer(const QString &xvfb)
    {
        const DisplayChoice choice;
        for (int display = 100; display < 1100; ++display) {
            if (displayTaken(display)) {
                continue;
            }
            const QString name = u':' + QString::number(display);
            m_server.setChildProcessModifier(dieWithParent);
            // Without -noreset the server resets when its last client leaves, and refuses
            // connections meanwhile: the probe below is such a client.
            m_server.start(xvfb,
                           { name, QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("800x600x24") });
            if (!m_server.waitForStarted()) {
                return {};
            }
            QDeadlineTimer deadline(60000);
            while (m_server.state() == QProcess::Running && !deadline.hasExpired()) {
                if (displayLockOwner(display) == m_server.processId()
                    && !xcb_connection_has_error(connect(name).get())) {
                    return name;
                }
                QTest::qWait(20);
            }
            m_server.kill();
            m_server.waitForFinished();
            if (deadline.hasExpired()) {
                return {};
            }
        }
        return {};
    }

    bool startWindowManager(const QString &openbox)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.setChildProcessModifier(dieWithParent);
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            // The check below holds the redirection for a moment: a window manager that tried
            // to take it just then gave up and left, so it starts again.
            if (m_windowManager.state() == QProcess::NotRunning) {
                m_windowManager.start(openbox, { QStringLiteral("--sm-disable") });
                if (!m_windowManager.waitForStarted()) {
                    return false;
                }
            }
            if (windowManagerRuns(m_display)) {
                return windowManagerFrames(deadline);
            }
            QTest::qWait(50);
        }
        return false;
    }

    // openbox takes the redirection and lists its clients before it is done starting, and a
    // window mapped in between is dropped: it stays unmapped for good. So the window manager is
    // in charge once it has framed a window of ours, mapped again while it has not; the window
    // goes again, so that a test starts with none listed.
    bool windowManagerFrames(const QDeadlineTimer &deadline) const
    {
        const Connection connection = connect(m_display);
        xcb_connection_t *const c = connection.get();
        if (xcb_connection_has_error(c)) {
            return false;
        }
        const xcb_screen_t *const screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        bool framed = false;
        QDeadlineTimer mapAgain(0);
        while (!framed && !deadline.hasExpired()) {
            if (mapAgain.hasExpired()) {
                xcb_map_window(c, probe);
                xcb_flush(c);
                mapAgain.setRemainingTime(500);
            }
            QTest::qWait(20);
            framed = managedWindows(c) > 0;
        }
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        while (framed && managedWindows(c) != 0 && !deadline.hasExpired()) {
            QTest::qWait(20);
        }
        return framed && managedWindows(c) == 0;
    }

    QTemporaryDir m_home;
    QString m_display;
    QString m_error;
    QProcess m_server;
    QProcess m_windowManager;
};
