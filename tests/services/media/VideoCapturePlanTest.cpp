/*
 * Checks the sizes a capture plan works out: the window scaled to fit 1280 by 720, and the cropped
 * picture scaled to fit 640 by 360. Both keep the proportions, do not enlarge what already fits,
 * and hold a minimum size for very thin shapes. A viewport whose video cannot be seen yields no
 * plan.
 */
#include "services/media/VideoCapturePlan.h"

#include <QTest>

namespace {

// A window of the given outer size whose page fills it below 80 units of toolbar, the video at
// the page's top left.
VideoViewport planViewport(double outerWidth, double outerHeight)
{
    return VideoViewport { 0, 0, 320, 180, outerWidth, outerHeight, outerWidth, outerHeight - 80, 0, 0 };
}

} // namespace

class VideoCapturePlanTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizesTheWindow_data();
    void sizesTheWindow();
    void sizesThePicture_data();
    void sizesThePicture();
};

void VideoCapturePlanTest::sizesTheWindow_data()
{
    QTest::addColumn<VideoViewport>("viewport");
    QTest::addColumn<QSize>("size");

    VideoViewport hidden = planViewport(1280, 800);
    // The page is 800 - 80 = 720 units high, so a video starting at 800 lies wholly below it.
    hidden.y = 800;
    VideoViewport tall = planViewport(4, 14400);
    // Keeps the video inside a page only 4 units wide.
    tall.width = 3;

    QTest::newRow("twice the limit") << planViewport(2560, 1440) << QSize(1280, 720);
    // The height decides: 720 / 1000 = 0.72, and 1280 * 0.72 = 921.6 is cut down to 921, not
    // rounded.
    QTest::newRow("too tall") << planViewport(1280, 1000) << QSize(921, 720);
    QTest::newRow("both too large") << planViewport(1512, 982) << QSize(1108, 720);
    QTest::newRow("fits") << planViewport(800, 600) << QSize(800, 600);
    // The scale 720 / 14400 = 0.05 would leave a width of 0.2.
    QTest::newRow("narrow and very tall: at least 2 wide") << tall << QSize(2, 720);
    QTest::newRow("video not visible") << hidden << QSize();
}

void VideoCapturePlanTest::sizesTheWindow()
{
    QFETCH(VideoViewport, viewport);
    QFETCH(QSize, size);

    const std::optional<VideoCapturePlan> plan = VideoCapturePlan::make(viewport);
    // A default QSize is invalid, which lets a row say that no plan is expected.
    QCOMPARE(plan.has_value(), size.isValid());
    if (plan) {
        QCOMPARE(QSize(plan->width, plan->height), size);
        QCOMPARE(plan->viewport, viewport);
    }
}

void VideoCapturePlanTest::sizesThePicture_data()
{
    QTest::addColumn<QSize>("crop");
    QTest::addColumn<QSize>("picture");

    QTest::newRow("halved") << QSize(1280, 720) << QSize(640, 360);
    QTest::newRow("small stays") << QSize(400, 300) << QSize(400, 300);
    QTest::newRow("wide") << QSize(1000, 200) << QSize(640, 128);
    // Here the height limits: 360 / 1000 = 0.36, so 200 becomes 72.
    QTest::newRow("tall") << QSize(200, 1000) << QSize(72, 360);
    QTest::newRow("thin line keeps a pixel") << QSize(6400, 2) << QSize(640, 1);
}

void VideoCapturePlanTest::sizesThePicture()
{
    QFETCH(QSize, crop);
    QFETCH(QSize, picture);
    QCOMPARE(VideoCapturePlan::pictureSize(crop), picture);
}

QTEST_GUILESS_MAIN(VideoCapturePlanTest)
#include "VideoCapturePlanTest.moc"
