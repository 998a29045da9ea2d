#include "services/icons/FolderIconService.h"

#include "model/common/DomainError.h"
#include "services/icons/CoveredSquare.h"
#include "services/icons/FolderSilhouette.h"
#include "services/icons/PictureDecoder.h"

#include <QBuffer>
#include <QImageWriter>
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
    const QImage silhouette = FolderSilhouette::mask(int(side));
    if (silhouette.isNull()) {
        throw DomainError(QStringLiteral("This build has no folder shape to use."));
    }
    const QImage canvas = CoveredSquare::draw(picture, silhouette);
    if (canvas.isNull()) {
        throw DomainError(unshaped);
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
