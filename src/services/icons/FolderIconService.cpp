#include "services/icons/FolderIconService.h"

#include "model/common/DomainError.h"
#include "services/icons/FolderSilhouette.h"
#include "services/icons/PictureDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>

QByteArray FolderIconService::compose(const QByteArray &bytes, bool allowingWebP, qint64 side)
{
    const QString unshaped = QStringLiteral("That image couldn't be shaped into a folder icon.");
    // By the content's signature: Qt's readers would also take GIF, TIFF and others.
    const QByteArray format = PictureDecoder::signatureFormat(bytes);
    if (format.isEmpty() || (format == "webp" && !allowingWebP)) {
        throw DomainError(QStringLiteral("That file couldn't be read as an image."));
    }
    QImage picture;
    try {
        const int bound = int(std::clamp<qint64>(side, 1024, largestSide));
        picture = PictureDecoder::decode(bytes, bound, format);
    } catch (const DomainError &) {
        throw DomainError(QStringLiteral("That image couldn't be decoded."));
    }
    if (side < 1 || side > largestSide) {
        throw DomainError(unshaped);
    }
    const int s = int(side);
    QImage canvas(s, s, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        throw DomainError(unshaped);
    }
    canvas.setColorSpace(QColorSpace::SRgb);
    canvas.fill(Qt::transparent);
    const QImage silhouette = FolderSilhouette::mask(s);
    if (silhouette.isNull()) {
        throw DomainError(QStringLiteral("This build has no folder shape to use."));
    }
    {
        QPainter painter(&canvas);
        if (!painter.isActive()) {
            throw DomainError(unshaped);
        }
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Cover the square; what overhangs is cut off.
        const double factor = std::max(double(s) / picture.width(), double(s) / picture.height());
        const double width = picture.width() * factor;
        const double height = picture.height() * factor;
        painter.drawImage(QRectF((s - width) * 0.5, (s - height) * 0.5, width, height), picture);
        // Only what lies under the folder stays, weighted by the silhouette's edge.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, silhouette);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.canWrite()) {
        throw DomainError(QStringLiteral("The folder icon couldn't be encoded."));
    }
    if (!writer.write(canvas)) {
        throw DomainError(QStringLiteral("The folder icon couldn't be saved."));
    }
    return png;
}
