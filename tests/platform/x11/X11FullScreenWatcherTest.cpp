#include "platform/x11/X11FullScreenWatcher.h"

#include "model/diagnostics/ProbeCounters.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowControl.h"
#include "support/XReplyWaits.h"
#include "support/XServer.h"
#include "support/XTools.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Waits in an event loop of its own, which picks up the X events that requests read on the way.
bool framesBecome(const X11FullScreenWatcher &watcher, const QList<QRect> &expected)
{
    QSignalSpy changed(&watcher, &FullScreenWatcher::changed);
    QDeadlineTimer deadline(10000);
    while (watcher.frames() != expected && !deadline.hasExpired()) {
        changed.wait(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    return watcher.frames() == expected;
}

} // namespace

// With Qt on the X server it watches (with-x.sh), so the displays are the server's.
class X11FullScreenWatcherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void reportsTheFullScreenState();
    void reportsWindowsCoveringADisplay_data();
    void reportsWindowsCoveringADisplay();
    void tellsWhenAnotherWindowComesToTheFront();
    void tellsOfAWindowComingToTheFrontBeforeItsFirstReading();
    void readsNothingWhileItsOwnWindowIsInFront();
    void followsProgramsStartingTogetherWithoutWaitingForTheServer();

private:
    std::optional<ControlledWindow> launch(const QStringList &arguments);

    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<X11WindowControl> m_control;
    std::vector<std::unique_ptr<QProcess>> m_windows;
};

void X11FullScreenWatcherTest::initTestCase()
{
    m_x = std::make_unique<X11Connection>();
    QVERIFY(m_x->isConnected());
    m_control = std::make_unique<X11WindowControl>(*m_x);
}

void X11FullScreenWatcherTest::cleanup()
{
    for (const auto &window : m_windows) {
        window->kill();
        window->waitForFinished();
    }
    m_windows.clear();
    QVERIFY(QTest::qWaitFor([this] { return m_control->windows().isEmpty(); }, 5000));
}

std::optional<ControlledWindow> X11FullScreenWatcherTest::launch(const QStringList &arguments)
{
    auto &process = m_windows.emplace_back(std::make_unique<QProcess>());
    process->setChildProcessModifier(XServer::dieWithParent);
    process->start(QStringLiteral(HALVORN_X11_TEST_WINDOW), arguments);
    if (!process->waitForStarted()) {
        return std::nullopt;
    }
    std::optional<ControlledWindow> found;
    // No window in time leaves `found` empty, which the caller checks.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (const ControlledWindow &window : m_control->windows()) {
                if (window.pid == qint32(process->processId()) && window.shown
                    && m_control->activeWindow() == window.id) {
                    found = window;
                }
            }
            return found.has_value();
        },
        20000));
    return found;
}

void X11FullScreenWatcherTest::reportsTheFullScreenState()
{
    X11FullScreenWatcher watcher(*m_x);
    QSignalSpy changed(&watcher, &FullScreenWatcher::changed);
    const auto window = launch({ u"--title"_s, u"Player"_s });
    QVERIFY(window);
    QCOMPARE(watcher.frames(), QList<QRect>());

    // Maximised over a display without panels: it covers the display, yet is not full screen.
    // Read with counting off, it counts nothing.
    ProbeCounters::setEnabled(false);
    ProbeCounters::shared().reset();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    XTools::run(
        u"wmctrl"_s,
        { u"-i"_s, u"-r"_s, QString::number(window->id), u"-b"_s, u"add,maximized_vert,maximized_horz"_s });
    QVERIFY(QTest::qWaitFor([&] { return m_control->window(window->id)->frame == QRectF(screen); }, 10000));
    QSignalSpy settled(&watcher, &FullScreenWatcher::changed);
    settled.wait(300);
    QCOMPARE(watcher.frames(), QList<QRect>());
    QCOMPARE(ProbeCounters::shared().snapshot().value(toString(Probe::axWindowRead)), 0);

    ProbeCounters::setEnabled(true);
    const qint64 scans = ProbeCounters::shared().snapshot().value(toString(Probe::axWindowRead));
    XTools::run(u"wmctrl"_s, { u"-i"_s, u"-r"_s, QString::number(window->id), u"-b"_s, u"add,fullscreen"_s });
    QVERIFY(framesBecome(watcher, { screen }));
    QVERIFY(ProbeCounters::shared().snapshot().value(toString(Probe::axWindowRead)) > scans);

    XTools::run(u"xdotool"_s, { u"windowminimize"_s, QString::number(window->id) });
    QVERIFY(framesBecome(watcher, {}));
}

void X11FullScreenWatcherTest::reportsWindowsCoveringADisplay_data()
{
    QTest::addColumn<int>("inset");
    QTest::addColumn<bool>("reported");
    QTest::newRow("inset 2 px") << 2 << true;
    QTest::newRow("inset 4 px") << 4 << false;
}

void X11FullScreenWatcherTest::reportsWindowsCoveringADisplay()
{
    QFETCH(int, inset);
    QFETCH(bool, reported);

    X11FullScreenWatcher watcher(*m_x);
    const auto window = launch({ u"--undecorated"_s, u"--title"_s, u"Borderless"_s });
    QVERIFY(window);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect covering = screen.adjusted(inset, inset, -inset, -inset);
    QVERIFY(m_control->moveResize(window->id, covering));
    const QList<QRect> expected = reported ? QList<QRect> { covering } : QList<QRect>();
    QVERIFY(framesBecome(watcher, expected));
    // Nothing else arrives that would change it.
    QSignalSpy changed(&watcher, &FullScreenWatcher::changed);
    changed.wait(200);
    QCOMPARE(watcher.frames(), expected);
}

void X11FullScreenWatcherTest::tellsWhenAnotherWindowComesToTheFront()
{
    const auto first = launch({ u"--title"_s, u"First"_s });
    const auto second = launch({ u"--title"_s, u"Second"_s });
    QVERIFY(first && second);
    X11FullScreenWatcher watcher(*m_x);
    QSignalSpy activeChanged(&watcher, &FullScreenWatcher::activeChanged);

    // Its own moves are not a change of the window in front.
    QVERIFY(m_control->moveResize(second->id, second->frame.translated(30, 20)));
    QVERIFY(!activeChanged.wait(300));

    QVERIFY(m_control->activate(first->id));
    QVERIFY(activeChanged.wait(10000));
    QCOMPARE(activeChanged.count(), 1);
}

// A window that comes to the front before the watcher first reads what is in front, as on a busy
// machine, is still another window coming to the front. The server is held for this connection
// alone from before the watcher is made until the active window has changed, so that its first
// reading comes after.
void X11FullScreenWatcherTest::tellsOfAWindowComingToTheFrontBeforeItsFirstReading()
{
    const auto first = launch({ u"--title"_s, u"First"_s });
    const auto second = launch({ u"--title"_s, u"Second"_s });
    QVERIFY(first && second);
    QVERIFY(m_control->activate(second->id));
    xcb_connection_t *const c = m_x->connection();
    xcb_grab_server(c);
    X11FullScreenWatcher watcher(*m_x);
    QSignalSpy activeChanged(&watcher, &FullScreenWatcher::activeChanged);
    // As the window manager does when the first window comes to the front.
    xcb_ewmh_set_active_window(m_x->ewmh(), m_x->screenNumber(), first->id);
    xcb_ungrab_server(c);
    m_x->flush();
    QVERIFY(activeChanged.wait(10000));
    QCOMPARE(activeChanged.count(), 1);
}

void X11FullScreenWatcherTest::readsNothingWhileItsOwnWindowIsInFront()
{
    QWindow own;
    own.setGeometry(QGuiApplication::primaryScreen()->geometry());
    own.show();
    own.requestActivate();
    QVERIFY(QTest::qWaitFor([&] { return m_control->activeWindow() == quint32(own.winId()); }, 10000));

    ProbeCounters::setEnabled(true);
    ProbeCounters::shared().reset();
    X11FullScreenWatcher watcher(*m_x);
    QCOMPARE(watcher.frames(), QList<QRect>());
    // A change of its own window in front is looked at, yet nothing is read for it.
    own.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(10, 10, -10, -10));
    QSignalSpy changed(&watcher, &FullScreenWatcher::changed);
    changed.wait(300);
    QCOMPARE(watcher.frames(), QList<QRect>());
    QCOMPARE(ProbeCounters::shared().snapshot().value(toString(Probe::axWindowRead)), 0);
    ProbeCounters::setEnabled(false);
}

// Programs starting together bring their windows to the front one after another: the watcher
// follows them on its own connection, so the main thread waits for no reply of the X server
// however many come, and it finds the last one full screen.
void X11FullScreenWatcherTest::followsProgramsStartingTogetherWithoutWaitingForTheServer()
{
    X11FullScreenWatcher watcher(*m_x);
    QSignalSpy activeChanged(&watcher, &FullScreenWatcher::activeChanged);
    XReplyWaits waits;
    const auto start = [this](const QStringList &arguments) {
        auto &process = m_windows.emplace_back(std::make_unique<QProcess>());
        process->setChildProcessModifier(XServer::dieWithParent);
        process->start(QStringLiteral(HALVORN_X11_TEST_WINDOW), arguments);
        return process->waitForStarted();
    };
    constexpr int together = 19;
    for (int n = 0; n < together; ++n) {
        QVERIFY(start({ u"--title"_s, u"Together %1"_s.arg(n) }));
    }
    // Asked of the window manager by a tool of its own, not on this thread.
    QVERIFY(QTest::qWaitFor([] { return XTools::run(u"wmctrl"_s, { u"-l"_s }).count(u'\n') >= together; },
                            30000));
    QVERIFY(start({ u"--title"_s, u"Last"_s, u"--fullscreen"_s }));
    QVERIFY(framesBecome(watcher, { QGuiApplication::primaryScreen()->geometry() }));
    QVERIFY(activeChanged.count() > 0);
    QVERIFY2(waits.count() == 0,
             qPrintable(u"replies awaited on the main thread: %1 for %2 windows in front"_s.arg(waits.count())
                            .arg(activeChanged.count())));
}

QTEST_MAIN(X11FullScreenWatcherTest)
#include "X11FullScreenWatcherTest.moc"
