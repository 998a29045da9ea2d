#include "services/media/VideoViewportFinder.h"

#include <QPainter>
#include <QTest>

namespace {

// A window read at 1/8: 80 × 50 cells of a 640 × 400 window.
constexpr QSize finderPicture(80, 50);

// Something that changes from picture to picture: a video, an advert, a cursor. It shows from
// picture `from` on and changes with every picture until `until` (0: to the end), after which
// it stays as it was last. Later movers are painted over earlier ones.
struct FinderMover
{
    QRect area;
    int from = 0;
    int until = 0;
};

// A still page (a light background with grey blocks of text) with movers painted on it: each
// mover's cells take a colour that changes with every picture and differs from cell to cell, as
// a playing video does.
QImage finderPage(int index, const QList<FinderMover> &movers)
{
    QImage picture(finderPicture, QImage::Format_RGB32);
    picture.fill(qRgb(245, 245, 240));
    QPainter painter(&picture);
    for (int line = 0; line < 6; ++line) {
        painter.fillRect(QRect(4, 4 + 7 * line, 50 - 5 * (line % 3), 2), QColor(90, 90, 90));
    }
    painter.end();
    for (const FinderMover &mover : movers) {
        if (index < mover.from) {
            continue;
        }
        const int frame = mover.until > 0 ? std::min(index, mover.until - 1) : index;
        for (int y = mover.area.top(); y <= mover.area.bottom(); ++y) {
            for (int x = mover.area.left(); x <= mover.area.right(); ++x) {
                const uint seed = uint(x) * 73856093u ^ uint(y) * 19349663u ^ uint(frame) * 83492791u;
                picture.setPixel(x, y, qRgb(int(seed % 256), int(seed / 256 % 256), int(seed / 65536 % 256)));
            }
        }
    }
    return picture;
}

QList<QImage> finderPictures(int count, const QList<FinderMover> &movers)
{
    QList<QImage> pictures;
    for (int i = 0; i < count; ++i) {
        pictures.append(finderPage(i, movers));
    }
    return pictures;
}

} // namespace

class VideoViewportFinderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheVideo_data();
    void findsTheVideo();
    void startsAfreshForAnotherSize();
    void viewportCutsThePlaceFound_data();
    void viewportCutsThePlaceFound();
};

void VideoViewportFinderTest::findsTheVideo_data()
{
    QTest::addColumn<QList<QImage>>("pictures");
    // Every place the video was found at, in order; none when no video was found.
    QTest::addColumn<QList<QRect>>("finds");

    const QRect video(20, 12, 48, 27);
    QTest::newRow("a video on a still page") << finderPictures(6, { { video } }) << QList { video };
    QTest::newRow("not steady yet") << finderPictures(3, { { video } }) << QList<QRect> {};
    QTest::newRow("a still page") << finderPictures(8, {}) << QList<QRect> {};
    QTest::newRow("a blinking cursor only")
        << finderPictures(8, { { QRect(30, 20, 1, 2) } }) << QList<QRect> {};
    QTest::newRow("a spinner too small for a video")
        << finderPictures(8, { { QRect(60, 4, 4, 4) } }) << QList<QRect> {};
    QTest::newRow("a ticker too thin for a video")
        << finderPictures(8, { { QRect(2, 44, 76, 3) } }) << QList<QRect> {};
    QTest::newRow("a video and a smaller advert")
        << finderPictures(8, { { QRect(2, 40, 14, 8) }, { video } }) << QList { video };
    QTest::newRow("an upright video")
        << finderPictures(6, { { QRect(30, 4, 20, 40) } }) << QList { QRect(30, 4, 20, 40) };
    QTest::newRow("paused once found") << finderPictures(12, { { video, 0, 6 } }) << QList { video };
    QTest::newRow("paused before it was steady")
        << finderPictures(12, { { video, 0, 3 } }) << QList<QRect> {};
    // Another video plays higher up from the 8th picture on.
    QTest::newRow("moved once found")
        << finderPictures(16, { { video, 0, 6 }, { video.translated(0, -8), 8 } })
        << QList { video, video.translated(0, -8) };
    // A picture as large as the video loaded once: a single change is no video.
    QTest::newRow("a picture loaded once") << finderPictures(10, { { video, 4, 5 } }) << QList<QRect> {};
    // The page scrolled while the video plays: the whole page changed once, the video goes on
    // playing higher up.
    QTest::newRow("the page scrolled under a playing video") << finderPictures(
        14, { { video, 0, 8 }, { QRect(0, 0, 80, 50), 7, 8 }, { video.translated(0, -8), 7 } })
                                                             << QList { video, video.translated(0, -8) };
}

void VideoViewportFinderTest::findsTheVideo()
{
    QFETCH(QList<QImage>, pictures);
    QFETCH(QList<QRect>, finds);

    VideoViewportFinder finder;
    QList<QRect> found;
    for (const QImage &picture : std::as_const(pictures)) {
        const std::optional<QRect> place = finder.add(picture);
        QCOMPARE(finder.found(), place);
        if (place && (found.isEmpty() || found.constLast() != *place)) {
            found.append(*place);
        }
    }
    QCOMPARE(found, finds);
}

void VideoViewportFinderTest::startsAfreshForAnotherSize()
{
    const QRect video(20, 12, 48, 27);
    VideoViewportFinder finder;
    for (const QImage &picture : finderPictures(6, { { video } })) {
        finder.add(picture);
    }
    QCOMPARE(finder.found(), std::optional(video));
    // The window was resized: the place found no longer holds.
    QVERIFY(!finder.add(finderPage(7, { { video } }).scaled(60, 40)));
}

void VideoViewportFinderTest::viewportCutsThePlaceFound_data()
{
    QTest::addColumn<QRect>("video");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("crop");

    QTest::newRow("an eighth of the window")
        << QRect(20, 12, 48, 27) << finderPicture << QRect(100, 50, 640, 400) << QRect(160, 96, 384, 216);
    // 1283 × 805 read at 160 × 100: a cell is 8.02 × 8.05 pixels, cut outward to whole pixels.
    QTest::newRow("a window of uneven size")
        << QRect(10, 10, 100, 56) << QSize(160, 100) << QRect(0, 0, 1283, 805) << QRect(80, 80, 803, 452);
    QTest::newRow("the whole window")
        << QRect(0, 0, 80, 50) << finderPicture << QRect(7, 9, 640, 400) << QRect(0, 0, 640, 400);
}

void VideoViewportFinderTest::viewportCutsThePlaceFound()
{
    QFETCH(QRect, video);
    QFETCH(QSize, picture);
    QFETCH(QRect, frame);
    QFETCH(QRect, crop);

    const VideoViewport viewport = VideoViewportFinder::viewport(video, picture, frame);
    QCOMPARE(viewport.crop(frame.width(), frame.height()), std::optional(crop));
    // Where the window stands, as a page's reading would say.
    QCOMPARE(viewport.screenX, double(frame.x()));
    QCOMPARE(viewport.screenY, double(frame.y()));
    QCOMPARE(VideoViewportFinder::wholeWindow(frame).crop(frame.width(), frame.height()),
             std::optional(QRect(QPoint(), frame.size())));
}

QTEST_GUILESS_MAIN(VideoViewportFinderTest)
#include "VideoViewportFinderTest.moc"
