/*
 * Recognises HEIF data and decodes its primary image into a QImage that owns its pixels. Decoding
 * goes from context to image handle to decoded plane, then copies the rows and attaches the colour
 * profile; a failure before that last step returns a null image.
 */
#include "platform/pictures/LibheifModule.h"

#include <QColorSpace>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <libheif/heif.h>
#include <memory>

namespace {

// Owns what libheif hands out.
struct HeifRelease
{
    void operator()(heif_context *context) const { heif_context_free(context); }
    void operator()(const heif_image_handle *handle) const { heif_image_handle_release(handle); }
    void operator()(const heif_image *image) const { heif_image_release(image); }
};
template<typename T>
using Heif = std::unique_ptr<T, HeifRelease>;

} // namespace

bool LibheifModule::reads(const QByteArray &bytes) const
{
    // The file type sits in the leading bytes, so 64 are enough, and the cap keeps the size within
    // int.
    return heif_check_filetype(reinterpret_cast<const uint8_t *>(bytes.constData()),
                               int(std::min<qsizetype>(bytes.size(), 64)))
        == heif_filetype_yes_supported;
}

QImage LibheifModule::decode(const QByteArray &bytes, qint64 allocationLimit) const
{
    const Heif<heif_context> context(heif_context_alloc());
    if (!context) {
        return {};
    }
    // Four bytes a pixel within the allocation limit, on either side.
    heif_context_set_maximum_image_size_limit(context.get(), int(std::sqrt(double(allocationLimit / 4))));
    // The context refers to the caller's bytes directly, so they must stay unchanged until it is
    // released on return.
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()),
                                                   nullptr)
            .code
        != heif_error_Ok) {
        return {};
    }
    heif_image_handle *primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
        return {};
    }
    const Heif<heif_image_handle> handle(primary);
    // Multiplied as qint64 because 50000 by 50000 is 2.5 billion, more than a 32-bit int holds.
    const qint64 pixels
        = qint64(heif_image_handle_get_width(primary)) * heif_image_handle_get_height(primary);
    if (pixels <= 0 || pixels * 4 > allocationLimit) {
        return {};
    }
    heif_image *decoded = nullptr;
    // Null options keep libheif's default of applying rotation and mirroring, which can swap the
    // sides; the size is therefore read again from the decoded image.
    if (heif_decode_image(primary, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok) {
        return {};
    }
    const Heif<heif_image> image(decoded);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0 || stride < width * 4) {
        return {};
    }
    QImage result(width, height, QImage::Format_RGBA8888);
    if (result.isNull()) {
        return {};
    }
    // Copied row by row because the strides may differ: five pixels fill 20 bytes, yet either side
    // may pad its rows.
    for (int y = 0; y < height; ++y) {
        std::memcpy(result.scanLine(y), plane + qsizetype(y) * stride, size_t(width) * 4);
    }
    // The profile is optional: without a readable one the picture is still returned. Setting it
    // labels the pixels and converts none.
    const size_t profileSize = heif_image_handle_get_raw_color_profile_size(primary);
    if (profileSize > 0 && profileSize < size_t(allocationLimit)) {
        QByteArray profile(qsizetype(profileSize), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(primary, profile.data()).code == heif_error_Ok) {
            result.setColorSpace(QColorSpace::fromIccProfile(profile));
        }
    }
    return result;
}
