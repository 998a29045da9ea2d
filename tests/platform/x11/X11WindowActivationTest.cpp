#include "platform/x11/X11WindowActivation.h"

#include "platform/x11/X11Connection.h"

#include "support/XServer.h"

#include <QProcess>
#include <QTest>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

using namespace Qt::StringLiterals;

namespace {

// A connection with the EWMH atoms, for looking at what the window manager did.
struct Probe
{
    explicit Probe(const QString &display)
    {
        connection = xcb_connect(display.toLocal8Bit().constData(), &screen);
        ready = !xcb_connection_has_error(connection)
            && xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr);
    }
    ~Probe()
    {
        if (ready) {
            xcb_ewmh_connection_wipe(&ewmh);
        }
        xcb_disconnect(connection);
    }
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
        xcb_ewmh_get_windows_reply_wipe(&clients);
        return count;
    }

    // The process of the active window; 0 when none is active.
    qint64 activePid()
    {
        xcb_window_t active = XCB_NONE;
        uint32_t pid = 0;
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
    QProcess *launch(const QStringList &arguments);

    std::unique_ptr<XServer> m_x;
    QString m_display;
    std::vector<std::unique_ptr<QProcess>> m_launched;
};

void X11WindowActivationTest::initTestCase()
{
    m_x = std::make_unique<XServer>();
    m_display = m_x->display();
    QVERIFY2(!m_display.isEmpty(), qPrintable(m_x->errorString()));
}

void X11WindowActivationTest::cleanupTestCase()
{
    for (const std::unique_ptr<QProcess> &process : m_launched) {
        process->kill();
        process->waitForFinished();
    }
    m_launched.clear();
    m_x.reset();
}

QProcess *X11WindowActivationTest::launch(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, m_display);
    process->setProcessEnvironment(environment);
    process->setChildProcessModifier(XServer::dieWithParent);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral(HALVORN_X11_TEST_WINDOW), arguments);
    m_launched.push_back(std::move(process));
    return m_launched.back().get();
}

void X11WindowActivationTest::activatesTheAppsWindows()
{
    Probe probe(m_display);
    QVERIFY(probe.ready);
    // Windows mapped while openbox is still settling in can stay unmanaged (they are never
    // reparented); the first app is launched again once when that happens.
    QProcess *editor = launch({ u"--instance"_s, u"editor"_s, u"--windows"_s, u"2"_s });
    QVERIFY(editor->waitForStarted());
    if (!QTest::qWaitFor([&] { return probe.managedWindows() == 2; }, 5000)) {
        editor->kill();
        editor->waitForFinished();
        editor = launch({ u"--instance"_s, u"editor"_s, u"--windows"_s, u"2"_s });
        QVERIFY(editor->waitForStarted());
    }
    QTRY_COMPARE_WITH_TIMEOUT(probe.managedWindows(), 2, 20000);
    QProcess *viewer = launch({ u"--instance"_s, u"viewer"_s });
    QVERIFY(viewer->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(probe.managedWindows(), 3, 20000);

    // Whether the window manager focuses a new window on its own depends on its load; start
    // from the viewer being active by asking for it.
    X11Connection connection(m_display);
    X11WindowActivation activation(connection);
    // Each of an app's windows is asked for in turn, and the window manager names no active
    // window for a moment between two of them: the wait ends at the first look that finds the
    // app active, never on a second look that may fall in that moment.
    qint64 seen = 0;
    const auto becomesActive = [&](const QProcess &app) {
        return QTest::qWaitFor([&] { return (seen = probe.activePid()) == app.processId(); }, 20000);
    };
    QVERIFY(activation.activate(qint32(viewer->processId())));
    QVERIFY2(becomesActive(*viewer), qPrintable(u"the active window's process is %1"_s.arg(seen)));

    QVERIFY(activation.activate(qint32(editor->processId())));
    QVERIFY2(becomesActive(*editor), qPrintable(u"the active window's process is %1"_s.arg(seen)));

    QVERIFY(activation.activate(qint32(viewer->processId())));
    QVERIFY2(becomesActive(*viewer), qPrintable(u"the active window's process is %1"_s.arg(seen)));
}

void X11WindowActivationTest::refusesProcessesWithoutWindows()
{
    X11Connection connection(m_display);
    X11WindowActivation activation(connection);
    QVERIFY(!activation.activate(qint32(QCoreApplication::applicationPid())));
    QVERIFY(!activation.activate(0));
    QVERIFY(!activation.activate(-1));
}

void X11WindowActivationTest::activatesNothingWithoutServer()
{
    X11Connection nowhere(u":64999"_s);
    X11WindowActivation activation(nowhere);
    QVERIFY(!activation.activate(qint32(QCoreApplication::applicationPid())));
}

QTEST_GUILESS_MAIN(X11WindowActivationTest)
#include "X11WindowActivationTest.moc"
