#include "model/diagnostics/ProbeCounters.h"
#include "model/dock/DockMetrics.h"
#include "platform/Compositing.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11PointerMonitor.h"
#include "platform/x11/X11Support.h"
#include "support/TestStore.h"
#include "support/X11ShownDocks.h"
#include "support/XServer.h"
#include "support/XTools.h"
#include "ui/dock/DockContentContainer.h"
#include "ui/dock/DockController.h"
#include "ui/dock/DockPanel.h"
#include "ui/dock/DockView.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <xcb/shape.h>

using namespace Qt::StringLiterals;

namespace {

using XTools::run;

// An empty dock at the left of the 1600 × 1200 screen, 8 points from the left and bottom edges.
const QRect emptyDockAtLeft(8, 1200 - 8 - int(DockMetrics::surfaceHeight), int(DockMetrics::narrowestDock),
                            int(DockMetrics::surfaceHeight));

QString id(const QWidget &window)
{
    return QString::number(window.winId());
}

QString xprop(const QWidget &window, const QString &name)
{
    return run(u"xprop"_s, { u"-id"_s, id(window), name }).trimmed();
}

// What the X server says of a window: its place on the desktop and whether it is mapped.
struct WindowInfo
{
    QRect geometry;
    bool mapped = false;
};

WindowInfo info(const QWidget &window)
{
    const QString out = run(u"xwininfo"_s, { u"-id"_s, id(window) });
    const auto number = [&](const QString &label) {
        const QRegularExpressionMatch match
            = QRegularExpression(QRegularExpression::escape(label) + u":\\s+(-?\\d+)"_s).match(out);
        return match.captured(1).toInt();
    };
    return { QRect(number(u"Absolute upper-left X"_s), number(u"Absolute upper-left Y"_s), number(u"Width"_s),
                   number(u"Height"_s)),
             out.contains(u"Map State: IsViewable"_s) };
}

QString workArea()
{
    return run(u"xprop"_s, { u"-root"_s, u"_NET_WORKAREA"_s }).trimmed();
}

DesktopOptions reservingSpace(bool on)
{
    DesktopOptions options;
    options.reserveSpace = on;
    return options;
}

// The rectangles of a window's bounding shape, in its own pixels.
QRegion boundingShape(const QWidget &window)
{
    xcb_connection_t *const c = X11Support::qtConnection();
    const auto answer = X11Support::reply(xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, xcb_window_t(window.winId()), XCB_SHAPE_SK_BOUNDING), nullptr));
    QRegion region;
    if (!answer) {
        return region;
    }
    const xcb_rectangle_t *rectangles = xcb_shape_get_rectangles_rectangles(answer.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(answer.get()); ++i) {
        region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    }
    return region;
}

bool isShaped(const QWidget &window)
{
    xcb_connection_t *const c = X11Support::qtConnection();
    const auto extents = X11Support::reply(
        xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, xcb_window_t(window.winId())), nullptr));
    return extents && extents->bounding_shaped;
}

// What the screen shows at a pixel of the desktop.
QColor pixel(const QPoint &at)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

struct Monitor
{
    QString name;
    QRect geometry;
};

// Splits the X screen into monitors, the first one on the real output; none puts the one
// monitor of the output back.
void setMonitors(const QList<Monitor> &monitors)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() != u"screen"_s) {
            run(u"xrandr"_s, { u"--delmonitor"_s, screen->name() });
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 1, 10000);
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const QRect g = monitors.at(i).geometry;
        run(u"xrandr"_s,
            { u"--setmonitor"_s, monitors.at(i).name,
              u"%1/0x%2/0+%3+%4"_s.arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y()),
              i == 0 ? u"screen"_s : u"none"_s });
    }
    if (!monitors.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::screens().size() == monitors.size()
                                     && QGuiApplication::screens().first()->name() == monitors.first().name,
                                 10000);
    }
}

// A store in a temporary folder with the widgets a test asks for, made before its docks.
struct X11DockStore
{
    TestStore test;

    explicit X11DockStore(const std::function<void(DockConfiguration &)> &change)
    {
        AppStore &store = test.create();
        // An empty dock unless the test adds widgets: 110 × 84.
        DockConfiguration configuration = store.config();
        for (DockProfile &profile : configuration.profiles) {
            profile.widgets.clear();
        }
        change(configuration);
        store.setConfig(configuration);
    }
};

// The real desktop: X11 facilities, the system clock, a store in a temporary folder.
struct X11Docks : X11DockStore, X11ShownDocks
{
    explicit X11Docks(const std::function<void(DockConfiguration &)> &change)
        : X11DockStore(change)
        , X11ShownDocks(*test.store)
    {
    }

    AppStore &store() { return *test.store; }
};

// Moves the pointer there. An absolute move through XTest makes the server send no raw motion
// events, as a real pointer's moves do; the last pixel is therefore a relative step.
void pointAt(int x, int y)
{
    run(u"xdotool"_s,
        { u"mousemove"_s, QString::number(x - 1), QString::number(y), u"mousemove_relative"_s, u"--"_s,
          u"1"_s, u"0"_s });
}

// A plain application window, maximised or full screen through the window manager.
class TestWindow
{
public:
    TestWindow(const QString &title, const QRect &place, const QString &state)
        : m_title(title)
    {
        m_process.start(QStringLiteral(HALVORN_X11_TEST_WINDOW), { u"--title"_s, title });
        QVERIFY(m_process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(run(u"wmctrl"_s, { u"-l"_s }).contains(title), 10000);
        run(u"wmctrl"_s,
            { u"-r"_s, title, u"-e"_s,
              u"0,%1,%2,%3,%4"_s.arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height()) });
        run(u"wmctrl"_s, { u"-a"_s, title });
        if (!state.isEmpty()) {
            run(u"wmctrl"_s, { u"-r"_s, title, u"-b"_s, u"add,"_s + state });
        }
    }
    ~TestWindow()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }
    void remove(const QString &state)
    {
        run(u"wmctrl"_s, { u"-r"_s, m_title, u"-b"_s, u"remove,"_s + state });
    }

private:
    QString m_title;
    QProcess m_process;
};

// Voluntary switches of the thread that reads Qt's X connection: it wakes for each event and each
// answer of the X server.
qint64 xEventThreadWakes()
{
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + u"/status"_s));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> lines = status.readAll().split('\n');
        if (!lines.contains("Name:\tQXcbEventQueue")) {
            continue;
        }
        for (const QByteArray &line : lines) {
            if (line.startsWith("voluntary_ctxt_switches:")) {
                return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
    }
    return -1;
}

// Part of a window as the screen shows it and as its widgets draw it, premultiplied.
QImage tickShown(const QWidget &window, const QRect &area)
{
    return window.screen()
        ->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage tickDrawn(QWidget &window, const QRect &area)
{
    return window.grab(area).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pixels whose colour differs by more than rounding; a window with an alpha channel keeps
// its premultiplied colours on the screen.
int tickDifferingPixels(const QImage &left, const QImage &right)
{
    if (left.size() != right.size()) {
        return -1;
    }
    int count = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb a = left.pixel(x, y);
            const QRgb b = right.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 3 || std::abs(qGreen(a) - qGreen(b)) > 3
                || std::abs(qBlue(a) - qBlue(b)) > 3) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

class DockWindowX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        ProbeCounters::setEnabled(true);
        X11Connection x11;
        QVERIFY(X11PointerMonitor(x11).isAvailable());
    }

    void cleanup() { setMonitors({}); }

    void aFixedDockIsADockWindowThatReservesItsBand()
    {
        X11Docks docks([](DockConfiguration &c) {
            c.alignment = u"left"_s;
            c.liveApps = true;
            c.setDesktopOptions(reservingSpace(true));
        });
        QTRY_VERIFY(docks.panel() && docks.panel()->isVisible());
        const DockPanel &panel = *docks.panel();
        QTRY_COMPARE(info(panel).geometry, emptyDockAtLeft);
        QVERIFY(xprop(panel, u"_NET_WM_WINDOW_TYPE"_s).endsWith(u"_NET_WM_WINDOW_TYPE_DOCK"_s));
        // Windows keep 8 clear of the dock.
        QCOMPARE(xprop(panel, u"_NET_WM_STRUT_PARTIAL"_s),
                 u"_NET_WM_STRUT_PARTIAL(CARDINAL) = 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 8, 117"_s);
        QCOMPARE(xprop(panel, u"_NET_WM_DESKTOP"_s), u"_NET_WM_DESKTOP(CARDINAL) = 4294967295"_s);
        const QString state = xprop(panel, u"_NET_WM_STATE"_s);
        QVERIFY2(state.contains(u"SKIP_TASKBAR"_s) && state.contains(u"SKIP_PAGER"_s)
                     && state.contains(u"ABOVE"_s),
                 qPrintable(state));
        QVERIFY(xprop(panel, u"WM_HINTS"_s).contains(u"Client accepts input or input focus: False"_s));
        // The window manager keeps other windows clear of the band...
        QTRY_VERIFY(workArea().endsWith(u"0, 0, 1600, 1100"_s));
        // ...and the dock does not make room for itself at the next pass.
        const qint64 passes = ProbeCounters::shared().snapshot().value(u"layoutPanels"_s);
        docks.controller->refresh();
        QTRY_VERIFY(ProbeCounters::shared().snapshot().value(u"layoutPanels"_s) > passes);
        QCOMPARE(info(panel).geometry, emptyDockAtLeft);
    }

    void theStrutFollowsReserveDockSpace()
    {
        X11Docks docks([](DockConfiguration &c) { c.alignment = u"left"_s; });
        QTRY_VERIFY(docks.panel() && info(*docks.panel()).mapped);
        const DockPanel &panel = *docks.panel();
        QTRY_COMPARE(info(panel).geometry, emptyDockAtLeft);
        const QString none = u"_NET_WM_STRUT_PARTIAL:  not found."_s;
        QCOMPARE(xprop(panel, u"_NET_WM_STRUT_PARTIAL"_s), none);
        QVERIFY(workArea().endsWith(u"0, 0, 1600, 1200"_s));

        const auto reserve = [&](bool on) {
            DockConfiguration configuration = docks.store().config();
            configuration.setDesktopOptions(reservingSpace(on));
            docks.store().setConfig(configuration);
        };
        reserve(true);
        QTRY_COMPARE(xprop(panel, u"_NET_WM_STRUT_PARTIAL"_s),
                     u"_NET_WM_STRUT_PARTIAL(CARDINAL) = 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 8, 117"_s);
        QTRY_VERIFY(workArea().endsWith(u"0, 0, 1600, 1100"_s));

        // Switched off, the other windows get their room back.
        reserve(false);
        QTRY_COMPARE(xprop(panel, u"_NET_WM_STRUT_PARTIAL"_s), none);
        QCOMPARE(xprop(panel, u"_NET_WM_STRUT"_s), u"_NET_WM_STRUT:  not found."_s);
        QTRY_VERIFY(workArea().endsWith(u"0, 0, 1600, 1200"_s));
        QCOMPARE(info(panel).geometry, emptyDockAtLeft);
    }

    // Also run at twice the density (QT_SCALE_FACTOR=2): the dock is laid out in points, the
    // window system counts pixels.
    void aDockStandsAtItsEdgeAtAnyDensity_data()
    {
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("profiles");
        // In points, y down from the top of the screen.
        QTest::addColumn<QRect>("window");
        // The strut's edge (top or bottom), its depth and its ends in points; empty for none.
        QTest::addColumn<QString>("edge");
        QTest::addColumn<int>("depth");

        const QSize screen = QGuiApplication::primaryScreen()->size();
        const int centre = screen.width() / 2 - 55;
        // Windows keep 8 clear of the dock.
        QTest::newRow("fixed at the top")
            << DockLayout::fixed << u"top"_s << 1 << QRect(centre, 8, 110, 84) << u"top"_s << 100;
        // The profile tabs stand above the dock's surface, inside its window, which is as wide as
        // they need.
        const QList<DockProfile> tabbed { DockProfile { QUuid::createUuid(), u"Everyday"_s, {} },
                                          DockProfile { QUuid::createUuid(), u"Second"_s, {} } };
        const int tabsWide = int(std::lround(std::max(110.0, DockView::widthForTabs(tabbed))));
        QTest::newRow("fixed at the top with profile tabs")
            << DockLayout::fixed << u"top"_s << 2
            << QRect(int(std::lround(screen.width() / 2.0 - tabsWide / 2.0)), 8, tabsWide, 110) << u"top"_s << 126;
        QTest::newRow("fixed at the bottom")
            << DockLayout::fixed << u"bottom"_s << 1 << QRect(centre, screen.height() - 92, 110, 84)
            << u"bottom"_s << 100;
        // The window reaches from the top edge; the dock rests 8 below it.
        QTest::newRow("revealed at the top")
            << DockLayout::revealTop << u"bottom"_s << 1 << QRect(centre, 0, 110, 92) << QString() << 0;
    }

    void aDockStandsAtItsEdgeAtAnyDensity()
    {
        QFETCH(DockLayout, layout);
        QFETCH(QString, position);
        QFETCH(int, profiles);
        QFETCH(QRect, window);
        QFETCH(QString, edge);
        QFETCH(int, depth);
        const QScreen *screen = QGuiApplication::primaryScreen();
        const int ratio = int(screen->devicePixelRatio());
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
            QCOMPARE(ratio, qEnvironmentVariableIntValue("QT_SCALE_FACTOR"));
        }
        pointAt(screen->size().width() * ratio / 2, screen->size().height() * ratio / 2);
        X11Docks docks([&](DockConfiguration &c) {
            c.layout = layout;
            c.position = position;
            while (c.profiles.size() < profiles) {
                c.profiles.append(DockProfile { QUuid::createUuid(), u"Second"_s, {} });
            }
            c.setDesktopOptions(reservingSpace(true));
        });
        QTRY_VERIFY(docks.panel());
        if (layout == DockLayout::revealTop) {
            pointAt(screen->size().width() * ratio / 2, 0);
        }
        QTRY_VERIFY(info(*docks.panel()).mapped);
        const DockPanel &panel = *docks.panel();
        QTRY_COMPARE(
            info(panel).geometry,
            QRect(window.x() * ratio, window.y() * ratio, window.width() * ratio, window.height() * ratio));
        const QString strut = xprop(panel, u"_NET_WM_STRUT_PARTIAL"_s);
        if (edge.isEmpty()) {
            QCOMPARE(strut, u"_NET_WM_STRUT_PARTIAL:  not found."_s);
            return;
        }
        const int start = window.x() * ratio;
        const int end = (window.x() + window.width()) * ratio - 1;
        const QString numbers = edge == u"top"_s
            ? u"0, 0, %1, 0, 0, 0, 0, 0, %2, %3, 0, 0"_s.arg(depth * ratio).arg(start).arg(end)
            : u"0, 0, 0, %1, 0, 0, 0, 0, 0, 0, %2, %3"_s.arg(depth * ratio).arg(start).arg(end);
        QCOMPARE(strut, u"_NET_WM_STRUT_PARTIAL(CARDINAL) = "_s + numbers);
    }

    void withoutACompositorTheWindowIsCutToTheRoundedDock()
    {
        const QColor desktop(0x33, 0x66, 0xcc);
        run(u"xsetroot"_s, { u"-solid"_s, desktop.name() });
        X11Docks docks([](DockConfiguration &c) { c.alignment = u"left"_s; });
        QTRY_VERIFY(docks.panel() && info(*docks.panel()).mapped);
        QPointer<DockPanel> opaque = docks.panel();
        QVERIFY(!opaque->isTranslucent());
        QTRY_COMPARE(info(*opaque).geometry, emptyDockAtLeft);
        // The corners show the desktop, the middle the dock.
        const QRect local(QPoint(), emptyDockAtLeft.size());
        const QList<QPoint> corners { local.topLeft(), local.topRight(), local.bottomLeft(),
                                      local.bottomRight() };
        const QPoint middle(local.width() / 2, local.height() / 2);
        const QRegion drawn = boundingShape(*opaque);
        for (const QPoint &corner : corners) {
            QVERIFY2(!drawn.contains(corner), qPrintable(u"%1,%2"_s.arg(corner.x()).arg(corner.y())));
            QTRY_COMPARE(pixel(emptyDockAtLeft.topLeft() + corner), desktop);
        }
        QVERIFY(drawn.contains(middle));
        QVERIFY(drawn.contains(QPoint(middle.x(), 0)));
        QTRY_VERIFY(pixel(emptyDockAtLeft.topLeft() + middle) != desktop);

        // A compositor starts: the dock gets a window with an alpha channel, whose corners are
        // see-through rather than cut.
        QProcess compositor;
        compositor.setChildProcessModifier(XServer::dieWithParent);
        compositor.start(u"xcompmgr"_s, {});
        QVERIFY(compositor.waitForStarted());
        // The compositor holds the screen's selection before the dock can hear of it.
        QTRY_VERIFY2_WITH_TIMEOUT(Compositing::running(), qPrintable(u"xcompmgr did not take the screen: "_s
                                                                      + QString::fromLocal8Bit(compositor.readAllStandardError())),
                                  10000);
        QTRY_VERIFY2_WITH_TIMEOUT(!opaque, qPrintable(u"compositing %1, panel translucent %2, same panel %3"_s.arg(docks.windows.compositing()).arg(docks.panel() && docks.panel()->isTranslucent()).arg(docks.panel() == opaque.data())), 30000);
        QTRY_VERIFY(docks.panel() && docks.panel()->isTranslucent() && info(*docks.panel()).mapped);
        QPointer<DockPanel> translucent = docks.panel();
        QVERIFY(!isShaped(*translucent));
        // The compositor draws the desktop in a colour of its own. The corners show it, at most
        // a shade darker where the dock's shadow begins.
        const auto composited = [] { return pixel(QPoint(800, 600)); };
        const auto nearly = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6
                && std::abs(a.blue() - b.blue()) <= 6;
        };
        for (const QPoint &corner : corners) {
            QTRY_VERIFY2(nearly(pixel(emptyDockAtLeft.topLeft() + corner), composited()),
                         qPrintable(pixel(emptyDockAtLeft.topLeft() + corner).name()));
        }
        QTRY_VERIFY(pixel(emptyDockAtLeft.topLeft() + middle) != composited());
        // Below the dock its shadow darkens the desktop; beside the shadow the desktop shows as
        // it is.
        const QPoint below = emptyDockAtLeft.topLeft() + QPoint(middle.x(), local.height() + 3);
        QTRY_VERIFY2(composited().lightness() - pixel(below).lightness() >= 10,
                     qPrintable(pixel(below).name() + u" below the dock"_s));
        QVERIFY(nearly(pixel(emptyDockAtLeft.topRight() + QPoint(40, 0)), composited()));

        // It stops: cut again.
        compositor.terminate();
        QVERIFY(compositor.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(!translucent, 10000);
        QTRY_VERIFY(docks.panel() && !docks.panel()->isTranslucent() && info(*docks.panel()).mapped);
        QVERIFY(!boundingShape(*docks.panel()).contains(QPoint(0, 0)));
        QVERIFY(boundingShape(*docks.panel()).contains(middle));
        for (const QPoint &corner : corners) {
            QTRY_COMPARE(pixel(emptyDockAtLeft.topLeft() + corner), desktop);
        }
    }

    // Also run at twice the density.
    void aTickIsDrawnWithoutWaitingForTheServer_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("without a compositor") << false;
        QTest::newRow("with a compositor, a window with an alpha channel") << true;
    }

    // Qt shares its picture of a window with the X server and, before drawing into it again where
    // it sent pixels, waits for the server's answer: on every tick of a seconds hand one more
    // wake-up of the main thread and one of the thread that reads the connection. A tick is drawn
    // straight on the window instead, and what the screen shows is what the dock draws, also
    // right after the window was uncovered.
    void aTickIsDrawnWithoutWaitingForTheServer()
    {
        QFETCH(bool, compositor);
        QProcess compositing;
        compositing.setChildProcessModifier(XServer::dieWithParent);
        const auto stopCompositing = qScopeGuard([&] {
            compositing.terminate();
            compositing.waitForFinished();
        });
        if (compositor) {
            compositing.start(u"xcompmgr"_s, {});
            QVERIFY(compositing.waitForStarted());
        }
        QScreen *screen = QGuiApplication::primaryScreen();
        const int ratio = int(screen->devicePixelRatio());
        pointAt(screen->size().width() * ratio / 2, 0);
        const DockWidget clock { QUuid::createUuid(), u"analogClassicLight"_s, {}, {} };
        X11Docks docks([&](DockConfiguration &c) { c.profiles[c.activeIndex()].widgets = { clock }; });
        QTRY_VERIFY2_WITH_TIMEOUT(
            docks.panel() && docks.panel()->isTranslucent() == compositor && info(*docks.panel()).mapped,
            qPrintable(
                u"a compositor holds the screen %1, the dock heard of one %2, panel translucent %3, mapped %4"_s
                    .arg(Compositing::running())
                    .arg(docks.windows.compositing())
                    .arg(docks.panel() && docks.panel()->isTranslucent())
                    .arg(docks.panel() && info(*docks.panel()).mapped)),
            10000);
        DockPanel &panel = *docks.panel();
        QCOMPARE(panel.imageFormat(),
                 compositor ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        auto *view = qobject_cast<DockView *>(panel.container()->content());
        QVERIFY(view);
        QTRY_VERIFY(panel.container()->progress() == 1);
        const QRectF frame = view->tileFrame(clock.id);
        const QRect tile = QRectF(view->toWidget(frame.topLeft()), view->toWidget(frame.bottomRight()))
                               .toAlignedRect()
                               .translated(view->mapTo(&panel, QPoint()));

        const auto agree
            = [&] { return tickDifferingPixels(tickShown(panel, tile), tickDrawn(panel, tile)) == 0; };
        QTRY_VERIFY(agree());
        const auto tick = [&] {
            const QImage before = tickShown(panel, tile);
            docks.test.clock.advance(std::chrono::seconds(1));
            return QTest::qWaitFor([&] { return tickShown(panel, tile) != before; });
        };
        QVERIFY(tick());

        // Ticks go by without a word from the server.
        QTest::qWait(200);
        const qint64 wakes = xEventThreadWakes();
        QVERIFY(wakes >= 0);
        for (int second = 0; second < 4; ++second) {
            docks.test.clock.advance(std::chrono::seconds(1));
            QTest::qWait(250);
        }
        const qint64 woken = xEventThreadWakes() - wakes;
        QVERIFY2(woken <= 1, qPrintable(u"the X connection's thread woke %1 times in 4 ticks"_s.arg(woken)));
        QVERIFY(agree());
        // A tick is on the screen once the wake-up that brought it ends, not after an event it
        // left for later.
        const QImage beforeTick = tickShown(panel, tile);
        docks.test.clock.advance(std::chrono::seconds(1));
        QVERIFY(tickShown(panel, tile) != beforeTick);
        QVERIFY(agree());

        // A window over the clock goes away after a tick: the uncovered tile shows the time of
        // that tick, not what Qt's picture held from before.
        QVERIFY(tick());
        QWidget cover(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        cover.setAutoFillBackground(true);
        QPalette magenta = cover.palette();
        magenta.setColor(QPalette::Window, Qt::magenta);
        cover.setPalette(magenta);
        cover.setGeometry(QRect(panel.mapToGlobal(tile.topLeft()), tile.size()));
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        QTRY_COMPARE(screen->grabWindow(0, cover.x(), cover.y(), 1, 1).toImage().pixelColor(0, 0),
                     QColor(Qt::magenta));
        cover.hide();
        QTRY_VERIFY(agree());
        // The ticks after send what changed since: the screen shows each of them whole.
        for (int second = 0; second < 2; ++second) {
            QVERIFY(tick());
            QVERIFY(agree());
        }
    }

    void oneDockPerMonitor()
    {
        X11Docks docks([](DockConfiguration &c) { c.display = u"all"_s; });
        QTRY_COMPARE(docks.controller->panelDisplays(), QStringList { u"screen"_s });
        setMonitors({ { u"left"_s, { 0, 0, 800, 1200 } }, { u"right"_s, { 800, 0, 800, 1200 } } });
        // The left monitor is the output's, named by it; the right one has no output of its own.
        QTRY_COMPARE(docks.controller->panelDisplays(), (QStringList { u"right"_s, u"screen"_s }));
        QTRY_VERIFY(info(*docks.panel(u"right"_s)).mapped);

        run(u"xrandr"_s, { u"--delmonitor"_s, u"right"_s });
        QTRY_COMPARE(docks.controller->panelDisplays(), QStringList { u"screen"_s });
    }

    void aLayoutChangeMovesTheDockAfterOnePass()
    {
        X11Docks docks([](DockConfiguration &c) { c.alignment = u"left"_s; });
        QTRY_VERIFY(docks.panel() && info(*docks.panel()).mapped);
        QTRY_COMPARE(info(*docks.panel()).geometry.x(), 8);

        const qint64 passes = ProbeCounters::shared().snapshot().value(u"layoutPanels"_s);
        DockConfiguration configuration = docks.store().config();
        configuration.alignment = u"right"_s;
        configuration.position = u"top"_s;
        docks.store().setConfig(configuration);
        QTRY_COMPARE(info(*docks.panel()).geometry, QRect(1600 - 110 - 8, 8, 110, 84));
        QCOMPARE(ProbeCounters::shared().snapshot().value(u"layoutPanels"_s), passes + 1);
    }

    void revealsAtTheBottomEdgeWithThePointer()
    {
        pointAt(800, 600);
        X11Docks docks([](DockConfiguration &c) { c.layout = DockLayout::revealBottom; });
        QTRY_VERIFY(docks.panel() && docks.controller->visibility(u"screen"_s));
        DockPanel &panel = *docks.panel();
        // Without a compositor a hidden dock leaves no window at the edge.
        QVERIFY(!panel.isTranslucent());
        QVERIFY(!info(panel).mapped);

        QElapsedTimer clock;
        clock.start();
        pointAt(800, 1199);
        QTRY_VERIFY(panel.isRevealed());
        QVERIFY(clock.elapsed() >= 120);
        QTRY_VERIFY(info(panel).mapped);
        QTRY_COMPARE(panel.container()->progress(), 1.0);

        // Near the dock, out of the band: in use. Then away: it lingers for the hide delay.
        pointAt(800, 1180);
        QTest::qWait(100);
        clock.restart();
        pointAt(800, 300);
        QTRY_VERIFY(!panel.isRevealed());
        QVERIFY(clock.elapsed() >= 500);
        QTRY_VERIFY(!info(panel).mapped);
    }

    // xdotool's absolute move warps the pointer, which reports no motion: as a tap on a touch
    // screen, or a pointer moved by another program.
    void aPointerWarpedAwayHidesTheRevealedDock_data()
    {
        QTest::addColumn<QPoint>("resting");
        QTest::newRow("from the edge") << QPoint(100, 1199);
        QTest::newRow("from the dock") << QPoint(800, 1180);
    }

    void aPointerWarpedAwayHidesTheRevealedDock()
    {
        QFETCH(QPoint, resting);
        pointAt(800, 600);
        X11Docks docks([](DockConfiguration &c) { c.layout = DockLayout::revealBottom; });
        QTRY_VERIFY(docks.panel() && docks.controller->visibility(u"screen"_s));
        DockPanel &panel = *docks.panel();
        pointAt(800, 1199);
        QTRY_VERIFY(panel.isRevealed());
        pointAt(resting.x(), resting.y());
        QTest::qWait(300);
        QVERIFY(panel.isRevealed());

        run(u"xdotool"_s, { u"mousemove"_s, u"800"_s, u"300"_s });
        QTRY_VERIFY(!panel.isRevealed());
        QTRY_VERIFY(!info(panel).mapped);
    }

    void fullScreenWindowsHideAFixedDock()
    {
        X11Docks docks([](DockConfiguration &) {});
        QTRY_VERIFY(docks.panel() && docks.panel()->isRevealed());
        TestWindow window(u"Full screen"_s, { 100, 100, 400, 300 }, u"fullscreen"_s);
        QTRY_VERIFY(!docks.panel()->isRevealed());
        window.remove(u"fullscreen"_s);
        QTRY_VERIFY(docks.panel()->isRevealed());

        docks.controller->toggle();
        QTRY_VERIFY(!info(*docks.panel()).mapped);
        docks.controller->toggle();
        QTRY_VERIFY(info(*docks.panel()).mapped);
    }

    void docksStayOnTheirOwnDisplay_data()
    {
        QTest::addColumn<QList<Monitor>>("monitors");
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<QString>("position");
        // Whether each display's dock reserves its band, in the order of the monitors.
        QTest::addColumn<QList<bool>>("reserves");

        const QList<Monitor> stacked { { u"upper"_s, { 0, 0, 1600, 600 } },
                                       { u"lower"_s, { 0, 600, 1600, 600 } } };
        const QList<Monitor> sideBySide { { u"left"_s, { 0, 0, 800, 1200 } },
                                          { u"right"_s, { 800, 0, 800, 1200 } } };
        QTest::newRow("stacked, fixed at the bottom")
            << stacked << DockLayout::fixed << u"bottom"_s << QList<bool> { false, true };
        QTest::newRow("stacked, fixed at the top")
            << stacked << DockLayout::fixed << u"top"_s << QList<bool> { true, false };
        QTest::newRow("stacked, reveal at the bottom")
            << stacked << DockLayout::revealBottom << u"bottom"_s << QList<bool> { false, false };
        QTest::newRow("stacked, reveal at the top")
            << stacked << DockLayout::revealTop << u"bottom"_s << QList<bool> { false, false };
        QTest::newRow("side by side, fixed at the bottom")
            << sideBySide << DockLayout::fixed << u"bottom"_s << QList<bool> { true, true };
        QTest::newRow("side by side, reveal at the bottom")
            << sideBySide << DockLayout::revealBottom << u"bottom"_s << QList<bool> { false, false };
    }

    void docksStayOnTheirOwnDisplay()
    {
        QFETCH(QList<Monitor>, monitors);
        QFETCH(DockLayout, layout);
        QFETCH(QString, position);
        QFETCH(QList<bool>, reserves);
        setMonitors(monitors);
        X11Docks docks([&](DockConfiguration &c) {
            c.display = u"all"_s;
            c.layout = layout;
            c.position = position;
            c.setDesktopOptions(reservingSpace(true));
        });
        // The first monitor takes the output's name.
        const QStringList ids { u"screen"_s, monitors.at(1).name };
        QTRY_COMPARE(docks.controller->panelDisplays().size(), 2);
        for (int i = 0; i < 2; ++i) {
            DockPanel *panel = docks.panel(ids.at(i));
            QVERIFY(panel);
            QVERIFY2(monitors.at(i).geometry.contains(panel->geometry()), qPrintable(ids.at(i)));
            if (info(*panel).mapped) {
                QTRY_COMPARE(info(*panel).geometry, panel->geometry());
            }
            const bool reserved = xprop(*panel, u"_NET_WM_STRUT_PARTIAL"_s).contains(u"CARDINAL"_s);
            QCOMPARE(reserved, reserves.at(i));
        }
    }

    void revealingOverAWindowOnTheSecondDisplayShowsOnce_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("hideDuringFullscreen");
        QTest::newRow("maximised") << u"maximized_vert,maximized_horz"_s << true;
        QTest::newRow("full screen, not hidden for it") << u"fullscreen"_s << false;
    }

    void revealingOverAWindowOnTheSecondDisplayShowsOnce()
    {
        QFETCH(QString, state);
        QFETCH(bool, hideDuringFullscreen);
        pointAt(400, 600);
        setMonitors({ { u"left"_s, { 0, 0, 800, 1200 } }, { u"right"_s, { 800, 0, 800, 1200 } } });
        X11Docks docks([&](DockConfiguration &c) {
            c.display = u"all"_s;
            c.layout = DockLayout::revealBottom;
            DesktopOptions options;
            options.hideDuringFullscreen = hideDuringFullscreen;
            c.setDesktopOptions(options);
        });
        TestWindow window(u"Busy"_s, { 900, 100, 400, 300 }, state);
        QTRY_VERIFY(docks.panel(u"right"_s) && docks.controller->visibility(u"right"_s));
        DockPanel &panel = *docks.panel(u"right"_s);
        QTest::qWait(300);
        QVERIFY(!panel.isRevealed());

        QSignalSpy progress(panel.container(), &DockContentContainer::progressChanged);
        pointAt(1200, 1199);
        QTRY_VERIFY(panel.isRevealed());
        QTRY_COMPARE(panel.container()->progress(), 1.0);
        // The pointer rests in the band: the dock stays.
        QTest::qWait(1500);
        QVERIFY(panel.isRevealed());
        QVERIFY(info(panel).mapped);
        double last = 0;
        for (const QList<QVariant> &change : std::as_const(progress)) {
            QVERIFY2(change.first().toDouble() >= last, "the dock went back while showing");
            last = change.first().toDouble();
        }
        QCOMPARE(last, 1.0);
    }
};

QTEST_MAIN(DockWindowX11Test)
#include "DockWindowX11Test.moc"
