/*
 * Checks the window list, the grabbers and their pixels against a real window of the helper
 * program on an X server kept for the whole run. The server, the connection and the capture are
 * made once; each test that needs a window calls launch(), and cleanup() kills it again. What
 * launch() returns is a snapshot, so after a move or a state change the tests ask the grabber or
 * the list anew. Picture areas are given in frame coordinates, which is why the video rectangle is
 * shifted by clientOffset() before each grab.
 */
#include "platform/x11/X11WindowCapture.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"
#include "support/XServer.h"

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <memory>
#include <xcb/xcb_ewmh.h>

using namespace Qt::StringLiterals;

namespace {

// The test window paints its video quadrants here, in its own coordinates.
const QRect captureVideoArea(40, 30, 200, 100);

} // namespace

class X11WindowCaptureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void listsWindowsWithTheirFrames();
    void readsThePictureInsideTheFrame();
    void followsMovesAndClosing();
    void readsAWindowPartlyOffScreen();
    void tellsFullScreen();
    void capturesNothingWithoutServer();

private:
    // Launches a decorated test window and gives it as the capture lists it.
    std::optional<CapturedWindow> launch();
    // Where the window's own area starts inside its frame.
    QPoint clientOffset(const CapturedWindow &window) const;

    // Each of the first three is built from the one before it. Members are destroyed in reverse
    // order, so the capture goes before its connection and the connection before its server.
    std::unique_ptr<XServer> m_x;
    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<X11WindowCapture> m_capture;
    // The current test's window process; null until launch() is called, and again after cleanup().
    std::unique_ptr<QProcess> m_window;
};

void X11WindowCaptureTest::initTestCase()
{
    m_x = std::make_unique<XServer>();
    // A failed check returns from here, so no connection is tried with an empty display name, and
    // Qt Test then runs none of the tests.
    QVERIFY2(!m_x->display().isEmpty(), qPrintable(m_x->errorString()));
    m_connection = std::make_unique<X11Connection>(m_x->display());
    m_capture = std::make_unique<X11WindowCapture>(*m_connection, m_x->display());
    QVERIFY(m_capture->isAvailable());
}

// Qt Test calls this after each test, also one that a failed check left early, so no window leaks
// into the next test's list. The pointer is null for a test that launched nothing; killing a
// process that has already ended does no harm.
void X11WindowCaptureTest::cleanup()
{
    if (m_window) {
        m_window->kill();
        m_window->waitForFinished();
        m_window.reset();
    }
}

void X11WindowCaptureTest::cleanupTestCase()
{
    // The reverse of the order in initTestCase(): the server must outlive what talks to it.
    m_capture.reset();
    m_connection.reset();
    m_x.reset();
}

// Waits in three steps: for the process to start, for its framed window to be listed, and for its
// picture. An empty result means one of them failed, and the caller's QVERIFY(window) ends the
// test.
std::optional<CapturedWindow> X11WindowCaptureTest::launch()
{
    m_window = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is kept; only the display changes, so the window opens on the
    // test's server.
    environment.insert(u"DISPLAY"_s, m_x->display());
    m_window->setProcessEnvironment(environment);
    m_window->setChildProcessModifier(XServer::dieWithParent);
    const QRect &video = captureVideoArea;
    // The size given here must match the QSize(300, 200) compared below and in
    // listsWindowsWithTheirFrames(). The video argument becomes "40,30,200,100". The dash in the
    // title is not ASCII, so the title check covers the text's encoding too.
    m_window->start(
        QStringLiteral(HALVORN_X11_TEST_WINDOW),
        { u"--instance"_s, u"viewer"_s, u"--class"_s, u"Viewer"_s, u"--title"_s, u"Clip — viewer"_s,
          u"--size"_s, u"300x200"_s, u"--video"_s,
          u"%1,%2,%3,%4"_s.arg(video.x()).arg(video.y()).arg(video.width()).arg(video.height()) });
    if (!m_window->waitForStarted()) {
        return std::nullopt;
    }
    // Filled in by the wait below, whose own result is dropped: an empty value already tells that
    // it timed out.
    std::optional<CapturedWindow> found;
    (void)QTest::qWaitFor(
        [&] {
            // A window still without decorations would be listed at its bare 300 × 200, so a
            // different frame size is the sign that it has been framed.
            for (const CapturedWindow &window : m_capture->windows()) {
                // Managed: the window manager has framed it.
                if (window.pid == qint32(m_window->processId()) && window.onScreen
                    && window.frame.size() != QSize(300, 200)) {
                    found = window;
                }
            }
            return found.has_value();
        },
        30000);
    if (!found) {
        // The listing tells apart a window that was never listed, one not on screen and one still
        // without its frame.
        QString seen;
        for (const CapturedWindow &window : m_capture->windows()) {
            seen += u" [pid %1 %2x%3+%4+%5 onScreen=%6]"_s.arg(window.pid)
                        .arg(window.frame.width())
                        .arg(window.frame.height())
                        .arg(window.frame.x())
                        .arg(window.frame.y())
                        .arg(window.onScreen);
        }
        qWarning().noquote() << "the test window (pid" << m_window->processId() << ") was not framed; listed:"
                             << (seen.isEmpty() ? u" nothing"_s : seen);
        return std::nullopt;
    }
    if (!XServer::waitForPicture(*m_window)) {
        return std::nullopt;
    }
    return found;
}

// Translates the window's own (0, 0) to root coordinates and takes off the frame's corner: an
// origin at (101, 70) in a frame at (100, 50) gives (1, 20). The origin is asked for now but the
// frame comes from the argument, so that must be no older than the last move. Without a reply the
// result is (-1, -1).
QPoint X11WindowCaptureTest::clientOffset(const CapturedWindow &window) const
{
    xcb_connection_t *const c = m_connection->connection();
    const auto origin = X11Support::reply(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window.id, m_connection->root(), 0, 0), nullptr));
    return origin ? QPoint(origin->dst_x, origin->dst_y) - window.frame.topLeft() : QPoint(-1, -1);
}

void X11WindowCaptureTest::listsWindowsWithTheirFrames()
{
    const std::optional<CapturedWindow> window = launch();
    QVERIFY(window);
    QCOMPARE(window->title, u"Clip — viewer"_s);
    QCOMPARE(window->instanceName, u"viewer"_s);
    QCOMPARE(window->className, u"Viewer"_s);
    // The frame holds the window with the decorations around it.
    const QPoint offset = clientOffset(*window);
    // A theme may draw no side border, so x may be 0, but a title bar pushes the window down. This
    // also catches the (-1, -1) of a failed translation.
    QVERIFY(offset.x() >= 0 && offset.y() > 0);
    // The intersection equals the window's rectangle only when that lies wholly within the frame.
    QVERIFY(QRect(offset, QSize(300, 200)).intersected(QRect(QPoint(), window->frame.size()))
            == QRect(offset, QSize(300, 200)));

    // The grabber sees the same window, without its program's names.
    const std::unique_ptr<WindowGrabber> grabber = m_capture->grabber(window->id);
    QVERIFY(grabber->isValid());
    CapturedWindow described = *window;
    described.instanceName.clear();
    described.className.clear();
    QCOMPARE(grabber->describe(), described);
}

void X11WindowCaptureTest::readsThePictureInsideTheFrame()
{
    const std::optional<CapturedWindow> window = launch();
    QVERIFY(window);
    const std::unique_ptr<WindowGrabber> grabber = m_capture->grabber(window->id);
    QVERIFY(grabber->describe());
    // From window to frame coordinates: with an offset of (1, 20) the area is (41, 50), 200 × 100.
    const QRect area = captureVideoArea.translated(clientOffset(*window));
    const QImage picture = grabber->grab(area, area.size());
    QCOMPARE(picture.size(), captureVideoArea.size());
    // The quadrants are 100 × 50 each; these four points are their centres, well away from the
    // seams.
    QCOMPARE(picture.pixel(50, 25), qRgb(255, 0, 0));
    QCOMPARE(picture.pixel(150, 25), qRgb(0, 255, 0));
    QCOMPARE(picture.pixel(50, 75), qRgb(0, 0, 255));
    QCOMPARE(picture.pixel(150, 75), qRgb(255, 255, 0));

    // Beyond the frame reads black; the part inside still shows.
    const QImage edge
        = grabber->grab(QRect(QPoint(window->frame.width() - 10, 0), QSize(20, 10)), QSize(20, 10));
    QCOMPARE(edge.size(), QSize(20, 10));
    // Columns 0 to 9 are the frame's last ten and 10 to 19 lie past its right edge, so column 15
    // is outside.
    QCOMPARE(edge.pixel(15, 5), qRgb(0, 0, 0));

    // Scaled down to the size asked for, the quadrants stay where they were.
    const QImage half = grabber->grab(area, QSize(100, 50));
    QCOMPARE(half.size(), QSize(100, 50));
    // The centres of the red and yellow quadrants at half size: (50, 25) and (150, 75) halved and
    // rounded down.
    QCOMPARE(half.pixel(25, 12), qRgb(255, 0, 0));
    QCOMPARE(half.pixel(75, 37), qRgb(255, 255, 0));
}

void X11WindowCaptureTest::followsMovesAndClosing()
{
    const std::optional<CapturedWindow> window = launch();
    QVERIFY(window);
    const std::unique_ptr<WindowGrabber> grabber = m_capture->grabber(window->id);
    const QPoint offset = clientOffset(*window);
    // The request places the window, not its frame, so the offset is added: a frame at (100, 50)
    // with an offset of (1, 20) asks for (106, 70), five pixels to the right.
    const uint32_t moved[]
        = { uint32_t(window->frame.x() + offset.x() + 5), uint32_t(window->frame.y() + offset.y()) };
    xcb_configure_window(m_connection->connection(), window->id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         moved);
    m_connection->flush();
    // Where the window manager puts it is its own affair; the grabber sees it where the list does,
    // once the window manager is done with it.
    const auto listedFrame = [&] {
        const QList<CapturedWindow> listed = m_capture->windows();
        const auto now = std::find_if(listed.cbegin(), listed.cend(), [&](const CapturedWindow &candidate) {
            return candidate.id == window->id;
        });
        return now == listed.cend() ? QRect() : now->frame;
    };
    QTRY_VERIFY(grabber->describe() && grabber->describe()->frame != window->frame);
    QTRY_COMPARE(listedFrame(), grabber->describe()->frame);
    // It was moved, not resized.
    QCOMPARE(listedFrame().size(), window->frame.size());

    // The server destroys a client's windows once its connection ends, so the grabber is left with
    // an id that names nothing.
    m_window->kill();
    m_window->waitForFinished();
    QTRY_VERIFY(!grabber->describe());
    QVERIFY(grabber->grab(QRect(0, 0, 10, 10), QSize(10, 10)).isNull());
}

void X11WindowCaptureTest::readsAWindowPartlyOffScreen()
{
    const std::optional<CapturedWindow> window = launch();
    QVERIFY(window);
    const std::unique_ptr<WindowGrabber> grabber = m_capture->grabber(window->id);
    const QPoint offset = clientOffset(*window);
    // The red and blue quadrants stay on the 800 × 600 screen; the right half of the video
    // reaches past its edge.
    const int left = 800 - captureVideoArea.x() - captureVideoArea.width() / 2 - offset.x();
    // The offset cancels out of x: 800 - 40 - 100 puts the window at 660 and its video at 700, so
    // video columns 0 to 99 are on screen and 100 to 199 are not.
    const uint32_t moved[] = { uint32_t(left + offset.x()), uint32_t(100 + offset.y()) };
    xcb_configure_window(m_connection->connection(), window->id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         moved);
    m_connection->flush();
    QTRY_VERIFY(grabber->describe() && grabber->describe()->frame.right() >= 800);
    // Taken from a fresh description, as the frame in the first snapshot is out of date after the
    // move.
    const QRect area = captureVideoArea.translated(clientOffset(*grabber->describe()));
    // The last video column on screen, worked out from where the window really went. With the
    // frame at 659 and the area at 41 it is 99, and half of it falls inside the red and blue
    // quadrants.
    const int onScreen = 799 - grabber->describe()->frame.x() - area.x();
    // The window paints what its move uncovered.
    QTRY_COMPARE(grabber->grab(area, area.size()).pixel(onScreen / 2, 25), qRgb(255, 0, 0));
    const QImage picture = grabber->grab(area, area.size());
    QCOMPARE(picture.size(), captureVideoArea.size());
    QCOMPARE(picture.pixel(onScreen / 2, 75), qRgb(0, 0, 255));
    // This column belongs to the green quadrant, so black shows that it was read as off screen.
    QCOMPARE(picture.pixel(captureVideoArea.width() - 1, 25), qRgb(0, 0, 0));
}

void X11WindowCaptureTest::tellsFullScreen()
{
    const std::optional<CapturedWindow> window = launch();
    QVERIFY(window);
    QVERIFY(!window->fullScreen);
    const std::unique_ptr<WindowGrabber> grabber = m_capture->grabber(window->id);
    QVERIFY(grabber->describe() && !grabber->describe()->fullScreen);

    xcb_ewmh_connection_t *const ewmh = m_connection->ewmh();
    // A mapped window's state is the window manager's to change, so it is asked by message instead
    // of the property being written. One state is added, hence no second atom.
    xcb_ewmh_request_change_wm_state(ewmh, 0, window->id, XCB_EWMH_WM_STATE_ADD,
                                     ewmh->_NET_WM_STATE_FULLSCREEN, XCB_ATOM_NONE,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    m_connection->flush();
    // Full screen, the window is the whole 800 × 600 screen, without decorations.
    QTRY_VERIFY(grabber->describe() && grabber->describe()->fullScreen
                && grabber->describe()->frame == QRect(0, 0, 800, 600));
    const QList<CapturedWindow> listed = m_capture->windows();
    QVERIFY(std::any_of(listed.cbegin(), listed.cend(), [&](const CapturedWindow &candidate) {
        return candidate.id == window->id && candidate.fullScreen;
    }));
}

void X11WindowCaptureTest::capturesNothingWithoutServer()
{
    X11Connection nowhere(u":64999"_s);
    X11WindowCapture capture(nowhere, u":64999"_s);
    QVERIFY(!capture.isAvailable());
    QVERIFY(capture.windows().isEmpty());
    // A grabber object is given even here; it reports itself invalid, describes nothing and grabs
    // null images.
    const std::unique_ptr<WindowGrabber> grabber = capture.grabber(42);
    QVERIFY(!grabber->isValid());
    QVERIFY(!grabber->describe());
    QVERIFY(grabber->grab(QRect(0, 0, 10, 10), QSize(10, 10)).isNull());
}

// No GUI application is needed: the test reaches the server over xcb, and QImage works without
// one.
QTEST_GUILESS_MAIN(X11WindowCaptureTest)
#include "X11WindowCaptureTest.moc"
