#include "platform/x11/X11Connection.h"

#include "platform/x11/X11DisplayList.h"
#include "platform/x11/X11DockWindowSystem.h"
#include "platform/x11/X11FullScreenWatcher.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11PointerMonitor.h"
#include "platform/x11/X11RunningApps.h"
#include "platform/x11/X11Support.h"
#include "platform/x11/X11WindowActivation.h"
#include "platform/x11/X11WindowControl.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>

using namespace Qt::StringLiterals;

namespace {

// Returns once the server has handled every request sent before on the connection.
void sync(xcb_connection_t *c)
{
    X11Support::reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The sockets this process holds to an X server: one per connection, whoever opened it.
int xConnections()
{
    int count = 0;
    const QStringList fds = QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System);
    for (const QString &name : fds) {
        sockaddr_un peer {};
        socklen_t length = sizeof peer;
        if (::getpeername(name.toInt(), reinterpret_cast<sockaddr *>(&peer), &length) != 0
            || peer.sun_family != AF_UNIX || length <= offsetof(sockaddr_un, sun_path)) {
            continue;
        }
        // Abstract addresses start with a zero byte.
        const QByteArray path(peer.sun_path, qsizetype(length - offsetof(sockaddr_un, sun_path)));
        count += path.contains("/.X11-unix/X") ? 1 : 0;
    }
    return count;
}

// The threads of this process that run nicer than its main thread.
int threadsBehindTheMainThread()
{
    const auto niceOf = [](const QString &task) {
        QFile file(u"/proc/self/task/"_s + task + u"/stat"_s);
        if (!file.open(QIODevice::ReadOnly)) {
            return 0;
        }
        // After the thread's name in parentheses, the state comes first and the nice value 17th.
        const QByteArray stat = file.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 1).trimmed().split(' ');
        return fields.size() > 16 ? fields.at(16).toInt() : 0;
    };
    const QString main = QString::number(QCoreApplication::applicationPid());
    const int mainNice = niceOf(main);
    int count = 0;
    for (const QString &task : QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        count += task != main && niceOf(task) > mainNice ? 1 : 0;
    }
    return count;
}

// Another client of the display, for windows and properties the facilities are to hear about.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    bool isConnected() const { return !xcb_connection_has_error(m_connection); }
    xcb_connection_t *connection() const { return m_connection; }

    // An unmapped window of its own.
    xcb_window_t createWindow()
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        sync(m_connection);
        return window;
    }

    void setProperty(xcb_window_t window, const char *name, uint32_t value)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, X11Support::atom(m_connection, name),
                            XCB_ATOM_CARDINAL, 32, 1, &value);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection;
};

// What the connection asks the server to report on a window for this client.
uint32_t selectedEvents(X11Connection &x, xcb_window_t window)
{
    xcb_connection_t *const c = x.connection();
    const auto attributes = X11Support::reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes ? attributes->your_event_mask : 0xffffffff;
}

} // namespace

class X11ConnectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void facilitiesOpenNoConnectionOfTheirOwn();
    void eachFacilityHearsItsOwnEvents();
    void dispatchesByTypeAndWindow();
    void hearsAnEventReadWithAReplyInALoopThatNeverSleeps();
    void selectionsOfFacilitiesAddUp_data();
    void selectionsOfFacilitiesAddUp();

private:
    QProcess *launch(const QString &title);

    std::vector<std::unique_ptr<QProcess>> m_launched;
};

void X11ConnectionTest::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
}

void X11ConnectionTest::cleanupTestCase()
{
    for (const std::unique_ptr<QProcess> &process : m_launched) {
        process->kill();
        process->waitForFinished();
    }
    m_launched.clear();
}

QProcess *X11ConnectionTest::launch(const QString &title)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral(HALVORN_X11_TEST_WINDOW), { u"--instance"_s, title, u"--title"_s, title });
    m_launched.push_back(std::move(process));
    return m_launched.back().get();
}

void X11ConnectionTest::facilitiesOpenNoConnectionOfTheirOwn()
{
    const int before = xConnections();
    QVERIFY(before >= 1); // Qt's own
    X11Connection x;
    QVERIFY(x.isConnected());
    QCOMPARE(xConnections(), before + 1);

    X11WindowControl control(x);
    X11DisplayList displays(x, control);
    X11DockWindowSystem windows(x);
    X11PointerMonitor pointer(x);
    X11FullScreenWatcher fullScreen(x);
    X11HotKeys hotKeys(x);
    QTemporaryDir entries;
    X11RunningApps apps(x, { entries.path() }, u"/proc"_s);
    X11WindowActivation activation(x);
    // Put each to work once, as the program does.
    QVERIFY(!displays.displays().isEmpty());
    pointer.setActive(true);
    pointer.position();
    QVERIFY(hotKeys.add(1, { 1, 6400 })); // Ctrl+Alt+Super+S
    apps.list();
    activation.activate(qint32(QCoreApplication::applicationPid()));
    control.windows();
    // But for the three that watch other programs' windows, which wait for the server on threads
    // and connections of their own.
    QTRY_COMPARE_WITH_TIMEOUT(xConnections(), before + 4, 10000);
    // Those threads run behind the main thread: on a core they share, a burst of windows read
    // there leaves the main thread its turn.
    QTRY_COMPARE_WITH_TIMEOUT(threadsBehindTheMainThread(), 3, 10000);
}

// The running apps hear the window manager's client list change on the root window and the hot
// keys their key, on the one connection; a full-screen watcher that came and went (it also
// watches the root window) takes nothing away from them.
void X11ConnectionTest::eachFacilityHearsItsOwnEvents()
{
    X11Connection x;
    QVERIFY(x.isConnected());
    QTemporaryDir entries;
    X11RunningApps apps(x, { entries.path() }, u"/proc"_s);
    X11HotKeys hotKeys(x);
    QSignalSpy appsChanged(&apps, &RunningAppsSource::changed);
    QSignalSpy pressed(&hotKeys, &HotKeys::pressed);
    QVERIFY(hotKeys.add(7, { 2, 6400 })); // Ctrl+Alt+Super+D
    {
        X11FullScreenWatcher fullScreen(x);
        QCOMPARE(fullScreen.frames(), QList<QRect>());
    }

    QProcess *window = launch(u"listed"_s);
    QVERIFY(window->waitForStarted());
    QVERIFY(appsChanged.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(!apps.list().isEmpty(), 20000);
    QCOMPARE(pressed.count(), 0);

    QProcess xdotool;
    xdotool.start(u"xdotool"_s, { u"key"_s, u"ctrl+alt+super+d"_s });
    QVERIFY(xdotool.waitForFinished());
    QTRY_COMPARE_WITH_TIMEOUT(pressed.count(), 1, 10000);
    QCOMPARE(pressed.first().first().toInt(), 7);
}

void X11ConnectionTest::dispatchesByTypeAndWindow()
{
    X11Connection x;
    OtherClient other;
    QVERIFY(x.isConnected() && other.isConnected());
    const xcb_window_t watched = other.createWindow();
    const xcb_window_t elsewhere = other.createWindow();
    x.selectEvents(watched, XCB_EVENT_MASK_PROPERTY_CHANGE);
    x.selectEvents(elsewhere, XCB_EVENT_MASK_PROPERTY_CHANGE);
    sync(x.connection());

    QList<xcb_window_t> onWatched;
    QList<xcb_window_t> onAny;
    int structure = 0;
    auto one = std::make_unique<QObject>();
    QObject two;
    x.subscribe(XCB_PROPERTY_NOTIFY, watched, one.get(),
                [&](const xcb_generic_event_t *event) { onWatched << X11Connection::eventWindow(event); });
    x.subscribe(XCB_PROPERTY_NOTIFY, XCB_NONE, &two,
                [&](const xcb_generic_event_t *event) { onAny << X11Connection::eventWindow(event); });
    x.subscribe(XCB_CONFIGURE_NOTIFY, XCB_NONE, &two, [&](const xcb_generic_event_t *) { ++structure; });

    other.setProperty(elsewhere, "HALVORN_TEST", 1);
    other.setProperty(watched, "HALVORN_TEST", 2);
    QTRY_COMPARE(onAny, (QList<xcb_window_t> { elsewhere, watched }));
    QCOMPARE(onWatched, QList<xcb_window_t> { watched });

    // A receiver that is gone hears nothing more; the others still do.
    one.reset();
    other.setProperty(watched, "HALVORN_TEST", 3);
    QTRY_COMPARE(onAny.size(), 3);
    QCOMPARE(onWatched.size(), 1);
    QCOMPARE(structure, 0);
}

// Waiting for a reply reads the events the server sent before it off the socket into xcb's queue,
// and the socket then tells of nothing more. Such an event is heard also when the event loop is
// only turned over and over and never sleeps, as a test's wait or a busy program turns it.
void X11ConnectionTest::hearsAnEventReadWithAReplyInALoopThatNeverSleeps()
{
    X11Connection x;
    OtherClient other;
    QVERIFY(x.isConnected() && other.isConnected());
    const xcb_window_t window = other.createWindow();
    x.selectEvents(window, XCB_EVENT_MASK_PROPERTY_CHANGE);
    sync(x.connection());
    int heard = 0;
    QObject receiver;
    x.subscribe(XCB_PROPERTY_NOTIFY, window, &receiver, [&](const xcb_generic_event_t *) { ++heard; });

    other.setProperty(window, "HALVORN_TEST", 1);
    // The server has sent the event before it answers the second round trip, which reads both.
    sync(other.connection());
    sync(x.connection());
    QVERIFY2(QTest::qWaitFor([&] { return heard == 1; }), qPrintable(u"heard %1 events"_s.arg(heard)));
}

void X11ConnectionTest::selectionsOfFacilitiesAddUp_data()
{
    QTest::addColumn<QList<int>>("steps"); // positive: select the mask, negative: take it back
    QTest::addColumn<uint32_t>("selected");
    const int property = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const int structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    QTest::newRow("two facilities") << QList<int> { property, structure } << uint32_t(property | structure);
    QTest::newRow("one leaves, the other stays")
        << QList<int> { property, structure, -structure } << uint32_t(property);
    QTest::newRow("the same mask twice, taken back once")
        << QList<int> { property, property, -property } << uint32_t(property);
    QTest::newRow("all taken back") << QList<int> { property, structure, -property, -structure } << 0u;
    QTest::newRow("taking back what was never asked")
        << QList<int> { property, -structure } << uint32_t(property);
}

void X11ConnectionTest::selectionsOfFacilitiesAddUp()
{
    QFETCH(QList<int>, steps);
    QFETCH(uint32_t, selected);
    X11Connection x;
    OtherClient other;
    QVERIFY(x.isConnected() && other.isConnected());
    const xcb_window_t window = other.createWindow();
    for (const int step : std::as_const(steps)) {
        if (step > 0) {
            x.selectEvents(window, uint32_t(step));
        } else {
            x.deselectEvents(window, uint32_t(-step));
        }
    }
    QCOMPARE(selectedEvents(x, window), selected);
}

QTEST_MAIN(X11ConnectionTest)
#include "X11ConnectionTest.moc"
