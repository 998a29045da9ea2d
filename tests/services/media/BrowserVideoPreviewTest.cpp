/*
 * Checks how the preview chooses a browser window and when it starts, keeps and stops a capture,
 * with windows held in memory instead of a desktop. A test typically enables a preview, hands it
 * readings through refresh() and looks at output(), search() and error(). A reading with a
 * viewport leads straight to a capture of that area; one without leads to a search, or to the
 * whole window if it is full screen. Two kinds of time are at work: the lease follows the manual
 * clock, while searches and captures beat in real time, so their results are waited for.
 */
#include "services/media/BrowserVideoPreview.h"

#include "platform/WindowCapture.h"
#include "services/media/VideoCaptureOutput.h"
#include "services/media/VideoViewportFinder.h"
#include "services/media/VideoViewportSearch.h"
#include "support/ManualClock.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <atomic>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The browser's one window: 1280 × 800 at (100, 50), the page below 80 units of toolbar.
CapturedWindow previewBrowserWindow()
{
    // Tests change single fields of copies of this window, so that each case differs from a match
    // in just the thing it is about.
    return CapturedWindow { 7,
                            4711,
                            u"Known Video - YouTube"_s,
                            u"google-chrome"_s,
                            u"Google-chrome"_s,
                            QRect(100, 50, 1280, 800),
                            true };
}

// Where the fake window's video plays, for a reading that does not say.
const QRect previewPlayingArea(320, 160, 640, 360);

VideoViewport previewViewport()
{
    // The video fills the whole 1280 × 720 page. The outer height of 800 leaves 80 for the
    // toolbar, and the last two values put the window at (100, 50), as in previewBrowserWindow().
    return VideoViewport { 0, 0, 1280, 720, 1280, 800, 1280, 720, 100, 50 };
}

// Passing std::nullopt gives a reading that does not say where the video is, which is different
// from a viewport that is out of sight.
PlaybackSnapshot previewReading(std::optional<VideoViewport> viewport = previewViewport(),
                                const QString &title = u"Known Video"_s)
{
    // A fixed time, so that two calls with the same arguments build the same reading.
    PlaybackSnapshot snapshot = PlaybackSnapshot::idle(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    snapshot.title = title;
    snapshot.playing = true;
    snapshot.videoViewport = viewport;
    return snapshot;
}

// Windows in memory; its grabbers see the windows as they are and read them in one colour.
class PreviewFakeCapture : public WindowCapture
{
public:
    bool isAvailable() const override { return available; }
    QList<CapturedWindow> windows() override { return list; }
    std::unique_ptr<WindowGrabber> grabber(quint32 window) const override
    {
        // Tests take a new grabber as the sign of a new capture.
        grabbers.fetch_add(1);
        return std::make_unique<Grabber>(window);
    }

    // Tests switch this off before or during a capture to play a desktop that offers none.
    bool available = true;
    QList<CapturedWindow> list { previewBrowserWindow() };
    // Mutable because grabber() is const, and atomic so that it can be read while another thread
    // adds to it.
    mutable std::atomic<int> grabbers { 0 };

private:
    class Grabber : public WindowGrabber
    {
    public:
        explicit Grabber(quint32 window)
            : m_window(window)
        {
        }
        bool isValid() const override { return true; }
        std::optional<CapturedWindow> describe() override
        {
            // Describes the standard window whatever the list holds, so a test that changes a
            // window's frame or title in the list cannot expect to see that here.
            CapturedWindow window = previewBrowserWindow();
            window.id = m_window;
            // The names are left empty, so the tests that wait for a picture also show that a
            // capture does not need them to recognise its window.
            window.instanceName.clear();
            window.className.clear();
            return window;
        }
        // A part of the window reads red; the whole window, read small, is a still grey page
        // with a video at previewPlayingArea that changes colour with every read.
        QImage grab(const QRect &area, const QSize &size) override
        {
            QImage picture(size, QImage::Format_RGB32);
            // Areas are relative to the window, so the whole of it is (0, 0) with 1280 × 800. That
            // is what a search reads; a capture of the video reads a smaller part and gets plain
            // red.
            if (area != QRect(QPoint(), previewBrowserWindow().frame.size())) {
                picture.fill(Qt::red);
                return picture;
            }
            picture.fill(Qt::gray);
            // The width alone gives the scale. Read at 160 × 100 it is 0.125, and the video is
            // painted at (40, 20) with 80 × 45.
            const double scale = double(size.width()) / area.width();
            const QRect video(QRectF(QRectF(previewPlayingArea).topLeft() * scale,
                                     QSizeF(previewPlayingArea.size()) * scale)
                                  .toRect());
            // Odd reads are blue and even ones yellow, so any two reads in a row differ in the
            // video and nowhere else. The painter is a temporary and has finished with the picture
            // before it is returned.
            QPainter(&picture).fillRect(video, ++m_reads % 2 ? Qt::blue : Qt::yellow);
            return picture;
        }

    private:
        quint32 m_window;
        int m_reads = 0;
    };
};

} // namespace

// The tests share no state: each builds its own clock, fake and preview. The clock and the fake
// are declared before the preview, which uses both, and so outlive it.
class BrowserVideoPreviewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capturesNothingWhileOff();
    void refusesWithoutCapture();
    void turnsOffWhenCaptureIsLost();
    void refusesUnusableReadings_data();
    void refusesUnusableReadings();
    void matchesTheOneWindow_data();
    void matchesTheOneWindow();
    void withoutViewportLooksInTheWindow_data();
    void withoutViewportLooksInTheWindow();
    void capturesTheVideoFound();
    void sameReadingOnlyRenewsTheLease();
    void changedReadingStartsAfresh();
    void showsPicturesWhileViewed();
};

void BrowserVideoPreviewTest::capturesNothingWhileOff()
{
    ManualClock clock;
    PreviewFakeCapture capture;
    BrowserVideoPreview preview(clock, &capture);
    QSignalSpy changed(&preview, &BrowserVideoPreview::changed);
    // The reading itself is usable, so only the preview being off can keep it from starting. Not
    // even a change is announced.
    preview.refresh(previewReading(), MediaSource::chrome);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!preview.output());
    QCOMPARE(preview.error(), QString());
}

void BrowserVideoPreviewTest::refusesWithoutCapture()
{
    ManualClock clock;
    PreviewFakeCapture capture;
    capture.available = false;
    // A capture that is not available and no capture at all are to be treated alike. The test
    // object is the parent, so both previews are still freed when a failed check returns early.
    for (BrowserVideoPreview *preview :
         { new BrowserVideoPreview(clock, &capture, this), new BrowserVideoPreview(clock, nullptr, this) }) {
        preview->enable();
        QVERIFY(!preview->isEnabled());
        QCOMPARE(preview->error(), BrowserVideoPreview::unavailableMessage());
        delete preview;
    }
}

void BrowserVideoPreviewTest::turnsOffWhenCaptureIsLost()
{
    ManualClock clock;
    PreviewFakeCapture capture;
    BrowserVideoPreview preview(clock, &capture);
    preview.enable();
    preview.refresh(previewReading(), MediaSource::chrome);
    QVERIFY(preview.output());
    // The loss is noticed at the next reading. Unlike an unusable reading, it turns the preview
    // off, so later readings do not bring it back.
    capture.available = false;
    preview.refresh(previewReading(), MediaSource::chrome);
    QVERIFY(!preview.isEnabled());
    QVERIFY(!preview.output());
    QCOMPARE(preview.error(), BrowserVideoPreview::lostMessage());
}

void BrowserVideoPreviewTest::refusesUnusableReadings_data()
{
    QTest::addColumn<PlaybackSnapshot>("reading");
    QTest::addColumn<MediaSource>("source");
    QTest::addColumn<bool>("browserRuns");

    VideoViewport hidden = previewViewport();
    // The page shows rows 0 to 719, so a video starting at 720 lies just below what can be seen.
    hidden.y = 720;
    QTest::newRow("a player") << previewReading() << MediaSource::spotify << true;
    QTest::newRow("the system's") << previewReading() << MediaSource::system << true;
    // Without a viewport the title is the only thing left to find the window by, so a reading that
    // lacks both is refused before any search.
    QTest::newRow("no viewport, no title")
        << previewReading(std::nullopt, QString()) << MediaSource::chrome << true;
    QTest::newRow("no viewport, browser not running")
        << previewReading(std::nullopt) << MediaSource::chrome << false;
    QTest::newRow("video out of sight") << previewReading(hidden) << MediaSource::chrome << true;
    QTest::newRow("no title") << previewReading(previewViewport(), QString()) << MediaSource::chrome << true;
    QTest::newRow("browser not running") << previewReading() << MediaSource::chrome << false;
    // The window in the list carries Chrome's class names, so a reading from another browser must
    // not be given it, even though title and place fit.
    QTest::newRow("another browser's window") << previewReading() << MediaSource::brave << true;
    QTest::newRow("browser without windows here") << previewReading() << MediaSource::safari << true;
}

void BrowserVideoPreviewTest::refusesUnusableReadings()
{
    QFETCH(PlaybackSnapshot, reading);
    QFETCH(MediaSource, source);
    QFETCH(bool, browserRuns);

    ManualClock clock;
    PreviewFakeCapture capture;
    // With no window listed, the browser counts as not running.
    if (!browserRuns) {
        capture.list.clear();
    }
    BrowserVideoPreview preview(clock, &capture);
    preview.enable();
    // A capture under way stops for the unusable reading.
    preview.refresh(previewReading(), MediaSource::chrome);
    // Makes sure that there is a capture to stop, except where the browser does not run and none
    // could start.
    QVERIFY(browserRuns == bool(preview.output()));
    preview.refresh(reading, source);
    QVERIFY(!preview.output());
    QVERIFY(preview.image().isNull());
    // The preview stays on, so the next usable reading can start it again.
    QVERIFY(preview.isEnabled());
    QCOMPARE(preview.error(), BrowserVideoPreview::unusableMessage());
}

void BrowserVideoPreviewTest::matchesTheOneWindow_data()
{
    QTest::addColumn<QList<CapturedWindow>>("windows");
    QTest::addColumn<VideoViewport>("viewport");
    QTest::addColumn<bool>("matched");

    const CapturedWindow window = previewBrowserWindow();
    // Shifts the reading, not the window. A reading 7.9 further right means that the window lies
    // 7.9 to the left of it, which is how the rows are named. The outer and inner width change
    // together, so no border appears between them.
    const auto shifted = [](double dx, double dy, double dw) {
        VideoViewport viewport = previewViewport();
        viewport.screenX += dx;
        viewport.screenY += dy;
        viewport.outerWidth += dw;
        viewport.innerWidth += dw;
        return viewport;
    };
    CapturedWindow otherTitle = window;
    otherTitle.title = u"known video - YouTube"_s;
    CapturedWindow untitled = window;
    untitled.title.clear();
    CapturedWindow minimised = window;
    minimised.onScreen = false;
    CapturedWindow twin = window;
    twin.id = 8;
    // Same title and frame, but another process and other class names: it must not count as a
    // second candidate.
    CapturedWindow stranger = window;
    stranger.pid = 99;
    stranger.className = u"Other"_s;
    stranger.instanceName = u"other"_s;

    QTest::newRow("exact") << QList { window } << previewViewport() << true;
    // The place may differ by less than 8: 7.9 still matches, and 8 does not, in either direction.
    QTest::newRow("7.9 to the left") << QList { window } << shifted(7.9, 0, 0) << true;
    QTest::newRow("8 to the left") << QList { window } << shifted(8, 0, 0) << false;
    QTest::newRow("8 lower") << QList { window } << shifted(0, -8, 0) << false;
    // The reading says 1273 where the window is 1280 wide, which is within the same kind of
    // tolerance.
    QTest::newRow("7 narrower") << QList { window } << shifted(0, 0, -7) << true;
    QTest::newRow("title differs in case") << QList { otherTitle } << previewViewport() << false;
    QTest::newRow("no title") << QList { untitled } << previewViewport() << false;
    QTest::newRow("minimised") << QList { minimised } << previewViewport() << false;
    // Two windows of the browser fit equally well, and the preview shows neither instead of
    // guessing.
    QTest::newRow("two alike") << QList { window, twin } << previewViewport() << false;
    QTest::newRow("another program's alike") << QList { window, stranger } << previewViewport() << true;
}

void BrowserVideoPreviewTest::matchesTheOneWindow()
{
    QFETCH(QList<CapturedWindow>, windows);
    QFETCH(VideoViewport, viewport);
    QFETCH(bool, matched);

    ManualClock clock;
    PreviewFakeCapture capture;
    capture.list = windows;
    BrowserVideoPreview preview(clock, &capture);
    preview.enable();
    preview.refresh(previewReading(viewport), MediaSource::chrome);
    QCOMPARE(bool(preview.output()), matched);
    QCOMPARE(preview.error(), matched ? QString() : BrowserVideoPreview::unmatchedMessage());
    if (matched) {
        // The rows that match have the expected window first in their list.
        QCOMPARE(preview.output()->window(), windows.constFirst());
    }
}

void BrowserVideoPreviewTest::withoutViewportLooksInTheWindow_data()
{
    QTest::addColumn<QList<CapturedWindow>>("windows");
    // "search", "whole window" or "unmatched".
    QTest::addColumn<QString>("outcome");

    const CapturedWindow window = previewBrowserWindow();
    CapturedWindow fullScreen = window;
    fullScreen.frame = QRect(0, 0, 1600, 900);
    fullScreen.fullScreen = true;
    CapturedWindow elsewhere = window;
    // Without a viewport there is no position to compare, so this window is found by its title
    // alone.
    elsewhere.frame.moveTo(900, 400);
    CapturedWindow otherTitle = window;
    otherTitle.title = u"known video - YouTube"_s;
    CapturedWindow twin = window;
    twin.id = 8;
    CapturedWindow minimised = window;
    minimised.onScreen = false;

    QTest::newRow("a normal window") << QList { window } << u"search"_s;
    QTest::newRow("a window anywhere") << QList { elsewhere } << u"search"_s;
    QTest::newRow("full screen") << QList { fullScreen } << u"whole window"_s;
    QTest::newRow("title differs in case") << QList { otherTitle } << u"unmatched"_s;
    QTest::newRow("two alike") << QList { window, twin } << u"unmatched"_s;
    // Being full screen does not settle the choice between two windows with the same title.
    QTest::newRow("full screen and a twin") << QList { fullScreen, twin } << u"unmatched"_s;
    QTest::newRow("minimised") << QList { minimised } << u"unmatched"_s;
}

void BrowserVideoPreviewTest::withoutViewportLooksInTheWindow()
{
    QFETCH(QList<CapturedWindow>, windows);
    QFETCH(QString, outcome);

    ManualClock clock;
    PreviewFakeCapture capture;
    capture.list = windows;
    BrowserVideoPreview preview(clock, &capture);
    preview.enable();
    preview.refresh(previewReading(std::nullopt), MediaSource::chrome);
    QVERIFY(preview.isEnabled());
    QVERIFY(preview.image().isNull());
    // In each of the three outcomes the preview stays on and has no picture yet; they differ in
    // whether a search, a capture or neither was set up.
    if (outcome == u"search"_s) {
        QVERIFY(preview.search());
        QCOMPARE(preview.search()->window(), windows.constFirst());
        QVERIFY(!preview.output());
        QCOMPARE(preview.error(), BrowserVideoPreview::lookingMessage());
    } else if (outcome == u"whole window"_s) {
        QVERIFY(!preview.search());
        QVERIFY(preview.output());
        const QRect frame = windows.constFirst().frame;
        // The viewport is made from the frame of the listed window, here 1600 × 900, and not from
        // anything in the reading.
        QCOMPARE(preview.output()->plan().viewport, VideoViewportFinder::wholeWindow(frame));
        QCOMPARE(preview.error(), QString());
    } else {
        QVERIFY(!preview.search());
        QVERIFY(!preview.output());
        QCOMPARE(preview.error(), BrowserVideoPreview::unmatchedMessage());
    }
}

void BrowserVideoPreviewTest::capturesTheVideoFound()
{
    ManualClock clock;
    PreviewFakeCapture capture;
    BrowserVideoPreview preview(clock, &capture);
    preview.enable();
    preview.refresh(previewReading(std::nullopt), MediaSource::chrome);
    QVERIFY(preview.search());
    // Nobody looks: the window is not read.
    QTest::qWait(2 * VideoViewportSearch::interval.count());
    QCOMPARE(preview.search()->wakeUps(), 0u);
    QVERIFY(!preview.output());

    preview.addViewer();
    // The lease holds while readings keep coming.
    for (int i = 0; i < 5 && !preview.output(); ++i) {
        QTest::qWait(VideoViewportSearch::interval.count());
        clock.advance(1s);
        preview.refresh(previewReading(std::nullopt), MediaSource::chrome);
    }
    QTRY_VERIFY(preview.output());
    const QRect frame = previewBrowserWindow().frame;
    // The area must come out exactly, in the window's own coordinates, as the grabber painted it.
    QCOMPARE(preview.output()->plan().viewport.crop(frame.width(), frame.height()), previewPlayingArea);
    QTRY_VERIFY(!preview.image().isNull());
    QCOMPARE(preview.error(), QString());
    // The search goes on beside the capture, to follow the video if it moves.
    QVERIFY(preview.search());

    preview.removeViewer();
    // One interval and a little more lets a read that was under way finish; after that neither
    // count may grow.
    QTest::qWait(VideoViewportSearch::interval.count() + 100);
    const quint64 searched = preview.search()->wakeUps();
    const quint64 captured = preview.output()->wakeUps();
    QTest::qWait(2 * VideoViewportSearch::interval.count());
    QCOMPARE(preview.search()->wakeUps(), searched);
    QCOMPARE(preview.output()->wakeUps(), captured);
}

void BrowserVideoPreviewTest::sameReadingOnlyRenewsTheLease()
{
    ManualClock clock;
    PreviewFakeCapture capture;
    BrowserVideoPreview preview(clock, &capture);
    preview.enable();
    preview.refresh(previewReading(), MediaSource::chrome);
    // The grabber is made some time after refresh() returns, so the count is waited for.
    QTRY_COMPARE(capture.grabbers.load(), 1);
    clock.advance(2900ms);
    // A mark of the test's own: a reading handled as new would replace this message.
    preview.setError(u"shown"_s);
    preview.refresh(previewReading(), MediaSource::chrome);
    // 5800 ms have passed since the first reading but only 2900 since the second, so the capture
    // runs on only if the second reading renewed the lease.
    clock.advance(2900ms);
    QVERIFY(preview.output());
    QCOMPARE(preview.error(), u"shown"_s);
    // Gives a second grabber, if one had been asked for, time to show up in the count.
    QTest::qWait(50);
    QCOMPARE(capture.grabbers.load(), 1);

    // Now exactly 3000 ms have passed since the second reading, and the lease is over.
    clock.advance(100ms);
    QVERIFY(!preview.output());
    QCOMPARE(preview.error(), BrowserVideoPreview::waitingMessage());
    QVERIFY(preview.isEnabled());
}

void BrowserVideoPreviewTest::changedReadingStartsAfresh()
{
    ManualClock clock;
    PreviewFakeCapture capture;
    BrowserVideoPreview preview(clock, &capture);
    preview.enable();
    preview.refresh(previewReading(), MediaSource::chrome);
    QTRY_COMPARE(capture.grabbers.load(), 1);
    VideoViewport scrolled = previewViewport();
    // Scrolling by a single unit makes it another reading: the old area would show the wrong part
    // of the page, so the capture is replaced.
    scrolled.y += 1;
    preview.refresh(previewReading(scrolled), MediaSource::chrome);
    QTRY_COMPARE(capture.grabbers.load(), 2);
    QCOMPARE(preview.output()->plan().viewport, scrolled);
}

void BrowserVideoPreviewTest::showsPicturesWhileViewed()
{
    ManualClock clock;
    PreviewFakeCapture capture;
    BrowserVideoPreview preview(clock, &capture);
    preview.enable();
    preview.addViewer();
    preview.refresh(previewReading(), MediaSource::chrome);
    QTRY_VERIFY(!preview.image().isNull());
    // A 1280 × 720 video is shown at half its size.
    QCOMPARE(preview.image().size(), QSize(640, 360));
    // The middle of the picture is red because the video's area is only a part of the window,
    // which the fake grabber fills with red.
    QCOMPARE(preview.image().pixel(320, 180), qRgb(255, 0, 0));

    preview.clear();
    QVERIFY(preview.image().isNull());
    QVERIFY(!preview.output());
    // A picture that was still being read when clear() was called must not appear afterwards.
    QTest::qWait(200);
    QVERIFY(preview.image().isNull());
}

// No GUI application is needed, as the fake paints only into QImage.
QTEST_GUILESS_MAIN(BrowserVideoPreviewTest)
#include "BrowserVideoPreviewTest.moc"
