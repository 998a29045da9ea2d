/*
 * Checks how picture bytes become square app icons with cut corners, and how a cache hands those
 * icons out by app identity. The shaping tests encode a drawn image, pass the bytes through the
 * service, decode the PNG that comes back and sample single pixels. The cache tests put a picture
 * into a store in a temporary folder, map an identity to its id in the configuration and ask the
 * cache for an icon. Deleting or damaging the stored file after that shows whether the cache
 * answered from memory or from disk.
 */
#include "services/icons/AppIconService.h"

#include "model/common/DomainError.h"
#include "model/configuration/DockConfiguration.h"
#include "services/icons/AssetStore.h"
#include "services/icons/CustomAppIconCache.h"
#include "support/Pictures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Decodes the shaped PNG again, so the tests judge what a reader of the file would see. The fixed
// ARGB32 format keeps the alpha channel for the corner and transparency checks. A DomainError from
// shaping passes through and fails the calling test.
QImage shaped(const QByteArray &bytes, qint64 side)
{
    return QImage::fromData(AppIconService::shape(bytes, side), "PNG").convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class AppIconServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void squarePictureFillsOutline();
    void pictureCoversSquare_data();
    void pictureCoversSquare();
    void orientationIsApplied();
    void failures_data();
    void failures();

    void identitiesAreRemembered();
    void iconIsShapedOncePerPictureAndSide();
    void iconIsShapedFromAKeptPicture();
    void iconGivesNone_data();
    void iconGivesNone();
};

void AppIconServiceTest::squarePictureFillsOutline()
{
    const QImage icon = shaped(Pictures::png(Pictures::solid(300, 300, Qt::red)), 256);

    // For a circular corner of that radius the arc crosses the diagonal at 57.27 × (1 − 0.7071),
    // about 16.8 pixels in. The point (8, 8) lies well outside it, so smoothing at the arc cannot
    // reach it.
    QCOMPARE(icon.size(), QSize(256, 256));
    // Corner radius 57.27 pixels: the corners are cut away, the middle of each edge is not.
    for (const QPoint corner :
         { QPoint(0, 0), QPoint(255, 0), QPoint(0, 255), QPoint(255, 255), QPoint(8, 8) }) {
        QCOMPARE(qAlpha(icon.pixel(corner)), 0);
    }
    for (const QPoint inside : { QPoint(128, 128), QPoint(128, 0), QPoint(0, 128), QPoint(255, 128) }) {
        // qRgb has alpha 255, so this also demands full opacity on the outermost row and columns:
        // the picture must reach the edge without a soft border.
        QCOMPARE(icon.pixel(inside), qRgb(255, 0, 0));
    }
}

void AppIconServiceTest::pictureCoversSquare_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");

    // Twice as wide as high, at side 100: drawn 200 × 100 at x = -50, so the outer quarters are
    // lost with the red and blue bands in them, and green fills the icon.
    const QImage wide = Pictures::bands(
        400, 200, { Qt::red, Qt::green, Qt::green, Qt::green, Qt::green, Qt::green, Qt::green, Qt::blue });
    // At half scale the eight bands are 25 pixels wide. Green runs from x = -25 to 125, so the
    // pixels 0 and 99 are both far enough from a band border for scaling not to mix colours.
    QTest::newRow("wide, left edge") << wide << QPoint(0, 50) << QColor(Qt::green);
    QTest::newRow("wide, right edge") << wide << QPoint(99, 50) << QColor(Qt::green);
    // Drawn at its own 10 pixels in the middle, the picture would not reach x = 95, so blue there
    // proves the enlargement.
    QTest::newRow("smaller picture is enlarged")
        << Pictures::solid(10, 10, Qt::blue) << QPoint(95, 50) << QColor(Qt::blue);
    // Transparency inside the outline stays.
    const QImage half = Pictures::bands(100, 100, { Qt::transparent, Qt::red });
    // The points 25 and 75 are the middles of the two halves, away from the blended border at 50.
    QTest::newRow("transparent half") << half << QPoint(25, 50) << QColor(Qt::transparent);
    QTest::newRow("opaque half") << half << QPoint(75, 50) << QColor(Qt::red);
}

void AppIconServiceTest::pictureCoversSquare()
{
    QFETCH(QImage, picture);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);

    const QImage icon = shaped(Pictures::png(picture), 100);
    QCOMPARE(icon.size(), QSize(100, 100));
    // fromRgba keeps the alpha value. The QColor constructor taking a QRgb ignores it and would
    // turn the transparent pixel into opaque black.
    QCOMPARE(QColor::fromRgba(icon.pixel(point)), colour);
}

void AppIconServiceTest::orientationIsApplied()
{
    // Stored 200 × 100, red left and blue right; the tag turns it to 100 × 200, red on top.
    const QByteArray bytes
        = Pictures::jpegWithOrientation(Pictures::bands(200, 100, { Qt::red, Qt::blue }), 6);

    // The turned picture covers the square at scale 1 and loses 50 rows at the top and at the
    // bottom. Red is left in rows 0 to 49 and blue in rows 50 to 99.
    const QImage icon = shaped(bytes, 100);

    // JPEG is lossy, so the colours are checked against bounds and not for equality.
    QVERIFY(qRed(icon.pixel(50, 20)) > 200 && qBlue(icon.pixel(50, 20)) < 60);
    QVERIFY(qBlue(icon.pixel(50, 80)) > 200 && qRed(icon.pixel(50, 80)) < 60);
}

void AppIconServiceTest::failures_data()
{
    // The messages tell three stages apart: bytes not recognised as an image, an image that fails
    // to decode, and a side that cannot be used.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("side");
    QTest::addColumn<QString>("message");

    const QByteArray picture = Pictures::png(Pictures::solid(64, 64, Qt::red));
    QTest::newRow("empty") << QByteArray() << qint64(256) << u"That file couldn't be read as an image."_s;
    QTest::newRow("no picture") << "plain words"_ba << qint64(256)
                                << u"That file couldn't be read as an image."_s;
    // Half of the file still begins with the PNG signature, so it is recognised and fails only
    // when decoded.
    QTest::newRow("truncated") << picture.left(picture.size() / 2) << qint64(256)
                               << u"That image couldn't be decoded. It may be damaged."_s;
    QTest::newRow("side 0") << picture << qint64(0) << u"That image couldn't be shaped into an icon."_s;
    QTest::newRow("side too large") << picture << qint64(AppIconService::largestSide + 1)
                                    << u"That image couldn't be shaped into an icon."_s;
}

void AppIconServiceTest::failures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, side);
    QFETCH(QString, message);

    try {
        AppIconService::shape(bytes, side);
        // Reached only when nothing was thrown. QFAIL records the failure and returns, so the
        // handler below is not involved.
        QFAIL("the picture was shaped");
    } catch (const DomainError &error) {
        QCOMPARE(error.message(), message);
    }
}

void AppIconServiceTest::identitiesAreRemembered()
{
    CustomAppIconCache cache;
    QCOMPARE(cache.identity(u"/usr/share/applications/org.kde.dolphin.desktop"_s), u"org.kde.dolphin"_s);
    // The entry above is the first identity and this loop adds 512 more, which makes the 513
    // expected below.
    for (int index = 1; index < 513; ++index) {
        cache.identity(u"/opt/app%1"_s.arg(index));
    }
    QCOMPARE(cache.identityCount(), 513);

    // A path already known does not count as new; the next new one starts the memo over.
    cache.identity(u"/opt/app1"_s);
    QCOMPARE(cache.identityCount(), 513);
    QCOMPARE(cache.identity(u"/opt/another"_s), u"/opt/another"_s);
    // Only the path just asked for is left: the full memo is emptied before the new identity goes
    // in.
    QCOMPARE(cache.identityCount(), 1);
}

void AppIconServiceTest::iconIsShapedOncePerPictureAndSide()
{
    QTemporaryDir folder;
    AssetStore assets(folder.path(), 20'971'520, 209'715'200, 20);
    const Asset picture = assets.add(Pictures::png(Pictures::solid(64, 64, Qt::red)), u"a.png"_s);
    DockConfiguration config;
    DesktopOptions options;
    // Both identities name the same picture id, which lets the image count below show that images
    // are not kept per app.
    options.customAppIcons = { { u"org.kde.dolphin"_s, picture.id }, { u"/opt/tool"_s, picture.id } };
    config.setDesktopOptions(options);
    CustomAppIconCache cache;

    const std::optional<QImage> icon = cache.icon(u"org.kde.dolphin"_s, config, assets, 48);
    QVERIFY(icon);
    // The side is in logical pixels. At device pixel ratio 2 a side of 48 takes 96 pixels, and
    // pixel() counts in those, so (48, 48) is the centre.
    QCOMPARE(icon->size(), QSize(96, 96));
    QCOMPARE(icon->devicePixelRatio(), 2.0);
    QCOMPARE(icon->pixel(48, 48), qRgb(255, 0, 0));

    // Two apps with one picture share the image; another side is another image.
    QVERIFY(cache.icon(u"/opt/tool"_s, config, assets, 48));
    QCOMPARE(cache.imageCount(), 1);
    QVERIFY(cache.icon(u"/opt/tool"_s, config, assets, 56));
    QCOMPARE(cache.imageCount(), 2);

    // Cached images do not go back to the store.
    QVERIFY(QFile::remove(assets.filePath(picture)));
    QVERIFY(cache.icon(u"org.kde.dolphin"_s, config, assets, 48));
    // With the images dropped, the next request has to read the picture from the store, where its
    // file is gone, and gives none.
    cache.removeAll();
    QCOMPARE(cache.imageCount(), 0);
    QVERIFY(!cache.icon(u"org.kde.dolphin"_s, config, assets, 48));
}

// A picture decoded elsewhere (by the editor, off the main thread) is kept, and the icons shaped
// from it read nothing from the store; a side past what it was decoded for reads the store.
void AppIconServiceTest::iconIsShapedFromAKeptPicture()
{
    QTemporaryDir folder;
    AssetStore assets(folder.path(), 20'971'520, 209'715'200, 20);
    const QByteArray bytes = Pictures::png(Pictures::solid(600, 600, Qt::red));
    const Asset picture = assets.add(bytes, u"a.png"_s);
    DockConfiguration config;
    DesktopOptions options;
    options.customAppIcons = { { u"org.kde.dolphin"_s, picture.id } };
    config.setDesktopOptions(options);
    CustomAppIconCache cache;
    // The last argument tells the cache which side in pixels the picture was decoded for. It is
    // the bound the requests at the end are measured against.
    cache.keep(picture.id, AppIconService::decode(bytes, 512), 512);
    QVERIFY(QFile::remove(assets.filePath(picture)));

    const std::optional<QImage> icon = cache.icon(u"org.kde.dolphin"_s, config, assets, 48);
    QVERIFY(icon);
    QCOMPARE(icon->size(), QSize(96, 96));
    QCOMPARE(icon->pixel(48, 48), qRgb(255, 0, 0));
    // Kept across a change of the custom icons: the picture is named by its digest.
    cache.removeAll();
    // Side 256 needs 512 pixels, exactly what was decoded. Side 257 needs 514, so the cache turns
    // to the store and finds no file.
    QVERIFY(cache.icon(u"org.kde.dolphin"_s, config, assets, 256));
    QVERIFY(!cache.icon(u"org.kde.dolphin"_s, config, assets, 257));
}

void AppIconServiceTest::iconGivesNone_data()
{
    QTest::addColumn<QString>("identity");
    // A label, not an id: the ids exist only once the test has filled its store, and it looks the
    // label up then.
    QTest::addColumn<QString>("mapped");
    QTest::addColumn<int>("side");

    QTest::newRow("empty identity") << QString() << u"stored"_s << 48;
    QTest::newRow("identity without an icon") << u"org.other"_s << u"stored"_s << 48;
    QTest::newRow("picture no longer stored") << u"org.kde.dolphin"_s << u"unknown"_s << 48;
    QTest::newRow("picture that is no image") << u"org.kde.dolphin"_s << u"damaged"_s << 48;
    QTest::newRow("side 0") << u"org.kde.dolphin"_s << u"stored"_s << 0;
}

void AppIconServiceTest::iconGivesNone()
{
    QFETCH(QString, identity);
    QFETCH(QString, mapped);
    QFETCH(int, side);

    QTemporaryDir folder;
    AssetStore assets(folder.path(), 20'971'520, 209'715'200, 20);
    const Asset stored = assets.add(Pictures::png(Pictures::solid(64, 64, Qt::red)), u"a.png"_s);
    // A picture file damaged after it was stored.
    const Asset damaged = assets.add(Pictures::png(Pictures::solid(64, 64, Qt::blue)), u"b.png"_s);
    QFile file(assets.filePath(damaged));
    // WriteOnly empties the file first, so nothing of the picture remains while the store still
    // lists it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture any more");
    file.close();
    const QHash<QString, QString> ids = {
        { u"stored"_s, stored.id },
        { u"damaged"_s, damaged.id },
        { u"unknown"_s, QString(64, u'0') },
    };
    DockConfiguration config;
    DesktopOptions options;
    // The empty identity is mapped to a good picture on purpose. The row with the empty identity
    // can then give none only because of the identity itself.
    options.customAppIcons = { { u"org.kde.dolphin"_s, ids.value(mapped) }, { u""_s, stored.id } };
    config.setDesktopOptions(options);
    CustomAppIconCache cache;

    QVERIFY(!cache.icon(identity, config, assets, side));
    // A failed request must leave no image behind in the cache.
    QCOMPARE(cache.imageCount(), 0);
}

// Starts without a GUI application: QImage needs no display.
QTEST_GUILESS_MAIN(AppIconServiceTest)
#include "AppIconServiceTest.moc"
