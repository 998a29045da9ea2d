/*
 * Decodes picture bytes into an image no larger than the given bound on either side, converting a
 * valid colour space other than sRGB to sRGB. The size is reduced while reading where the size is
 * known beforehand, and afterwards otherwise; failures are thrown as DomainError.
 */
#include "icons/PictureDecoder.h"

#include "model/DomainError.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <algorithm>

QImage PictureDecoder::decode(const QByteArray &bytes, int longestSide, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(allocationLimitMegabytes);
    reader.setAutoTransform(true);
    // With a format given this test is skipped, and unreadable bytes show up only when read fails.
    if (format.isEmpty() && !reader.canRead()) {
        throw DomainError(QStringLiteral("That file couldn't be read as an image."));
    }
    const int bound = std::max(1, longestSide);
    // Formats that can decode at a smaller size (JPEG) then never hold the full picture.
    const QSize stored = reader.size();
    if (stored.isValid() && std::max(stored.width(), stored.height()) > bound) {
        // A 4000 by 1 picture bounded to 100 would come out as 100 by 0; expandedTo keeps each
        // side at least 1.
        reader.setScaledSize(stored.scaled(bound, bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw DomainError(QStringLiteral("That image couldn't be decoded. It may be damaged."));
    }
    // Still needed when the reader could not tell the size before decoding.
    if (std::max(image.width(), image.height()) > bound) {
        image = image.scaled(bound, bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        image.convertToColorSpace(QColorSpace::SRgb);
    }
    // Scaling and conversion give a null image when memory runs out.
    if (image.isNull()) {
        throw DomainError(QStringLiteral("That image couldn't be decoded. It may be damaged."));
    }
    return image;
}
