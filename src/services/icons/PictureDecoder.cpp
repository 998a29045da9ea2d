#include "services/icons/PictureDecoder.h"

#include "model/DomainError.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <libheif/heif.h>
#include <memory>

namespace {

DomainError unreadable()
{
    return DomainError(QStringLiteral("That file couldn't be read as an image."));
}

DomainError damaged()
{
    return DomainError(QStringLiteral("That image couldn't be decoded. It may be damaged."));
}

constexpr qint64 allocationLimitBytes = qint64(PictureDecoder::allocationLimitMegabytes) * 1024 * 1024;

bool isHeif(const QByteArray &bytes)
{
    return heif_check_filetype(reinterpret_cast<const uint8_t *>(bytes.constData()),
                               int(std::min<qsizetype>(bytes.size(), 64)))
        == heif_filetype_yes_supported;
}

// Owns what libheif hands out.
struct HeifRelease
{
    void operator()(heif_context *context) const { heif_context_free(context); }
    void operator()(const heif_image_handle *handle) const { heif_image_handle_release(handle); }
    void operator()(const heif_image *image) const { heif_image_release(image); }
};
template<typename T>
using Heif = std::unique_ptr<T, HeifRelease>;

// HEIC (and the other HEIF pictures libheif reads): the primary image, its stored rotation and
// mirroring applied, with its colour profile.
QImage decodeHeif(const QByteArray &bytes)
{
    const Heif<heif_context> context(heif_context_alloc());
    if (!context) {
        throw damaged();
    }
    // Four bytes a pixel within the allocation limit, on either side.
    heif_context_set_maximum_image_size_limit(context.get(),
                                              int(std::sqrt(double(allocationLimitBytes / 4))));
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()),
                                                   nullptr)
            .code
        != heif_error_Ok) {
        throw damaged();
    }
    heif_image_handle *primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
        throw damaged();
    }
    const Heif<heif_image_handle> handle(primary);
    const qint64 pixels
        = qint64(heif_image_handle_get_width(primary)) * heif_image_handle_get_height(primary);
    if (pixels <= 0 || pixels * 4 > allocationLimitBytes) {
        throw damaged();
    }
    heif_image *decoded = nullptr;
    if (heif_decode_image(primary, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok) {
        throw damaged();
    }
    const Heif<heif_image> image(decoded);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0 || stride < width * 4) {
        throw damaged();
    }
    QImage result(width, height, QImage::Format_RGBA8888);
    if (result.isNull()) {
        throw damaged();
    }
    for (int y = 0; y < height; ++y) {
        std::memcpy(result.scanLine(y), plane + qsizetype(y) * stride, size_t(width) * 4);
    }
    const size_t profileSize = heif_image_handle_get_raw_color_profile_size(primary);
    if (profileSize > 0 && profileSize < size_t(allocationLimitBytes)) {
        QByteArray profile(qsizetype(profileSize), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(primary, profile.data()).code == heif_error_Ok) {
            result.setColorSpace(QColorSpace::fromIccProfile(profile));
        }
    }
    return result;
}

QImage decodeWithQt(const QByteArray &bytes, int bound, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(PictureDecoder::allocationLimitMegabytes);
    reader.setAutoTransform(true);
    if (format.isEmpty() && !reader.canRead()) {
        throw unreadable();
    }
    // Formats that can decode at a smaller size (JPEG) then never hold the full picture.
    const QSize stored = reader.size();
    if (stored.isValid() && std::max(stored.width(), stored.height()) > bound) {
        reader.setScaledSize(stored.scaled(bound, bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    return reader.read();
}

} // namespace

QImage PictureDecoder::decode(const QByteArray &bytes, int longestSide, const QByteArray &format)
{
    const int bound = std::max(1, longestSide);
    QImage image = format == "heic" || (format.isEmpty() && isHeif(bytes))
        ? decodeHeif(bytes)
        : decodeWithQt(bytes, bound, format);
    if (image.isNull()) {
        throw damaged();
    }
    if (std::max(image.width(), image.height()) > bound) {
        image = image.scaled(bound, bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        image.convertToColorSpace(QColorSpace::SRgb);
    }
    // Scaling and conversion give a null image when memory runs out.
    if (image.isNull()) {
        throw damaged();
    }
    return image;
}
