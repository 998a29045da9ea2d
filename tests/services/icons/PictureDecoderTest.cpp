#include "services/icons/PictureDecoder.h"

#include "services/icons/AssetStore.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <libheif/heif.h>

namespace {

// 64 x 32: red on the left half, blue on the right.
QImage halves()
{
    QImage picture(64, 32, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, 32, 32, Qt::red);
    return picture;
}

heif_error appendTo(heif_context *, const void *data, size_t size, void *bytes)
{
    static_cast<QByteArray *>(bytes)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error { heif_error_Ok, heif_suberror_Unspecified, "" };
}

// The picture as a HEIC file, as a camera writes one: HEVC, stored turned when `orientation`
// says so.
QByteArray heic(const QImage &picture, heif_orientation orientation = heif_orientation_normal)
{
    heif_context *context = heif_context_alloc();
    heif_image *image = nullptr;
    heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                      &image);
    heif_image_add_plane(image, heif_channel_interleaved, picture.width(), picture.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < picture.height(); ++y) {
        std::memcpy(plane + y * stride, picture.constScanLine(y), size_t(picture.width()) * 3);
    }
    heif_encoder *encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoding_options *options = heif_encoding_options_alloc();
    options->image_orientation = orientation;
    const heif_error encoded = heif_context_encode_image(context, image, encoder, options, nullptr);
    QByteArray bytes;
    heif_writer writer { 1, &appendTo };
    if (encoded.code == heif_error_Ok) {
        heif_context_write(context, &writer, &bytes);
    }
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return bytes;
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
