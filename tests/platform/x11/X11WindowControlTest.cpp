#include "platform/x11/X11WindowControl.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DisplayList.h"
#include "platform/x11/X11Support.h"
#include "support/XReplyWaits.h"
#include "support/XServer.h"
#include "support/XTools.h"

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// With Qt on the X server it lists (with-x.sh), so Qt's displays are the server's.
class X11WindowControlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void followsWhatOthersDoToTheWindows();
    void listsItsOwnRequestsAtOnce();
    void aControlMadeNowListsTheWindowsOpenAlready();
    // Last: the window manager sizes a window of a later test whose id one of the many had
    // before at that one's size.
    void takesTheRoomPanelsReserveAmongManyWindowsWithoutWaitingForTheServer();
    void listsManyWindowsWithoutWaitingForTheServer();

private:
    QProcess *start(const QStringList &arguments);
    // The listed windows of the process.
    QList<ControlledWindow> listed(const QProcess *process) const;
    // The process's one listed window once it shows; nothing when it never did.
    std::optional<ControlledWindow> shownWindow(const QProcess *process) const;
    // The window as listed; one of id 0 once it is not.
    ControlledWindow listedWindow(quint32 id) const;

    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<X11WindowControl> m_control;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

void X11WindowControlTest::initTestCase()
{
    m_x = std::make_unique<X11Connection>();
    QVERIFY(m_x->isConnected());
    m_control = std::make_unique<X11WindowControl>(*m_x);
    QVERIFY(m_control->isTrusted());
}

void X11WindowControlTest::cleanup()
{
    for (const auto &process : m_processes) {
        process->kill();
        process->waitForFinished();
    }
    m_processes.clear();
    QVERIFY(QTest::qWaitFor([this] { return m_control->windows().isEmpty(); }, 10000));
}

QProcess *X11WindowControlTest::start(const QStringList &arguments)
{
    auto &process = m_processes.emplace_back(std::make_unique<QProcess>());
    process->setChildProcessModifier(XServer::dieWithParent);
    process->start(QStringLiteral(HALVORN_X11_TEST_WINDOW), arguments);
    return process->waitForStarted() ? process.get() : nullptr;
}

QList<ControlledWindow> X11WindowControlTest::listed(const QProcess *process) const
{
    QList<ControlledWindow> windows = m_control->windows();
    windows.removeIf(
        [pid = qint32(process->processId())](const ControlledWindow &window) { return window.pid != pid; });
    return windows;
}

std::optional<ControlledWindow> X11WindowControlTest::shownWindow(const QProcess *process) const
{
    std::optional<ControlledWindow> found;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            const QList<ControlledWindow> windows = listed(process);
            if (windows.size() == 1 && windows.first().shown) {
                found = windows.first();
            }
            return found.has_value();
        },
        20000));
    return found;
}

ControlledWindow X11WindowControlTest::listedWindow(quint32 id) const
{
    const QList<ControlledWindow> windows = m_control->windows();
    const auto found = std::find_if(windows.cbegin(), windows.cend(),
                                    [id](const ControlledWindow &window) { return window.id == id; });
    return found == windows.cend() ? ControlledWindow() : *found;
}

// At start, before its watcher has listed anything, windows that a run which ended left moved
// are looked for: the windows already open are there all the same.
void X11WindowControlTest::aControlMadeNowListsTheWindowsOpenAlready()
{
    const QProcess *program = start({ u"--title"_s, u"Open already"_s });
    QVERIFY(program);
    const std::optional<ControlledWindow> shown = shownWindow(program);
    QVERIFY(shown);
    X11WindowControl fresh(*m_x);
    const QList<ControlledWindow> windows = fresh.windows();
    QVERIFY(std::any_of(windows.cbegin(), windows.cend(),
                        [&](const ControlledWindow &window) { return window.id == shown->id; }));
}

// Another program's panel along the bottom among hundreds of windows, as when the dock starts in
// a session that restored its programs: the room the panel reserves is taken off the display as
// the window list's watcher reads it, and reading the displays, as the dock does at start and
// whenever it lays itself out, waits for no reply about the windows on the main thread (one tells
// the desktop's size).
void X11WindowControlTest::takesTheRoomPanelsReserveAmongManyWindowsWithoutWaitingForTheServer()
{
    constexpr int many = 300;
    const QProcess *program = start(
        { u"--title"_s, u"Many"_s, u"--windows"_s, QString::number(many), u"--size"_s, u"180x100"_s });
    QVERIFY(program);
    QVERIFY(QTest::qWaitFor([&] { return listed(program).size() == many; }, 60000));
    X11DisplayList displays(*m_x, *m_control);
    const DisplayInfo before = displays.displays().value(0);
    QCOMPARE(before.available, before.geometry);

    // A panel 60 pixels tall along the whole bottom edge, reserving its band.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> other(xcb_connect(nullptr, nullptr),
                                                                                xcb_disconnect);
    xcb_connection_t *const c = other.get();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t panel = xcb_generate_id(c);
    const uint16_t height = 60;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, screen->root, 0,
                      int16_t(screen->height_in_pixels - height), screen->width_in_pixels, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_atom_t dock = X11Support::atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, X11Support::atom(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    const uint32_t strut[] = { 0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, uint32_t(screen->width_in_pixels - 1) };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, X11Support::atom(c, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_map_window(c, panel);
    xcb_flush(c);

    const QRect free
        = X11Support::toLogical(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels - height));
    QTRY_COMPARE_WITH_TIMEOUT(displays.displays().value(0).available, free, 20000);
    XReplyWaits waits;
    const DisplayInfo after = displays.displays().value(0);
    const int awaited = waits.count();
    QCOMPARE(after.available, free);
    QVERIFY2(awaited <= 1,
             qPrintable(u"replies awaited on the main thread: %1 among %2 windows"_s.arg(awaited).arg(many)));
}

// A program that opens hundreds of windows, as when a session restores its programs: they are
// followed on a connection and thread of their own, so listing them, as the App Switcher does
// each time its panel opens, waits for no reply of the X server on the main thread.
void X11WindowControlTest::listsManyWindowsWithoutWaitingForTheServer()
{
    constexpr int many = 300;
    XReplyWaits waits;
    const QProcess *program = start(
        { u"--title"_s, u"Many"_s, u"--windows"_s, QString::number(many), u"--size"_s, u"180x100"_s });
    QVERIFY(program);
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<ControlledWindow> windows = listed(program);
            return windows.size() == many
                && std::all_of(windows.cbegin(), windows.cend(), [](const ControlledWindow &window) {
                       return window.shown && window.title == u"Many"_s && window.frame.width() > 180;
                   });
        },
        60000));
    QVERIFY2(
        waits.count() == 0,
        qPrintable(u"replies awaited on the main thread: %1 for %2 windows"_s.arg(waits.count()).arg(many)));
    // Read again before the watcher lists anything new, the list is the one given before: none
    // of the windows is converted again.
    const QList<ControlledWindow> once = m_control->windows();
    QVERIFY(m_control->windows().constData() == once.constData());
}

// What other programs and the window manager do to a window shows in the list a moment later as
// it is then.
void X11WindowControlTest::followsWhatOthersDoToTheWindows()
{
    QProcess *const program = start({ u"--title"_s, u"Followed"_s, u"--size"_s, u"300x200"_s });
    QVERIFY(program);
    const std::optional<ControlledWindow> window = shownWindow(program);
    QVERIFY(window);
    const QString id = QString::number(window->id);
    // Once the window as read now holds, the list shows it so.
    const auto becomes = [&](const std::function<bool(const ControlledWindow &)> &holds) {
        return QTest::qWaitFor(
            [&] {
                const std::optional<ControlledWindow> now = m_control->window(window->id);
                return now && holds(*now) && listedWindow(window->id) == *now;
            },
            10000);
    };

    XTools::run(u"xdotool"_s, { u"windowmove"_s, id, u"123"_s, u"77"_s });
    QVERIFY(
        becomes([&](const ControlledWindow &now) { return now.frame.topLeft() != window->frame.topLeft(); }));
    XTools::run(u"xdotool"_s, { u"windowsize"_s, id, u"350"_s, u"260"_s });
    QVERIFY(becomes([&](const ControlledWindow &now) { return now.frame.size() != window->frame.size(); }));
    XTools::run(u"xdotool"_s, { u"set_window"_s, u"--name"_s, u"Renamed"_s, id });
    QVERIFY(becomes([](const ControlledWindow &now) { return now.title == u"Renamed"_s; }));

    XTools::run(u"xdotool"_s, { u"windowminimize"_s, id });
    QVERIFY(becomes([](const ControlledWindow &now) { return now.minimized && !now.shown; }));
    // Openbox animates the restore: it moves the frame a step at a time with no word to the window.
    XTools::run(u"wmctrl"_s, { u"-i"_s, u"-a"_s, id });
    QVERIFY(becomes([](const ControlledWindow &now) { return !now.minimized && now.shown; }));

    // On a desktop that is not shown it does not show, whichever of the two changes.
    XTools::run(u"wmctrl"_s, { u"-n"_s, u"2"_s });
    XTools::run(u"wmctrl"_s, { u"-s"_s, u"1"_s });
    QVERIFY(becomes([](const ControlledWindow &now) { return !now.shown && !now.minimized; }));
    XTools::run(u"wmctrl"_s, { u"-s"_s, u"0"_s });
    QVERIFY(becomes([](const ControlledWindow &now) { return now.shown; }));
    XTools::run(u"wmctrl"_s, { u"-i"_s, u"-r"_s, id, u"-t"_s, u"1"_s });
    QVERIFY(becomes([](const ControlledWindow &now) { return !now.shown && !now.minimized; }));
    XTools::run(u"wmctrl"_s, { u"-n"_s, u"1"_s });
    QVERIFY(becomes([](const ControlledWindow &now) { return now.shown; }));

    program->kill();
    QTRY_COMPARE_WITH_TIMEOUT(listedWindow(window->id).id, 0u, 10000);
}

// A request waits for its effect, and a list read right after shows it, before the watcher has
// seen it.
void X11WindowControlTest::listsItsOwnRequestsAtOnce()
{
    const QProcess *closable
        = start({ u"--closable"_s, u"--title"_s, u"Closable"_s, u"--size"_s, u"300x200"_s });
    QVERIFY(closable);
    const std::optional<ControlledWindow> window = shownWindow(closable);
    QVERIFY(window);

    QVERIFY(m_control->setMinimized(window->id, true));
    QVERIFY(listedWindow(window->id).minimized);
    QVERIFY(m_control->setMinimized(window->id, false));
    QVERIFY(!listedWindow(window->id).minimized);
    QVERIFY(listedWindow(window->id).shown);

    const QRectF placed(QPointF(140, 90), window->frame.size() + QSizeF(20, 10));
    QVERIFY(m_control->moveResize(window->id, placed));
    QCOMPARE(listedWindow(window->id).frame, placed);

    QVERIFY(m_control->close(window->id));
    QCOMPARE(listedWindow(window->id).id, 0u);
}

QTEST_MAIN(X11WindowControlTest)
#include "X11WindowControlTest.moc"
