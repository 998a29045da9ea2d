#include "services/icons/PictureDecoder.h"

#include "services/icons/AssetStore.h"
#include "support/HeicPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <png.h>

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

// An interlaced PNG of 8-bit RGBA (which Qt's writer does not make), its left half in one
// colour and its right half in the other, written a row at a time.
QByteArray interlacedPng(QSize size, QColor left, QColor right)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp writer, png_bytep data, png_size_t length) {
            static_cast<QByteArray *>(png_get_io_ptr(writer))
                ->append(reinterpret_cast<const char *>(data), qsizetype(length));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(size.width()) * 4);
    for (int x = 0; x < size.width(); ++x) {
        const QColor colour = x < size.width() / 2 ? left : right;
        png_byte *pixel = row.data() + std::size_t(x) * 4;
        pixel[0] = png_byte(colour.red());
        pixel[1] = png_byte(colour.green());
        pixel[2] = png_byte(colour.blue());
        pixel[3] = png_byte(colour.alpha());
    }
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < size.height(); ++y) {
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

QByteArray pngOf(const QImage &picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// The left half of `size` in one colour, the right half in the other.
QImage split(QSize size, QImage::Format format, QColor left, QColor right)
{
    QImage picture(size, format);
    picture.fill(right);
    QPainter(&picture).fillRect(0, 0, size.width() / 2, size.height(), left);
    return picture;
}

bool near(QColor seen, QColor expected)
{
    return std::abs(seen.red() - expected.red()) < 8 && std::abs(seen.green() - expected.green()) < 8
        && std::abs(seen.blue() - expected.blue()) < 8 && std::abs(seen.alpha() - expected.alpha()) < 8;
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

    // A large PNG asked for small comes out at that size, left and right where they were,
    // whatever its kind, also when the whole picture would be past Qt's allocation limit.
    void largePngShownSmall_data()
    {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        const QColor red(220, 30, 30);
        const QColor blue(30, 30, 220);
        // Qt's reader decodes an interlaced picture whole before it scales: this one is past its
        // 128 MB limit.
        QTest::newRow("interlaced, half transparent")
            << interlacedPng(QSize(5800, 5800), red, Qt::transparent) << QSize(34, 34) << red
            << QColor(Qt::transparent);
        QTest::newRow("plain") << pngOf(split(QSize(3000, 2000), QImage::Format_RGB32, red, blue))
                               << QSize(51, 34) << red << blue;
        QTest::newRow("palette") << pngOf(split(QSize(3000, 2000), QImage::Format_RGB32, red, blue)
                                              .convertToFormat(QImage::Format_Indexed8))
                                 << QSize(51, 34) << red << blue;
        QTest::newRow("sixteen-bit grey")
            << pngOf(split(QSize(2000, 3000), QImage::Format_Grayscale16, Qt::black, Qt::white))
            << QSize(34, 51) << QColor(Qt::black) << QColor(Qt::white);
    }
    void largePngShownSmall()
    {
        QFETCH(QByteArray, png);
        QFETCH(QSize, size);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        const QImage image = PictureDecoder::covering(png, 34).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), size);
        const int middle = image.height() / 2;
        QVERIFY2(near(image.pixelColor(1, middle), left),
                 qPrintable(image.pixelColor(1, middle).name(QColor::HexArgb)));
        QVERIFY2(near(image.pixelColor(image.width() - 2, middle), right),
                 qPrintable(image.pixelColor(image.width() - 2, middle).name(QColor::HexArgb)));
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
