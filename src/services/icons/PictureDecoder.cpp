#include "services/icons/PictureDecoder.h"

#include "model/common/DomainError.h"
#include "platform/pictures/HeifModule.h"
#include "services/icons/ScaledPngReader.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <algorithm>
#include <cmath>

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

// A palette picture (one or eight bits a pixel) is scaled from its colours: Qt's smooth scaling
// of such a picture, in the reader or after it, draws black and white dots.
bool hasPalette(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB
        || format == QImage::Format_Indexed8;
}

QImage decodeWithQt(const QByteArray &bytes, int bound, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    if (format.isEmpty() && !reader.canRead()) {
        throw unreadable();
    }
    const QSize stored = reader.size();
    if (stored.isValid() && std::max(stored.width(), stored.height()) > bound) {
        const QSize target = stored.scaled(bound, bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        // Qt's PNG reader decodes the whole picture before it scales (a 7000 × 7000 one takes
        // 196 MB): a PNG is read a row at a time instead, palettes included.
        if (reader.format().compare("png", Qt::CaseInsensitive) == 0) {
            return ScaledPngReader::read(bytes, target, allocationLimitBytes / 4);
        }
        // Formats that can decode at a smaller size (JPEG) then never hold the full picture.
        if (reader.supportsOption(QImageIOHandler::ScaledSize) && !hasPalette(reader.imageFormat())) {
            reader.setScaledSize(target);
            return reader.read();
        }
    }
    QImage image = PictureDecoder::readWithin(reader, allocationLimitBytes);
    if (hasPalette(image.format()) && std::max(image.width(), image.height()) > bound) {
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    }
    return image;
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

QImage PictureDecoder::readWithin(QImageReader &reader, qint64 limit)
{
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (!size.isValid() || size.isEmpty() || format == QImage::Format_Invalid) {
        // Nothing to allocate ahead: the reader decides, within Qt's own limit.
        return reader.read();
    }
    const qint64 bytes = qint64(size.width()) * qint64(size.height())
        * qint64(QImage::toPixelFormat(format).bitsPerPixel()) / 8;
    if (bytes > limit) {
        return {};
    }
    // A reader fills an image of its own size and format in place, without asking Qt's limit.
    QImage image(size, format);
    if (image.isNull() || !reader.read(&image)) {
        return {};
    }
    return image;
}

QImage PictureDecoder::covering(const QByteArray &bytes, int side)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize stored = QImageReader(&buffer).size();
    // The longer side that lets the shorter one cover the square; past eight times the square
    // nothing more of a long strip would show.
    constexpr double longestStrip = 8;
    double longest = side;
    if (stored.isValid() && !stored.isEmpty()) {
        const double ratio = double(std::max(stored.width(), stored.height()))
            / double(std::min(stored.width(), stored.height()));
        longest = std::ceil(side * std::min(ratio, longestStrip));
    }
    return decode(bytes, int(longest));
}

void PictureDecoder::checkHeader(const QByteArray &bytes, const QByteArray &format)
{
    const bool namedHeic = format == "heic";
    if (namedHeic || (format.isEmpty() && mayBeHeif(bytes))) {
        const HeifModule *heif = HeifModule::load();
        if (heif && heif->reads(bytes)) {
            return;
        }
        if (namedHeic) {
            throw heif ? damaged() : unreadable();
        }
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (format.isEmpty() && !reader.canRead()) {
        throw unreadable();
    }
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        throw damaged();
    }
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
