/*
 * Drives the controls that switch a live browser video preview on and off, using a real media
 * service fed by a manual clock, an in-memory player bus and a fake window capture. Except in the
 * painting case, each test builds a bench, acts through button clicks or readings, and checks the
 * effect on both the widgets and the shared preview behind them. That preview also feeds
 * now-playing tiles, so some cases check that tiles follow it and count as its viewers. Results
 * that may arrive through the event loop are awaited with the QTRY macros.
 */
#include "ui/media/BrowserVideoControls.h"

#include "platform/WindowCapture.h"
#include "services/media/BrowserVideoPreview.h"
#include "services/media/MediaService.h"
#include "support/ManualClock.h"
#include "support/MemoryPlayerBus.h"
#include "ui/media/BrowserVideoImage.h"
#include "ui/media/NowPlayingTile.h"
#include "ui/panels/sections/SectionKit.h"

#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Chrome's window playing "Clip": 1280 × 800 at (100, 50), the page below 80 units of toolbar.
CapturedWindow controlsBrowserWindow()
{
    return CapturedWindow { 7,
                            4711,
                            u"Clip - YouTube"_s,
                            u"google-chrome"_s,
                            u"Google-chrome"_s,
                            QRect(100, 50, 1280, 800),
                            true };
}

// A desktop whose windows may or may not be captured, and that shows none until told to; a
// window shown reads green all over.
class ControlsFakeCapture : public WindowCapture
{
public:
    bool isAvailable() const override { return available; }
    QList<CapturedWindow> windows() override
    {
        ++listings;
        return list;
    }
    // Ignores the window id and hands the caller a new grabber of its own, so every id yields the
    // same window and picture.
    std::unique_ptr<WindowGrabber> grabber(quint32) const override { return std::make_unique<Grabber>(); }

    bool available = true;
    // Counts calls to windows(), so a test can prove that a refusal came before the desktop was
    // searched.
    int listings = 0;
    QList<CapturedWindow> list;

private:
    class Grabber : public WindowGrabber
    {
    public:
        bool isValid() const override { return true; }
        std::optional<CapturedWindow> describe() override { return controlsBrowserWindow(); }
        QImage grab(const QRect &, const QSize &size) override
        {
            // Takes whatever size is asked for, so the caller alone decides the picture's
            // proportions. The fill equals qRgb(0, 255, 0), the exact value the pixel checks look
            // for.
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(Qt::green);
            return picture;
        }
    };
};

// The controls of a media service on that desktop, connected to a source.
struct ControlsBench
{
    // Declaration order matters: the service is built on the clock, bus and capture, and the
    // controls on the service. Destruction runs in reverse, so nothing outlives what it was given.
    ManualClock clock;
    MemoryPlayerBus players;
    ControlsFakeCapture capture;
    MediaService media { clock, &players, &capture };
    BrowserVideoControls controls { media, media.video() };

    // The source is chosen before connecting. The controls must be shown, because isVisible() is
    // false for any child of a hidden parent.
    ControlsBench(bool connected, MediaSource source)
    {
        media.setSource(source);
        media.setConnected(connected);
        controls.resize(300, 400);
        controls.show();
    }

    BrowserVideoPreview &preview() { return media.video(); }
};

} // namespace

class BrowserVideoControlsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enablesOnlyForAConnectedBrowser_data();
    void enablesOnlyForAConnectedBrowser();
    void refusalLeavesItOff();
    void enablingShowsThePictureAndStarts();
    void stoppingHidesPictureAndMessage();
    void picturesAreFittedWithRoundCorners();
    void aShownFrameIsFittedAndNamed();
    void videoTileOutsideADockIsAViewerWhileItExists();
    void everyBrowserReadingReachesThePreview();
};

// Only the row that has both a connection and Chrome expects an enabled button; the other rows
// each break one of the two conditions.
void BrowserVideoControlsTest::enablesOnlyForAConnectedBrowser_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<MediaSource>("source");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("Chrome connected") << true << MediaSource::chrome << true;
    QTest::newRow("Chrome not connected") << false << MediaSource::chrome << false;
    QTest::newRow("Spotify connected") << true << MediaSource::spotify << false;
    QTest::newRow("system connected") << true << MediaSource::system << false;
}

void BrowserVideoControlsTest::enablesOnlyForAConnectedBrowser()
{
    QFETCH(bool, connected);
    QFETCH(MediaSource, source);
    QFETCH(bool, enabled);

    ControlsBench bench(connected, source);
    QVERIFY(bench.controls.enableButton()->isVisible());
    QVERIFY(!bench.controls.stopButton()->isVisible());
    QVERIFY(!bench.controls.picture()->isVisible());
    QCOMPARE(bench.controls.enableButton()->isEnabled(), enabled);
    // Enabling is an ordinary framed button; stopping is a plain one.
    QVERIFY(!bench.controls.enableButton()->isFlat());
    QVERIFY(bench.controls.stopButton()->isFlat());
    QVERIFY(bench.controls.explanationLabel()->isVisible());

    // click() does nothing on a disabled button, so one expected value covers both outcomes: the
    // preview turns on just where the button was enabled.
    bench.controls.enableButton()->click();
    QCOMPARE(bench.preview().isEnabled(), enabled);
}

void BrowserVideoControlsTest::refusalLeavesItOff()
{
    ControlsBench bench(true, MediaSource::chrome);
    // Capture is withdrawn only after the bench is built. The button depends on connection and
    // source, so the click still gets through and the refusal comes from the preview.
    bench.capture.available = false;
    bench.controls.enableButton()->click();
    QVERIFY(!bench.preview().isEnabled());
    QVERIFY(bench.controls.enableButton()->isVisible());
    QVERIFY(bench.controls.errorLabel()->isVisible());
    QCOMPARE(bench.controls.errorLabel()->text(), BrowserVideoPreview::unavailableMessage());
    // No reading was looked at.
    QCOMPARE(bench.capture.listings, 0);
}

// Being enabled and showing an error are independent: with no window listed and nothing playing,
// the preview stays on while the message is displayed.
void BrowserVideoControlsTest::enablingShowsThePictureAndStarts()
{
    ControlsBench bench(true, MediaSource::chrome);
    bench.controls.enableButton()->click();
    QVERIFY(bench.preview().isEnabled());
    QVERIFY(bench.controls.picture()->isVisible());
    QCOMPARE(bench.controls.picture()->height(), BrowserVideoControls::pictureHeight);
    QVERIFY(bench.controls.stopButton()->isVisible());
    QVERIFY(!bench.controls.enableButton()->isVisible());
    // The shown picture counts as a viewer.
    QCOMPARE(bench.preview().viewers(), 1);
    // The reading at hand was tried at once: nothing plays, so it says what it needs.
    QCOMPARE(bench.controls.errorLabel()->text(), BrowserVideoPreview::unusableMessage());
}

void BrowserVideoControlsTest::stoppingHidesPictureAndMessage()
{
    ControlsBench bench(true, MediaSource::chrome);
    bench.controls.enableButton()->click();
    // Checked first so that the hidden message further down proves stopping removed it.
    QVERIFY(bench.controls.errorLabel()->isVisible());
    bench.controls.stopButton()->click();
    QVERIFY(!bench.preview().isEnabled());
    QVERIFY(!bench.controls.picture()->isVisible());
    QVERIFY(!bench.controls.errorLabel()->isVisible());
    QVERIFY(bench.controls.enableButton()->isVisible());
    QCOMPARE(bench.preview().viewers(), 0);
}

void BrowserVideoControlsTest::picturesAreFittedWithRoundCorners()
{
    // A 4:1 picture in a 2:1 area: letterboxed, its corners cut round.
    QImage picture(400, 100, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QImage canvas(300, 150, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels. Starting from transparent makes alpha 0 mean "never
    // painted".
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        QVERIFY(BrowserVideoImage::paintPicture(painter, QRectF(0, 0, 300, 150), picture));
        // A null picture is reported as not painted and must leave the canvas as it was, since the
        // pixels below are read after this call.
        QVERIFY(!BrowserVideoImage::paintPicture(painter, QRectF(0, 0, 300, 150), QImage()));
    }
    // The picture is 300 × 75, from y 37.5 to 112.5.
    QCOMPARE(canvas.pixel(150, 75), qRgb(0, 255, 0));
    QCOMPARE(canvas.pixel(2, 75), qRgb(0, 255, 0));
    // Rows 30 and 118 lie in the bars above 37.5 and below 112.5.
    QCOMPARE(qAlpha(canvas.pixel(150, 30)), 0);
    QCOMPARE(qAlpha(canvas.pixel(150, 118)), 0);
    // These two points are inside the picture's rectangle, at its top left and bottom right, so
    // only the rounding can leave them transparent.
    QCOMPARE(qAlpha(canvas.pixel(0, 38)), 0);
    QCOMPARE(qAlpha(canvas.pixel(299, 111)), 0);
}

void BrowserVideoControlsTest::aShownFrameIsFittedAndNamed()
{
    ControlsBench bench(true, MediaSource::chrome);
    bench.capture.list = { controlsBrowserWindow() };
    // Built before enabling, so its label has to follow later changes of the preview.
    const NowPlayingTile tile(DockWidget { QUuid::createUuid(), u"nowPlayingYouTubeVideo"_s, {}, {} },
                              bench.clock.now(), bench.media);
    bench.controls.enableButton()->click();
    QVERIFY(tile.accessibleLabel().isEmpty());
    QVERIFY(bench.controls.picture()->accessibleName().isEmpty());

    PlaybackSnapshot reading = PlaybackSnapshot::idle(bench.clock.now());
    reading.title = u"Clip"_s;
    reading.playing = true;
    // The numbers agree with the fake window: 1280 × 800 at (100, 50), where 80 units of toolbar
    // leave a page 720 high.
    reading.videoViewport = VideoViewport { 0, 0, 1280, 720, 1280, 800, 1280, 720, 100, 50 };
    bench.preview().refresh(reading, MediaSource::chrome);
    QTRY_VERIFY(!bench.preview().image().isNull());
    // Both the panel's frame and the tile's say what the picture is.
    QCOMPARE(bench.controls.picture()->accessibleName(), u"Live video preview"_s);
    QCOMPARE(tile.accessibleLabel(), u"Live video preview"_s);

    // Drawn: a 16:9 frame in the 300 × 150 area, as high as the area and centred across it,
    // the stop button 8 below the area.
    const QImage drawn = bench.controls.grab().toImage();
    // Starts null and grows to the bounding box of all pure green pixels. Rounded corners don't
    // shrink it, as the straight edges still reach each side.
    QRect green;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) == qRgb(0, 255, 0)) {
                green |= QRect(x, y, 1, 1);
            }
        }
    }
    QCOMPARE(green.top(), 0);
    // QRect::bottom() is top + height - 1, so 149 means 150 rows.
    QCOMPARE(green.bottom(), 149);
    // 150 × 16 / 9 is about 266.7. The tolerance allows for blended edge pixels, which are not
    // pure green and so are not counted.
    QVERIFY2(qAbs(green.width() - 267) <= 2, qPrintable(QString::number(green.width())));
    QVERIFY(qAbs(green.center().x() - 150) <= 1);
    QCOMPARE(bench.controls.stopButton()->geometry().top(), 158);

    bench.controls.stopButton()->click();
    QVERIFY(tile.accessibleLabel().isEmpty());
    QVERIFY(bench.controls.picture()->accessibleName().isEmpty());
}

void BrowserVideoControlsTest::videoTileOutsideADockIsAViewerWhileItExists()
{
    ControlsBench bench(true, MediaSource::chrome);
    // Hiding the controls takes their picture out of the viewer count, leaving the tiles as the
    // only possible viewers.
    bench.controls.hide();
    QCOMPARE(bench.preview().viewers(), 0);
    const QDateTime now = bench.clock.now();
    {
        const NowPlayingTile video(DockWidget { QUuid::createUuid(), u"nowPlayingYouTubeVideo"_s, {}, {} },
                                   now, bench.media);
        // Present to show that this kind of tile is not counted: the total stays 1 with two tiles
        // alive.
        const NowPlayingTile standard(DockWidget { QUuid::createUuid(), u"nowPlayingExpanded"_s, {}, {} },
                                      now, bench.media);
        // It counts itself in once its host had the chance to place it: outside a dock, at once.
        QTRY_COMPARE(bench.preview().viewers(), 1);
    }
    QTRY_COMPARE(bench.preview().viewers(), 0);
}

void BrowserVideoControlsTest::everyBrowserReadingReachesThePreview()
{
    // Starts disconnected so that the player is on the bus before connectTo() takes its first
    // reading.
    ControlsBench bench(false, MediaSource::chrome);
    const QVariantMap playing { { u"PlaybackStatus"_s, u"Playing"_s },
                                { u"Metadata"_s,
                                  QVariantMap { { u"xesam:title"_s, u"Clip - YouTube"_s } } } };
    bench.players.setPlayer(u"org.mpris.MediaPlayer2.chromium.instance42"_s, playing);
    bench.media.connectTo(MediaSource::chrome);
    QTRY_VERIFY(!bench.media.isLoading());
    // The site's suffix has been cut from the player's title "Clip - YouTube".
    QCOMPARE(bench.media.snapshot().title, u"Clip"_s);
    bench.controls.enableButton()->click();
    // Clears any message left by enabling, so the one checked below must come from the refresh.
    bench.preview().setError(QString());

    // The desktop's media controls do not say where the video is: the preview says what it needs.
    bench.media.refresh();
    QTRY_VERIFY(!bench.media.isLoading());
    QCOMPARE(bench.preview().error(), BrowserVideoPreview::unusableMessage());
    // A reading the preview can't use sets the message but doesn't switch it off.
    QVERIFY(bench.preview().isEnabled());
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(BrowserVideoControlsTest)
#include "BrowserVideoControlsTest.moc"
