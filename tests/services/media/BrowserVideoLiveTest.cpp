// The live preview of a browser's video on a real X server with a window manager: a window of a
// known process and title paints a known picture, and the preview follows it.

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowCapture.h"
#include "services/media/BrowserVideoPreview.h"
#include "services/media/VideoCaptureOutput.h"
#include "services/media/VideoViewportSearch.h"
#include "support/ManualClock.h"
#include "support/XServer.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The test window: 640 × 400 without decorations, the video's four quadrants at (80, 60),
// 320 × 180.
const QRect liveVideoArea(80, 60, 320, 180);
// init() puts " - YouTube" behind this for the window while reading() gives the bare title, so a
// match has to allow for the suffix.
const QString liveTitle = u"Known Video"_s;

// The channels of a pixel that are bright: the playing window shades its colours from picture
// to picture, so its quadrants are told apart by which channels are lit, not by their values.
QString liveLit(QRgb pixel)
{
    // A channel counts as lit from 101 up. A dimmed yellow of (180, 180, 0) gives "rg-" just as
    // the full (255, 255, 0) does, and a dark page gives "---".
    QString lit;
    lit += qRed(pixel) > 100 ? u'r' : u'-';
    lit += qGreen(pixel) > 100 ? u'g' : u'-';
    lit += qBlue(pixel) > 100 ? u'b' : u'-';
    return lit;
}

} // namespace

// The X server, connection and capture last for the whole run, because starting them is slow work
// shared by the tests. The window process, clock and preview are made anew by init() for each
// test, so a test may kill or move its window without touching the next one.
class BrowserVideoLiveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void showsTheWindowsVideo();
    void movedWindowSaysSoOnce();
    void closedWindowSaysSo();
    void waitsWithoutFreshReadings();
    void readsOnlyWhileViewed();
    void findsThePlayingVideo();
    void showsTheWholeFullScreenWindow();
    void movedWhileLookingSaysSo();

private:
    // Starts the preview on the window with a viewer; false when no picture came.
    bool startShowing();
    // A playing reading that places the video where the test window paints it. It takes the
    // window's position from m_shown, so after a test moves the window it still tells the old
    // place.
    PlaybackSnapshot reading() const;
    // How many times the preview's message became `message` since the spy began.
    int timesSaid(const QString &message) const;

    // The fields stand in the order in which they depend on each other: the connection needs the
    // server's display, and the capture keeps to the connection. Members are destroyed in reverse,
    // which also suits that dependency.
    std::unique_ptr<XServer> m_x;
    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<X11WindowCapture> m_capture;
    std::unique_ptr<QProcess> m_window;
    // The window as the capture listed it when init() found it. It is not updated afterwards;
    // tests that move the window work out the new place from this frame.
    CapturedWindow m_shown;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<BrowserVideoPreview> m_preview;
    // The preview's messages in the order they appeared, with repeats in a row folded into one. An
    // empty entry means that a message was taken away again.
    QStringList m_messages;
};

// A failed check here makes Qt Test skip the test functions, so they can rely on a connected
// display and a working capture.
void BrowserVideoLiveTest::initTestCase()
{
    m_x = std::make_unique<XServer>();
    QVERIFY2(!m_x->display().isEmpty(), qPrintable(m_x->errorString()));
    m_connection = std::make_unique<X11Connection>(m_x->display());
    QVERIFY(m_connection->isConnected());
    m_capture = std::make_unique<X11WindowCapture>(*m_connection, m_x->display());
    QVERIFY(m_capture->isAvailable());
}

// Starts the test program, waits until the capture lists its window as asked and it has painted,
// and only then builds the preview. The tests can therefore take m_shown and the picture as given.
void BrowserVideoLiveTest::init()
{
    m_window = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit the display of the desktop session, if there is one, and
    // open its window where this capture does not look.
    environment.insert(u"DISPLAY"_s, m_x->display());
    m_window->setProcessEnvironment(environment);
    // The modifier runs in the child between fork and exec, so it must be set before start().
    m_window->setChildProcessModifier(XServer::dieWithParent);
    const QRect &video = liveVideoArea;
    // The class and title are those of a Chrome window, since the tests hand over their readings
    // as MediaSource::chrome. The last argument becomes "80,60,320,180".
    QStringList arguments {
        u"--instance"_s,
        u"google-chrome"_s,
        u"--class"_s,
        u"Google-chrome"_s,
        u"--title"_s,
        liveTitle + u" - YouTube"_s,
        u"--size"_s,
        u"640x400"_s,
        u"--undecorated"_s,
        u"--video"_s,
        u"%1,%2,%3,%4"_s.arg(video.x()).arg(video.y()).arg(video.width()).arg(video.height())
    };
    // Qt Test calls init() before each test function with that function's name already set. The
    // names below are plain strings: a renamed test slot would lose its option without any error
    // from the compiler.
    const QByteArray test = QTest::currentTestFunction();
    const bool fullScreen = test == "showsTheWholeFullScreenWindow";
    if (test == "findsThePlayingVideo" || fullScreen) {
        arguments << u"--playing"_s;
    }
    if (fullScreen) {
        arguments << u"--fullscreen"_s;
    }
    // What the capture lists, for a window that never shows as asked.
    const auto listed = [this] {
        QString seen;
        for (const CapturedWindow &window : m_capture->windows()) {
            seen += u" [pid %1 %2x%3+%4+%5 onScreen=%6 fullScreen=%7]"_s.arg(window.pid)
                        .arg(window.frame.width())
                        .arg(window.frame.height())
                        .arg(window.frame.x())
                        .arg(window.frame.y())
                        .arg(window.onScreen)
                        .arg(window.fullScreen);
        }
        return seen.isEmpty() ? u" nothing"_s : seen;
    };
    bool shown = false;
    // A window that the just started window manager passed over is started once more.
    for (int attempt = 0; attempt < 2 && !shown; ++attempt) {
        if (attempt > 0) {
            qWarning() << "the test window did not show; starting it again. Listed:" << listed();
            // A QProcess cannot be started while it still runs, so the first process has to be
            // gone. The same object is used again and keeps its environment and child modifier.
            m_window->kill();
            m_window->waitForFinished();
        }
        m_window->start(QStringLiteral(HALVORN_X11_TEST_WINDOW), arguments);
        QVERIFY(m_window->waitForStarted());
        // Read after each start, because the second attempt is a new process with its own id.
        const qint32 pid = qint32(m_window->processId());
        // The wait keeps the event loop running and asks for a fresh list on every poll.
        shown = QTest::qWaitFor(
            [&] {
                for (const CapturedWindow &window : m_capture->windows()) {
                    // The process id picks out the window. The frame is checked too, because the
                    // window manager may still be placing it: a full-screen window must have
                    // reached (0, 0), a normal one must be exactly 640 × 400, or the positions the
                    // tests use would be off.
                    if (window.pid == pid && window.onScreen
                        && (fullScreen ? window.fullScreen && window.frame.topLeft() == QPoint()
                                       : window.frame.size() == QSize(640, 400))) {
                        m_shown = window;
                        return true;
                    }
                }
                return false;
            },
            25000);
    }
    QVERIFY2(shown, qPrintable(u"the test window did not show as asked; listed:"_s + listed()));
    // A window can be listed before it has drawn anything, and an early capture would then read a
    // blank picture.
    QVERIFY(XServer::waitForPicture(*m_window));

    // This clock moves only when a test advances it, so the lease does not run out however long
    // the real waits take.
    m_clock = std::make_unique<ManualClock>();
    m_preview = std::make_unique<BrowserVideoPreview>(*m_clock, m_capture.get());
    m_messages.clear();
    // Connected before the preview is enabled, so that no message is missed. The connection ends
    // with the preview, which cleanup() destroys first.
    connect(m_preview.get(), &BrowserVideoPreview::changed, this, [this] {
        // On an empty list the index is -1 and value() returns an empty string, so a first change
        // without an error adds nothing. Changes that leave the message as it was, such as a new
        // picture, are not counted again.
        if (m_messages.value(m_messages.size() - 1) != m_preview->error()) {
            m_messages << m_preview->error();
        }
    });
}

void BrowserVideoLiveTest::cleanup()
{
    // The preview goes first: it uses the clock and the capture, and it should not see the window
    // close during cleanup.
    m_preview.reset();
    if (m_window) {
        m_window->kill();
        m_window->waitForFinished();
        m_window.reset();
    }
}

void BrowserVideoLiveTest::cleanupTestCase()
{
    // Taken down in reverse order: the capture refers to the connection, and the connection needs
    // the server.
    m_capture.reset();
    m_connection.reset();
    m_x.reset();
}

PlaybackSnapshot BrowserVideoLiveTest::reading() const
{
    PlaybackSnapshot snapshot = PlaybackSnapshot::idle(m_clock->now());
    snapshot.title = liveTitle;
    snapshot.artist = u"Channel"_s;
    snapshot.playing = true;
    const QRect &video = liveVideoArea;
    // The outer and the inner size are both 640 × 400 because the undecorated test window has no
    // toolbar. A place in the page is thus the same place in the window, and the video is cut out
    // at (80, 60).
    snapshot.videoViewport = VideoViewport { double(video.x()),
                                             double(video.y()),
                                             double(video.width()),
                                             double(video.height()),
                                             640,
                                             400,
                                             640,
                                             400,
                                             double(m_shown.frame.x()),
                                             double(m_shown.frame.y()) };
    return snapshot;
}

int BrowserVideoLiveTest::timesSaid(const QString &message) const
{
    return int(m_messages.count(message));
}

bool BrowserVideoLiveTest::startShowing()
{
    m_preview->enable();
    // Without a viewer the capture is set up but reads nothing, so the wait below would run into
    // its limit.
    m_preview->addViewer();
    m_preview->refresh(reading(), MediaSource::chrome);
    return QTest::qWaitFor([&] { return !m_preview->image().isNull(); }, 10000);
}

void BrowserVideoLiveTest::showsTheWindowsVideo()
{
    QVERIFY(startShowing());
    QCOMPARE(m_preview->error(), QString());
    const QImage picture = m_preview->image();
    // The video alone, at its own size: 320 × 180 fits 640 × 360.
    QCOMPARE(picture.size(), liveVideoArea.size());
    // The quadrants meet at (160, 90). The points are the centre of each one, and two lie 10
    // pixels inside opposite corners, where a cut that is shifted or too large would show the page
    // instead.
    const struct
    {
        QPoint at;
        QRgb colour;
    } points[] = {
        { { 10, 10 }, qRgb(255, 0, 0) },     { { 80, 45 }, qRgb(255, 0, 0) },
        { { 240, 45 }, qRgb(0, 255, 0) },    { { 80, 135 }, qRgb(0, 0, 255) },
        { { 240, 135 }, qRgb(255, 255, 0) }, { { 309, 169 }, qRgb(255, 255, 0) },
    };
    for (const auto &point : points) {
        // qRgb() gives opaque colours, so the alpha byte is set to ff here and only the colour
        // decides.
        QCOMPARE(picture.pixel(point.at) | 0xff000000u, point.colour);
    }
    // Pictures keep coming while a reading renews the lease.
    const quint64 woken = m_preview->output()->wakeUps();
    m_preview->refresh(reading(), MediaSource::chrome);
    // At least three more beats must follow; a single one could have been under way already. The
    // output is checked first, since it is null once a capture has stopped.
    QTRY_VERIFY(m_preview->output() && m_preview->output()->wakeUps() > woken + 2);
}

void BrowserVideoLiveTest::movedWindowSaysSoOnce()
{
    QVERIFY(startShowing());
    // One pixel to the right is enough to count as moved. The values must follow the order of the
    // mask's bits, x before y.
    const uint32_t moved[] = { uint32_t(m_shown.frame.x() + 1), uint32_t(m_shown.frame.y()) };
    xcb_configure_window(m_connection->connection(), m_shown.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         moved);
    // xcb collects requests in a buffer; without the flush the server might not hear of the move
    // while the test waits.
    m_connection->flush();

    QTRY_COMPARE(m_preview->error(), VideoCaptureOutput::windowChangedMessage());
    QVERIFY(m_preview->image().isNull());
    QVERIFY(!m_preview->output());
    // Time for further beats, in which a second message would turn up.
    QTest::qWait(300);
    QCOMPARE(timesSaid(VideoCaptureOutput::windowChangedMessage()), 1);
    // A moved window ends the capture but leaves the preview on, so that a later reading can start
    // it again.
    QVERIFY(m_preview->isEnabled());
}

void BrowserVideoLiveTest::closedWindowSaysSo()
{
    QVERIFY(startShowing());
    // The server closes the windows of a client whose connection ends, so killing the process is
    // enough to make the window vanish.
    m_window->kill();
    m_window->waitForFinished();
    QTRY_COMPARE(m_preview->error(), VideoCaptureOutput::windowChangedMessage());
    QVERIFY(m_preview->image().isNull());
    QVERIFY(!m_preview->output());
}

void BrowserVideoLiveTest::waitsWithoutFreshReadings()
{
    QVERIFY(startShowing());
    // The lease is checked on both sides of its end: one millisecond before it the capture still
    // runs, and at exactly its length it is over.
    m_clock->advance(BrowserVideoPreview::lease - 1ms);
    QVERIFY(m_preview->output());
    m_clock->advance(1ms);
    // No wait is needed: advancing the clock has already run what was due.
    QCOMPARE(m_preview->error(), BrowserVideoPreview::waitingMessage());
    QVERIFY(m_preview->image().isNull());
    QVERIFY(!m_preview->output());
    QVERIFY(m_preview->isEnabled());

    // The next usable reading starts it again without the user.
    m_preview->refresh(reading(), MediaSource::chrome);
    QTRY_VERIFY(!m_preview->image().isNull());
    QCOMPARE(m_preview->error(), QString());
}

void BrowserVideoLiveTest::readsOnlyWhileViewed()
{
    m_preview->enable();
    m_preview->refresh(reading(), MediaSource::chrome);
    QVERIFY(m_preview->output());
    QTest::qWait(300);
    // The output exists without a viewer, but in 300 ms it has not woken once.
    QCOMPARE(m_preview->output()->wakeUps(), 0u);
    QVERIFY(m_preview->image().isNull());

    m_preview->addViewer();
    QTRY_VERIFY(!m_preview->image().isNull());
    m_preview->removeViewer();
    // A beat already under way may still finish.
    QTest::qWait(150);
    const quint64 woken = m_preview->output()->wakeUps();
    // Once the last beat is done, the count must stand still.
    QTest::qWait(400);
    QCOMPARE(m_preview->output()->wakeUps(), woken);
}

void BrowserVideoLiveTest::findsThePlayingVideo()
{
    PlaybackSnapshot snapshot = reading();
    // As the desktop's media controls read a browser: nothing on where the video is.
    snapshot.videoViewport.reset();
    m_preview->enable();
    m_preview->addViewer();
    m_preview->refresh(snapshot, MediaSource::chrome);
    QCOMPARE(m_preview->error(), BrowserVideoPreview::lookingMessage());
    QVERIFY(m_preview->search());
    // Readings keep the lease while the window is looked at.
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Each poll moves the clock by 100 ms and then renews the lease, so the search may
            // take as long as it needs without the lease running out.
            m_clock->advance(100ms);
            m_preview->refresh(snapshot, MediaSource::chrome);
            return !m_preview->image().isNull();
        },
        15000));
    QCOMPARE(m_preview->error(), QString());

    // The video's place is found to a cell of the small pictures: 8 pixels.
    const std::optional<QRect> crop = m_preview->output()->plan().viewport.crop(640, 400);
    QVERIFY(crop);
    // right() and bottom() are one less than the true edge in both rectangles, so the gaps come
    // out right. A find of 336 × 192 at (72, 56) has gaps of -8, -4, 8 and 8 and passes.
    for (const int gap : { crop->left() - liveVideoArea.left(), crop->top() - liveVideoArea.top(),
                           crop->right() - liveVideoArea.right(), crop->bottom() - liveVideoArea.bottom() }) {
        QVERIFY2(
            std::abs(gap) <= 8,
            qPrintable(
                u"found %1,%2 %3x%4"_s.arg(crop->x()).arg(crop->y()).arg(crop->width()).arg(crop->height())));
    }
    const QImage picture = m_preview->image();
    QCOMPARE(picture.size(), crop->size());
    // The quadrants, clear of the edges where a cell of the page may show.
    const QPoint offset = liveVideoArea.topLeft() - crop->topLeft();
    const struct
    {
        QPoint at;
        const char *lit;
    } points[] = {
        { { 20, 20 }, "r--" },  { { 80, 45 }, "r--" },   { { 240, 45 }, "-g-" },
        { { 80, 135 }, "--b" }, { { 240, 135 }, "rg-" }, { { 299, 159 }, "rg-" },
    };
    for (const auto &point : points) {
        QCOMPARE(liveLit(picture.pixel(point.at + offset)), QString::fromLatin1(point.lit));
    }
}

void BrowserVideoLiveTest::showsTheWholeFullScreenWindow()
{
    PlaybackSnapshot snapshot = reading();
    snapshot.videoViewport.reset();
    m_preview->enable();
    m_preview->addViewer();
    m_preview->refresh(snapshot, MediaSource::chrome);
    // A full-screen window is shown whole, so there is no video area to look for.
    QVERIFY(!m_preview->search());
    QTRY_VERIFY_WITH_TIMEOUT(!m_preview->image().isNull(), 10000);
    QCOMPARE(m_preview->error(), QString());
    // The whole 800 × 600 screen, fitted into 640 × 360: at 0.6 of its size.
    const QImage picture = m_preview->image();
    QCOMPARE(picture.size(), QSize(480, 360));
    // At 0.6 the video lies at (48, 36) and is 192 × 108, so its quadrants meet at (144, 90). The
    // first four points are their centres, such as (48 + 48, 36 + 27) = (96, 63); the last two lie
    // on the dark page around the video.
    const struct
    {
        QPoint at;
        const char *lit;
    } points[] = {
        { { 96, 63 }, "r--" },   { { 192, 63 }, "-g-" }, { { 96, 117 }, "--b" },
        { { 192, 117 }, "rg-" }, { { 20, 20 }, "---" },  { { 400, 300 }, "---" },
    };
    for (const auto &point : points) {
        QCOMPARE(liveLit(picture.pixel(point.at)), QString::fromLatin1(point.lit));
    }
}

void BrowserVideoLiveTest::movedWhileLookingSaysSo()
{
    PlaybackSnapshot snapshot = reading();
    snapshot.videoViewport.reset();
    m_preview->enable();
    m_preview->addViewer();
    m_preview->refresh(snapshot, MediaSource::chrome);
    QVERIFY(m_preview->search());
    // Moved while the search is still running, before it has led to a capture.
    const uint32_t moved[] = { uint32_t(m_shown.frame.x() + 1), uint32_t(m_shown.frame.y()) };
    xcb_configure_window(m_connection->connection(), m_shown.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         moved);
    m_connection->flush();

    QTRY_COMPARE(m_preview->error(), VideoCaptureOutput::windowChangedMessage());
    QVERIFY(!m_preview->search());
    QVERIFY(!m_preview->output());
    QVERIFY(m_preview->isEnabled());
    // The next reading looks again, in the window where it is now.
    m_preview->refresh(snapshot, MediaSource::chrome);
    QVERIFY(m_preview->search());
    // m_shown still holds the old place, so one pixel more shows that the window was listed afresh
    // for the new search.
    QCOMPARE(m_preview->search()->window().frame.topLeft(), m_shown.frame.topLeft() + QPoint(1, 0));
}

QTEST_GUILESS_MAIN(BrowserVideoLiveTest)
#include "BrowserVideoLiveTest.moc"
