/*
 * Checks against a real X server that the dock's window system notices a compositing manager come
 * and go, and that it cuts windows to the shapes it is given. A second client plays the manager by
 * owning the selection, and compositingChanged reports the effect once the event loop turns.
 * Shapes are read back from the server over Qt's connection rather than taken from the object
 * under test. The display must have no compositing manager running when the tests start.
 */
#include "platform/x11/X11DockWindowSystem.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <memory>
#include <xcb/shape.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

// Another client on the same display, standing in for a compositing manager: it takes the
// manager selection with a window of its own.
class Compositor
{
public:
    // A connection of its own makes this a separate client, so closing it looks to the server like
    // a program that ended. The window is never mapped; it only serves as the selection's owner.
    Compositor()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        xcb_connection_t *const c = m_connection;
        m_window = xcb_generate_id(c);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // The suffix is the screen's number, so this is the selection for screen 0.
        m_selection = X11Support::atom(c, "_NET_WM_CM_S0");
        xcb_set_selection_owner(c, m_window, m_selection, XCB_CURRENT_TIME);
        // xcb buffers requests and nothing here waits for an answer, so without the flush the
        // claim could stay unsent.
        xcb_flush(c);
    }
    ~Compositor() { stop(); }
    Compositor(const Compositor &) = delete;
    Compositor &operator=(const Compositor &) = delete;

    bool isConnected() const { return m_connection && !xcb_connection_has_error(m_connection); }

    // Clears the owner while the window and the connection live on.
    void giveUp()
    {
        xcb_set_selection_owner(m_connection, XCB_NONE, m_selection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }
    // The server drops a selection whose owner window goes, so no request names the selection
    // here.
    void destroyWindow()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    // Closing the connection makes the server destroy the window and release the selection with
    // it. The pointer is cleared so that the destructor can follow an explicit stop without
    // disconnecting twice.
    void stop()
    {
        if (m_connection) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
        }
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
};

// The rectangles of a window's shape, in its own pixels.
QRegion shape(const QWindow &window, xcb_shape_kind_t kind)
{
    xcb_connection_t *const c = X11Support::qtConnection();
    const auto answer = X11Support::reply(xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, xcb_window_t(window.winId()), kind), nullptr));
    QRegion region;
    // Without an answer the region is empty, which fails the comparisons with a full rectangle.
    if (!answer) {
        return region;
    }
    const xcb_rectangle_t *rectangles = xcb_shape_get_rectangles_rectangles(answer.get());
    // The server may describe one shape as several rectangles; their union can be compared
    // whatever the division.
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(answer.get()); ++i) {
        region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    }
    return region;
}

} // namespace

class X11DockWindowSystemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here keeps the other tests from running; they need Qt's xcb connection.
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        QVERIFY2(X11Support::hasArgbVisual(
                     xcb_setup_roots_iterator(xcb_get_setup(X11Support::qtConnection())).data),
                 "the X server offers no visual of depth 32");
    }

    // Three ways to lose the selection, each reaching the server by a different route.
    void followsTheCompositorsManagerSelection_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::newRow("gives the selection up") << u"give up"_s;
        QTest::newRow("its window is destroyed") << u"destroy window"_s;
        QTest::newRow("it disconnects") << u"disconnect"_s;
    }

    void followsTheCompositorsManagerSelection()
    {
        QFETCH(QString, leaving);
        X11Connection connection;
        X11DockWindowSystem windows(connection);
        QVERIFY(!windows.compositing());
        // The spy has to exist before the compositor does, or the first change could go uncounted.
        QSignalSpy changed(&windows, &DockWindowSystem::compositingChanged);
        QVERIFY(changed.isValid());

        Compositor compositor;
        QVERIFY(compositor.isConnected());
        QVERIFY(changed.wait());
        QVERIFY(windows.compositing());

        if (leaving == u"give up"_s) {
            compositor.giveUp();
        } else if (leaving == u"destroy window"_s) {
            compositor.destroyWindow();
        } else {
            compositor.stop();
        }
        QVERIFY(changed.wait());
        // One signal for the arrival and one for the departure, with no repeats between.
        QCOMPARE(changed.count(), 2);
        QVERIFY(!windows.compositing());
    }

    void aCompositorRunningAtTheStartCounts()
    {
        // The compositor comes before the window system, so its state must be right from
        // construction, without waiting for a signal.
        Compositor compositor;
        QVERIFY(compositor.isConnected());
        X11Connection connection;
        X11DockWindowSystem windows(connection);
        QVERIFY(windows.compositing());
    }

    void cutsTheWindowToItsOutline()
    {
        X11Connection connection;
        X11DockWindowSystem windows(connection);
        QWindow window;
        window.setFlag(Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 200, 100);
        // Creates the native window without showing it; a shape can be set and read on an unmapped
        // window.
        window.create();

        QPainterPath outline;
        // The outline spans y 20 to 100 with corners of radius 24. The point (1, 21) is 23 across
        // and 23 down from the corner's centre (24, 44), about 32.5 away, so it falls outside.
        // (100, 21) lies just under the straight top edge and falls inside.
        outline.addRoundedRect(QRectF(0, 20, 200, 80), 24, 24);
        windows.setVisibleShape(&window, outline);
        const QRegion drawn = shape(window, XCB_SHAPE_SK_BOUNDING);
        QVERIFY(drawn.contains(QPoint(100, 60)));
        QVERIFY(drawn.contains(QPoint(100, 21)));
        QVERIFY(drawn.contains(QPoint(0, 60)));
        // Above the outline and in its rounded corners nothing is drawn.
        QVERIFY(!drawn.contains(QPoint(100, 10)));
        QVERIFY(!drawn.contains(QPoint(1, 21)));
        QVERIFY(!drawn.contains(QPoint(198, 98)));

        // Without an outline the whole window is drawn again.
        windows.setVisibleShape(&window, std::nullopt);
        // The server counts in its own pixels, so 200 by 100 holds at a scale factor of 1.
        QCOMPARE(shape(window, XCB_SHAPE_SK_BOUNDING), QRegion(0, 0, 200, 100));

        // The input shape is separate from the drawn one. The numbers are x, y, width and height:
        // columns 10 to 39, rows 20 to 59.
        windows.setInputShape(&window, QRegion(10, 20, 30, 40));
        QCOMPARE(shape(window, XCB_SHAPE_SK_INPUT), QRegion(10, 20, 30, 40));
    }
};

QTEST_MAIN(X11DockWindowSystemTest)
#include "X11DockWindowSystemTest.moc"
