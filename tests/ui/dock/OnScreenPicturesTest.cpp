#include "ui/dock/OnScreenPictures.h"

#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using PictureChange = std::function<void(QImage &)>;

QImage onScreenPicture(const PictureChange &change)
{
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 40, 60));
    change(image);
    return image;
}

} // namespace

Q_DECLARE_METATYPE(PictureChange)

// A tile drawn again sends the window only the pixels that changed, so what is kept must stand
// for exactly what the window shows.
class OnScreenPicturesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheDifferingPixels_data();
    void findsTheDifferingPixels();
    void sendsWhatChangedSinceThePicturePut();
};

void OnScreenPicturesTest::findsTheDifferingPixels_data()
{
    QTest::addColumn<PictureChange>("change");
    QTest::addColumn<QRect>("differing");

    QTest::newRow("alike") << PictureChange([](QImage &) {}) << QRect();
    QTest::newRow("one pixel") << PictureChange([](QImage &image) { image.setPixel(7, 9, 0xff000000); })
                               << QRect(7, 9, 1, 1);
    QTest::newRow("the corners") << PictureChange([](QImage &image) {
        image.setPixel(0, 0, 0xff000000);
        image.setPixel(39, 29, 0xff000000);
    }) << QRect(0, 0, 40, 30);
    // Each row's far ends, the leftmost point on a lower row than the rightmost.
    QTest::newRow("apart on two rows") << PictureChange([](QImage &image) {
        image.setPixel(30, 4, 0xff000000);
        image.setPixel(3, 20, 0xff000000);
    }) << QRect(QPoint(3, 4), QPoint(30, 20));
    QTest::newRow("alpha alone") << PictureChange([](QImage &image) { image.setPixel(12, 0, 0x00000000); })
                                 << QRect(12, 0, 1, 1);
    QTest::newRow("a line drawn") << PictureChange([](QImage &image) {
        QPainter painter(&image);
        painter.fillRect(QRect(10, 12, 15, 2), Qt::white);
    }) << QRect(10, 12, 15, 2);
}

void OnScreenPicturesTest::findsTheDifferingPixels()
{
    QFETCH(PictureChange, change);
    QFETCH(QRect, differing);

    const QImage before = onScreenPicture([](QImage &) {});
    QCOMPARE(OnScreenPictures::differing(before, onScreenPicture(change)), differing);
    // Pictures that cannot be compared differ everywhere.
    const QImage other = before.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(OnScreenPictures::differing(before, other), other.rect());
    const QImage larger(41, 30, QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(OnScreenPictures::differing(before, larger), larger.rect());
}

void OnScreenPicturesTest::sendsWhatChangedSinceThePicturePut()
{
    OnScreenPictures pictures;
    const QRect target(100, 5, 40, 30);
    const auto draw = [&](const QRect &rectangle, const PictureChange &change) {
        QPainter painter(&pictures.canvas(rectangle, QImage::Format_ARGB32_Premultiplied));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, onScreenPicture(change));
        painter.end();
        return pictures.shown(rectangle);
    };
    const auto hand = [](int x) { return [x](QImage &image) { image.setPixel(x, 15, 0xffffffff); }; };

    // The first picture, nothing known before: all of it.
    OnScreenPictures::Part part = draw(target, hand(10));
    QCOMPARE(part.offset, QPoint(0, 0));
    QCOMPARE(part.pixels, onScreenPicture(hand(10)));
    // The hand moves: its old and new place and what lies between.
    part = draw(target, hand(20));
    QCOMPARE(part.offset, QPoint(10, 15));
    QCOMPARE(part.pixels.size(), QSize(11, 1));
    QCOMPARE(part.pixels.pixel(0, 0), QColor(20, 40, 60).rgba());
    QCOMPARE(part.pixels.pixel(10, 0), 0xffffffffu);
    // Drawn alike twice in a row (each of the two pictures in turn): nothing to send.
    QVERIFY(draw(target, hand(20)).isEmpty());
    QVERIFY(draw(target, hand(20)).isEmpty());
    // Another rectangle keeps its own.
    const QRect elsewhere(300, 5, 40, 30);
    QCOMPARE(draw(elsewhere, hand(20)).pixels.size(), QSize(40, 30));
    QVERIFY(draw(target, hand(20)).isEmpty());
    // Once Qt drew the window, nothing is known of it.
    pictures.forget();
    QCOMPARE(draw(target, hand(20)).pixels.size(), QSize(40, 30));
    QVERIFY(draw(target, hand(20)).isEmpty());
    // Whichever picture is used next, it comes cleared.
    const QImage &cleared = pictures.canvas(target, QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(cleared.size(), target.size());
    for (int y = 0; y < cleared.height(); ++y) {
        for (int x = 0; x < cleared.width(); ++x) {
            QCOMPARE(cleared.pixel(x, y), 0u);
        }
    }
}

QTEST_MAIN(OnScreenPicturesTest)
#include "OnScreenPicturesTest.moc"
