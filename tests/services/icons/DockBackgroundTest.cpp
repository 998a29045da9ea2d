#include "model/common/DomainError.h"
#include "services/icons/AssetStore.h"
#include "services/icons/DockBackgroundCache.h"
#include "services/icons/DockBackgroundService.h"
#include "support/Pictures.h"
#include "support/TakenSharedPool.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

class DockBackgroundTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renderFitsLongestSide_data();
    void renderFitsLongestSide();
    void orientationIsApplied();
    void blurFollowsGaussian_data();
    void blurFollowsGaussian();
    void blurLimits_data();
    void blurLimits();
    void blurKeepsPlainPicturesPlain_data();
    void blurKeepsPlainPicturesPlain();
    void failures_data();
    void failures();
    void cacheRendersOncePerPictureAndBlur();
    void rendersWhileQtsSharedPoolIsTaken();
    void aFailedPictureIsReadAgain();
    void cacheKeepsFourDrawings();
    void aDragRendersTheLatestBlurBehindTheNearest();
};

void DockBackgroundTest::renderFitsLongestSide_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("rendered");

    QTest::newRow("wide") << QSize(3000, 1500) << QSize(1024, 512);
    QTest::newRow("tall") << QSize(600, 2048) << QSize(300, 1024);
    QTest::newRow("small stays small") << QSize(500, 300) << QSize(500, 300);
}

void DockBackgroundTest::renderFitsLongestSide()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, rendered);

    const QByteArray png = DockBackgroundService::render(
        Pictures::png(Pictures::solid(picture.width(), picture.height(), Qt::darkCyan)), 0);
    const QImage image = QImage::fromData(png, "PNG");
    QCOMPARE(image.size(), rendered);
    QCOMPARE(image.pixel(rendered.width() / 2, rendered.height() / 2), QColor(Qt::darkCyan).rgb());
}

void DockBackgroundTest::orientationIsApplied()
{
    const QByteArray bytes
        = Pictures::jpegWithOrientation(Pictures::bands(200, 100, { Qt::red, Qt::blue }), 6);

    const QImage image = QImage::fromData(DockBackgroundService::render(bytes, 0), "PNG");

    QCOMPARE(image.size(), QSize(100, 200));
    QVERIFY(qRed(image.pixel(50, 20)) > 200 && qBlue(image.pixel(50, 20)) < 60);
    QVERIFY(qBlue(image.pixel(50, 180)) > 200 && qRed(image.pixel(50, 180)) < 60);
}

void DockBackgroundTest::blurFollowsGaussian_data()
{
    QTest::addColumn<double>("blur");

    QTest::newRow("radius 3") << 3.0;
    QTest::newRow("radius 12") << 12.0;
    QTest::newRow("radius 40") << 40.0;
}

void DockBackgroundTest::blurFollowsGaussian()
{
    QFETCH(double, blur);

    // A black-to-white step blurs into the Gaussian's cumulative curve: one standard deviation
    // either side of the step the grey is 84 % and 16 % of white.
    const QImage step = Pictures::bands(600, 8, { Qt::black, Qt::white });
    const QImage blurred = DockBackgroundService::blurred(step, blur);
    const int edge = 300;
    const auto grey = [&blurred](int x) { return qRed(blurred.pixel(x, 4)); };
    for (const int x : { edge - int(blur), edge - 1, edge, edge + int(blur) }) {
        const double expected = 255 * 0.5 * std::erfc(-(x + 0.5 - edge) / (blur * std::sqrt(2.0)));
        QVERIFY2(std::abs(grey(x) - expected) <= 6,
                 qPrintable(u"at %1: %2 instead of %3"_s.arg(x).arg(grey(x)).arg(expected)));
    }
    QCOMPARE(grey(0), 0);
    QCOMPARE(grey(599), 255);
}

void DockBackgroundTest::blurLimits_data()
{
    QTest::addColumn<double>("blur");
    QTest::addColumn<double>("sameAs");

    QTest::newRow("negative is no blur") << -5.0 << 0.0;
    QTest::newRow("not a number is no blur") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("above 40 is 40") << 90.0 << 40.0;
}

void DockBackgroundTest::blurLimits()
{
    QFETCH(double, blur);
    QFETCH(double, sameAs);

    const QByteArray bytes = Pictures::png(Pictures::bands(300, 200, { Qt::red, Qt::yellow, Qt::blue }));
    QCOMPARE(DockBackgroundService::image(bytes, blur), DockBackgroundService::image(bytes, sameAs));
}

void DockBackgroundTest::blurKeepsPlainPicturesPlain_data()
{
    QTest::addColumn<double>("blur");

    QTest::newRow("radius 25") << 25.0;
    QTest::newRow("radius 40") << 40.0;
}

void DockBackgroundTest::blurKeepsPlainPicturesPlain()
{
    QFETCH(double, blur);

    // A plain picture stays plain to its borders: the edges are not darkened by blurring.
    const QImage plain
        = DockBackgroundService::image(Pictures::png(Pictures::solid(120, 80, Qt::darkCyan)), blur);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            QCOMPARE(plain.pixel(x, y), QColor(Qt::darkCyan).rgb());
        }
    }
}

void DockBackgroundTest::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QByteArray picture = Pictures::png(Pictures::solid(64, 64, Qt::red));
    QTest::newRow("no picture") << "plain words"_ba << u"That file couldn't be read as an image."_s;
    QTest::newRow("truncated") << picture.left(picture.size() / 2)
                               << u"That image couldn't be decoded. It may be damaged."_s;
}

void DockBackgroundTest::failures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    try {
        DockBackgroundService::render(bytes, 12);
        QFAIL("the picture was rendered");
    } catch (const DomainError &error) {
        QCOMPARE(error.message(), message);
    }
}

void DockBackgroundTest::cacheRendersOncePerPictureAndBlur()
{
    QTemporaryDir folder;
    AssetStore assets(folder.path(), 20'971'520, 209'715'200, 20);
    const Asset picture = assets.add(Pictures::png(Pictures::solid(64, 32, Qt::red)), u"a.png"_s);
    DockBackgroundCache cache;

    const std::optional<QImage> sharp = cache.image(picture.id, 0, assets);
    QVERIFY(sharp);
    QCOMPARE(sharp->size(), QSize(64, 32));
    // Another blur of a picture already drawn renders on a pooled thread.
    QSignalSpy rendered(&cache, &DockBackgroundCache::rendered);
    QVERIFY(cache.image(picture.id, 12, assets));
    QTRY_COMPARE(rendered.size(), 1);
    QCOMPARE(cache.count(), 2);
    QVERIFY(cache.image(picture.id, 12, assets));
    QVERIFY(!cache.isRendering());
    QVERIFY(!cache.image(QString(64, u'0'), 12, assets));
    QCOMPARE(cache.count(), 2);

    // Kept images need the store no more; after emptying, the missing file gives none.
    QVERIFY(QFile::remove(assets.filePath(picture)));
    QVERIFY(cache.image(picture.id, 12, assets));
    cache.removeAll();
    QCOMPARE(cache.count(), 0);
    QVERIFY(!cache.image(picture.id, 12, assets));
}

// Each drawing is up to a megapixel: four are kept at the most, the oldest making way.
void DockBackgroundTest::cacheKeepsFourDrawings()
{
    QTemporaryDir folder;
    AssetStore assets(folder.path(), 20'971'520, 209'715'200, 20);
    const Asset picture = assets.add(Pictures::png(Pictures::solid(64, 32, Qt::red)), u"a.png"_s);
    DockBackgroundCache cache;
    QVERIFY(cache.image(picture.id, 0, assets));
    QSignalSpy rendered(&cache, &DockBackgroundCache::rendered);
    for (const double blur : { 4.0, 6.0, 8.0, 10.0, 12.0 }) {
        const qsizetype before = rendered.size();
        QVERIFY(cache.image(picture.id, blur, assets));
        QTRY_COMPARE(rendered.size(), before + 1);
        QCOMPARE(cache.count(), std::min(4, int(before) + 2));
    }
}

// A picture that fails is not remembered as failed: the next request reads it again, on a
// pooled thread, so a picture mended on disk shows; one still broken asks for no redraw.
// The raster engine splits a large fill over Qt's shared pool and waits for the parts: a blur
// rendered there would hold every paint of the dock until it ends.
void DockBackgroundTest::rendersWhileQtsSharedPoolIsTaken()
{
    QTemporaryDir folder;
    AssetStore assets(folder.path(), 20'971'520, 209'715'200, 20);
    const Asset picture = assets.add(Pictures::png(Pictures::solid(64, 32, Qt::red)), u"a.png"_s);
    DockBackgroundCache cache;
    QVERIFY(cache.image(picture.id, 0, assets));
    const TakenSharedPool taken;
    QSignalSpy rendered(&cache, &DockBackgroundCache::rendered);
    QVERIFY(cache.image(picture.id, 12, assets));
    QTRY_COMPARE(rendered.size(), 1);
    QCOMPARE(cache.count(), 2);
}

void DockBackgroundTest::aFailedPictureIsReadAgain()
{
    QTemporaryDir folder;
    AssetStore assets(folder.path(), 20'971'520, 209'715'200, 20);
    const QByteArray good = Pictures::png(Pictures::solid(64, 32, Qt::red));
    const Asset picture = assets.add(good, u"a.png"_s);
    const auto overwrite = [&](const QByteArray &bytes) {
        QFile file(assets.filePath(picture));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    DockBackgroundCache cache;
    QSignalSpy rendered(&cache, &DockBackgroundCache::rendered);

    overwrite(good.left(good.size() / 2));
    QVERIFY(!cache.image(picture.id, 12, assets));
    QCOMPARE(cache.failures(), 1);
    // Still broken: read again off the main thread, and nothing asks for a redraw.
    QVERIFY(!cache.image(picture.id, 12, assets));
    QVERIFY(cache.isRendering());
    QTRY_VERIFY(!cache.isRendering());
    QTest::qWait(50);
    QCOMPARE(rendered.size(), 0);
    QVERIFY(!cache.isRendering());

    // Mended on disk: the next request reads it again and the dock is asked to redraw with it.
    overwrite(good);
    QVERIFY(!cache.image(picture.id, 12, assets));
    QTRY_COMPARE(rendered.size(), 1);
    QVERIFY(cache.image(picture.id, 12, assets));
    QCOMPARE(cache.failures(), 0);
}

// While a slider is dragged, the dock draws the nearest blur at once; of the blurs asked for
// while one renders, only the last is rendered, and a picture replaced meanwhile drops the render.
void DockBackgroundTest::aDragRendersTheLatestBlurBehindTheNearest()
{
    QTemporaryDir folder;
    AssetStore assets(folder.path(), 20'971'520, 209'715'200, 20);
    QImage stripes(200, 100, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x) {
        for (int y = 0; y < stripes.height(); ++y) {
            stripes.setPixel(x, y, (x / 4) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    const Asset picture = assets.add(Pictures::png(stripes), u"a.png"_s);
    DockBackgroundCache cache;
    QSignalSpy rendered(&cache, &DockBackgroundCache::rendered);
    const QImage sharp = *cache.image(picture.id, 0, assets);
    QCOMPARE(*cache.image(picture.id, 30, assets), sharp);
    QTRY_COMPARE(rendered.size(), 1);
    const QImage far = *cache.image(picture.id, 30, assets);
    QVERIFY(far != sharp);

    QCOMPARE(*cache.image(picture.id, 2, assets), sharp);
    QVERIFY(cache.isRendering());
    QCOMPARE(*cache.image(picture.id, 25, assets), far);
    QCOMPARE(*cache.image(picture.id, 20, assets), far);
    QTRY_VERIFY(!cache.isRendering());
    // The first blur asked for, then the last; 25 was passed by.
    QCOMPARE(rendered.size(), 3);
    QCOMPARE(cache.count(), 4);
    QCOMPARE(*cache.image(picture.id, 20, assets), DockBackgroundService::image(Pictures::png(stripes), 20));
    QVERIFY(*cache.image(picture.id, 20, assets) != far);

    // Replaced while rendering: the result is dropped.
    QVERIFY(cache.image(picture.id, 10, assets));
    QVERIFY(cache.isRendering());
    cache.removeAll();
    QTRY_VERIFY(!cache.isRendering());
    QCOMPARE(cache.count(), 0);
}

QTEST_GUILESS_MAIN(DockBackgroundTest)
#include "DockBackgroundTest.moc"
