#include "services/icons/PictureDecoder.h"

#include "services/icons/AssetStore.h"
#include "support/HeicPicture.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 64 x 32: red on the left half, blue on the right.
QImage halves()
{
    QImage picture(64, 32, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, 32, 32, Qt::red);
    return picture;
}

QByteArray heic(const QImage &picture, heif_orientation orientation = heif_orientation_normal)
{
    return HeicPicture::encoded(picture, orientation);
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool isBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

} // namespace

class PictureDecoderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesHeic_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("longestSide");
        QTest::addColumn<QSize>("size");
        // Where the red and the blue half lie in the decoded picture.
        QTest::addColumn<QPoint>("red");
        QTest::addColumn<QPoint>("blue");

        const QByteArray plain = heic(halves());
        QVERIFY(!plain.isEmpty());
        QTest::newRow("named") << plain << QByteArray("heic") << 1024 << QSize(64, 32) << QPoint(8, 16)
                               << QPoint(56, 16);
        QTest::newRow("found by its content")
            << plain << QByteArray() << 1024 << QSize(64, 32) << QPoint(8, 16) << QPoint(56, 16);
        QTest::newRow("larger than asked for")
            << plain << QByteArray("heic") << 16 << QSize(16, 8) << QPoint(2, 4) << QPoint(14, 4);
        QTest::newRow("stored turned") << heic(halves(), heif_orientation_rotate_90_cw) << QByteArray("heic")
                                       << 1024 << QSize(32, 64) << QPoint(16, 8) << QPoint(16, 56);
    }
    void decodesHeic()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QFETCH(int, longestSide);
        QFETCH(QSize, size);
        QFETCH(QPoint, red);
        QFETCH(QPoint, blue);
        const QImage image = PictureDecoder::decode(bytes, longestSide, format);
        QCOMPARE(image.size(), size);
        QVERIFY(isRed(image.pixel(red)));
        QVERIFY(isBlue(image.pixel(blue)));
    }

    void thePictureStoreKeepsHeic()
    {
        // Its messages name HEIC as a format it keeps.
        QTemporaryDir folder;
        AssetStore store(folder.path(), 20'971'520, 209'715'200, 20);
        const Asset asset = store.add(heic(halves()), QStringLiteral("photo.heic"));
        QCOMPARE(asset.contentType, QStringLiteral("public.heic"));
    }
};

QTEST_GUILESS_MAIN(PictureDecoderTest)
#include "PictureDecoderTest.moc"
