#include "services/icons/PictureDecoder.h"

#include "model/common/DomainError.h"
#include "platform/pictures/HeifModule.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <algorithm>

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

// HEIF files are ISO media files: a box of type "ftyp" first. Only those are shown to the HEIC
// module, so reading any other picture never loads libheif.
bool mayBeHeif(const QByteArray &bytes)
{
    return bytes.size() >= 12 && bytes.mid(4, 4) == "ftyp";
}

QImage decodeHeif(const HeifModule *heif, const QByteArray &bytes)
{
    if (!heif) {
        throw unreadable();
    }
    return heif->decode(bytes, allocationLimitBytes);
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

// HEIC is recognised by the brands of its leading ftyp box, as either the major brand or one
// of the compatible ones; other HEIF brands (sequences, AVIF) are not HEIC pictures.
bool isHeic(const QByteArray &bytes)
{
    if (bytes.size() < 16 || bytes.mid(4, 4) != "ftyp") {
        return false;
    }
    const auto byte = [&bytes](int index) { return quint32(static_cast<unsigned char>(bytes.at(index))); };
    const qint64 boxSize = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    if (boxSize < 16 || boxSize > bytes.size()) {
        return false;
    }
    static const QByteArrayList brands = { "heic", "heix", "heim", "heis" };
    if (brands.contains(bytes.mid(8, 4))) {
        return true;
    }
    for (qint64 offset = 16; offset + 4 <= boxSize; offset += 4) {
        if (brands.contains(bytes.mid(offset, 4))) {
            return true;
        }
    }
    return false;
}

} // namespace

QByteArray PictureDecoder::signatureFormat(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return "png";
    }
    if (bytes.startsWith("\xff\xd8\xff")) {
        return "jpeg";
    }
    if (isHeic(bytes)) {
        return "heic";
    }
    if (bytes.size() >= 16 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") {
        return "webp";
    }
    return {};
}

QImage PictureDecoder::decode(const QByteArray &bytes, int longestSide, const QByteArray &format)
{
    const int bound = std::max(1, longestSide);
    const bool namedHeic = format == "heic";
    const HeifModule *heif
        = namedHeic || (format.isEmpty() && mayBeHeif(bytes)) ? HeifModule::load() : nullptr;
    QImage image = namedHeic || (heif && heif->reads(bytes)) ? decodeHeif(heif, bytes)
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
