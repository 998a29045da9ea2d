/*
 * Encodes a QImage as a HEIC file in memory. encoded() copies the pixels into a libheif image, has
 * the HEVC encoder compress it into a context, and lets the context write itself out through
 * appendTo(), which gathers the data in a QByteArray. When encoding fails nothing is written and
 * the array comes back empty.
 */
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstring>
#include <libheif/heif.h>

// HEIC files made with libheif's own encoder; a test that includes this links PkgConfig::LIBHEIF.
namespace HeicPicture {

inline heif_error appendTo(heif_context *, const void *data, size_t size, void *bytes)
{
    static_cast<QByteArray *>(bytes)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error { heif_error_Ok, heif_suberror_Unspecified, "" };
}

// The picture as a HEIC file, as a camera writes one: HEVC, stored turned when `orientation`
// says so.
inline QByteArray encoded(const QImage &source, heif_orientation orientation = heif_orientation_normal)
{
    // RGB888 keeps three bytes a pixel in the order red, green, blue, the layout of the
    // interleaved plane below, so rows can be copied unchanged.
    const QImage picture = source.convertToFormat(QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_image *image = nullptr;
    heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                      &image);
    heif_image_add_plane(image, heif_channel_interleaved, picture.width(), picture.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < picture.height(); ++y) {
        // Copied row by row because both sides may pad: QImage aligns lines to 4 bytes, so 5
        // pixels take 15 bytes of a 16-byte line, while libheif has its own stride.
        std::memcpy(plane + y * stride, picture.constScanLine(y), size_t(picture.width()) * 3);
    }
    heif_encoder *encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoding_options *options = heif_encoding_options_alloc();
    options->image_orientation = orientation;
    const heif_error result = heif_context_encode_image(context, image, encoder, options, nullptr);
    QByteArray bytes;
    heif_writer writer { 1, &appendTo };
    if (result.code == heif_error_Ok) {
        heif_context_write(context, &writer, &bytes);
    }
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return bytes;
}

} // namespace HeicPicture
