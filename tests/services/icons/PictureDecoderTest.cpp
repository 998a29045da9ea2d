#include "services/icons/PictureDecoder.h"

#include "services/icons/AssetStore.h"
#include "support/HeicPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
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

    // A large picture decodes whole within the decoder's own limit, while every other reader
    // of the program keeps Qt's.
    void keepsItsAllocationLimitToItself()
    {
        const int qtLimit = QImageReader::allocationLimit();
        // 134 MB of pixels: past Qt's 128 MB, within the decoder's 512 MB.
        QImage large(6000, 5600, QImage::Format_RGB32);
        large.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && large.save(&buffer, "PNG"));
        large = QImage();

        const QImage decoded = PictureDecoder::decode(png, 6000);
        QCOMPARE(decoded.size(), QSize(6000, 5600));
        QCOMPARE(QImageReader::allocationLimit(), qtLimit);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Rejecting image"));
        QVERIFY(QImage::fromData(png, "PNG").isNull());
    }

    // A palette picture shrinks to the average of its colours, not to black and white dots.
    void paletteColoursSurviveScaling_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("one bit") << QImage::Format_Mono;
        QTest::newRow("eight bits") << QImage::Format_Indexed8;
    }
    void paletteColoursSurviveScaling()
    {
        QFETCH(QImage::Format, format);
        QImage checkered(400, 400, format);
        checkered.setColorTable({ qRgb(220, 30, 30), qRgb(30, 30, 220) });
        for (int y = 0; y < checkered.height(); ++y) {
            for (int x = 0; x < checkered.width(); ++x) {
                checkered.setPixel(x, y, uint((x / 2 + y / 2) % 2));
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && checkered.save(&buffer, "PNG"));

        const QImage image = PictureDecoder::decode(png, 34);
        QCOMPARE(image.size(), QSize(34, 34));
        const QRgb pixel = image.pixel(17, 17);
        QVERIFY2(qRed(pixel) > 80 && qBlue(pixel) > 80 && qGreen(pixel) < 60,
                 qPrintable(QColor(pixel).name()));
    }

    // A thumbnail's shorter side fills its square; a long strip is cut at eight squares.
    void coveringFillsTheSquare_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(400, 100) << QSize(136, 34);
        QTest::newRow("tall") << QSize(100, 300) << QSize(34, 102);
        QTest::newRow("smaller than the square") << QSize(20, 10) << QSize(20, 10);
        QTest::newRow("a long strip") << QSize(4000, 10) << QSize(272, 1);
    }
    void coveringFillsTheSquare()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, size);
        QImage picture(stored, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        QCOMPARE(PictureDecoder::covering(png, 34).size(), size);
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
