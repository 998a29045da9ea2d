#include "services/spaces/SpaceImport.h"

#include "model/catalog/Catalog.h"
#include "model/common/ByteCount.h"
#include "model/common/DomainError.h"
#include "model/common/StrictBase64.h"
#include "model/configuration/DockConfiguration.h"
#include "services/icons/AssetStore.h"
#include "services/icons/PictureDecoder.h"
#include "services/spaces/SpaceApps.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSet>
#include <algorithm>

namespace {

QString fileSize(qint64 bytes)
{
    return ByteCount::text(bytes, ByteCount::Base::decimal);
}

Space decoded(const QByteArray &bytes)
{
    try {
        return Space::fromJson(bytes);
    } catch (const std::exception &) {
        throw DomainError::invalid(QStringLiteral("That file isn't a Space, or it is damaged."));
    }
}

void checkCredentials(const Space &space)
{
    for (const SpaceWidget &widget : space.widgets) {
        for (auto it = widget.options.cbegin(); it != widget.options.cend(); ++it) {
            if (const std::optional<QString> key = SpaceImport::credentialKey(it.key())) {
                throw DomainError::invalid(QStringLiteral("That Space tries to carry a credential (“") + *key
                                           + QStringLiteral("”). It has not been opened."));
            }
        }
    }
}

// The decoder's name for each accepted type, in the order of AssetStore::accepted().
QByteArray decoderFormat(const QString &type)
{
    static const QByteArrayList formats { "png", "jpeg", "heic" };
    const qsizetype index = AssetStore::accepted().indexOf(type);
    return index >= 0 && index < formats.size() ? formats.at(index) : QByteArray();
}

} // namespace

namespace SpaceImport {

SpacePreview read(const QByteArray &bytes, const QStringList &applicationFolders)
{
    if (bytes.size() > maximumFileBytes) {
        throw DomainError::invalid(QStringLiteral("That Space is ") + fileSize(bytes.size())
                                   + QStringLiteral("; the largest this opens is ")
                                   + fileSize(maximumFileBytes) + u'.');
    }
    Space space = decoded(bytes);
    if (space.format != Space::currentFormat) {
        throw DomainError::invalid(
            QStringLiteral("That Space was made by a newer version of Halvorn (format %1).")
                .arg(space.format));
    }
    checkCredentials(space);
    if (space.widgets.size() > DockConfiguration::maximumWidgets) {
        throw DomainError::invalid(QStringLiteral("That Space has more than %1 widgets in it.")
                                       .arg(DockConfiguration::maximumWidgets));
    }
    if (space.images.size() > maximumPictures) {
        throw DomainError::invalid(
            QStringLiteral("That Space carries more than %1 pictures.").arg(maximumPictures));
    }

    SpacePreview preview;
    for (const SpaceImage &image : std::as_const(space.images)) {
        const std::optional<QByteArray> data = StrictBase64::decode(image.data.toUtf8());
        if (!data) {
            preview.dropped.append(QStringLiteral("a picture that wasn't readable"));
            continue;
        }
        if (data->size() > maximumPictureBytes) {
            preview.dropped.append(QStringLiteral("a picture over ") + fileSize(maximumPictureBytes));
            continue;
        }
        std::optional<QByteArray> png = reencode(*data);
        if (!png) {
            preview.dropped.append(QStringLiteral("a picture that didn't decode as an image"));
            continue;
        }
        preview.images.insert(image.id, std::move(*png));
    }

    QSet<QString> missing;
    for (const SpaceWidget &widget : std::as_const(space.widgets)) {
        const QString identifier = widget.bundleIdentifier.value_or(QString());
        if (isAppIdentifier(identifier) && !SpaceApps::locate(identifier, applicationFolders)) {
            missing.insert(identifier);
        }
    }
    preview.missingApplications = QStringList(missing.cbegin(), missing.cend());
    std::sort(preview.missingApplications.begin(), preview.missingApplications.end());

    QList<SpaceWidget> kept;
    for (const SpaceWidget &widget : std::as_const(space.widgets)) {
        if (!Catalog::contains(widget.kind)) {
            preview.dropped.append(QStringLiteral("an unknown widget (“") + cleanText(widget.kind)
                                   + QStringLiteral("”)"));
            continue;
        }
        SpaceWidget clean { widget.kind, cleanText(widget.title), sanitise(widget.options),
                            widget.bundleIdentifier, widget.iconImage };
        // An id that cannot name a desktop entry names nothing: it and its icon stay behind.
        if (clean.bundleIdentifier && !clean.bundleIdentifier->isEmpty()
            && !isAppIdentifier(*clean.bundleIdentifier)) {
            clean.bundleIdentifier.reset();
            clean.iconImage.reset();
        }
        kept.append(std::move(clean));
    }
    space.widgets = std::move(kept);
    space.name = cleanText(space.name);
    if (space.author) {
        space.author = cleanText(*space.author);
    }
    if (space.note) {
        space.note = cleanText(*space.note);
    }
    preview.space = std::move(space);
    return preview;
}

std::optional<QByteArray> reencode(const QByteArray &bytes)
{
    const QByteArray format = decoderFormat(AssetStore::signature(bytes));
    if (format.isEmpty()) {
        return std::nullopt;
    }
    QImage image;
    try {
        image = PictureDecoder::decode(bytes, pictureSide, format);
    } catch (const DomainError &) {
        return std::nullopt;
    }
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        return std::nullopt;
    }
    return png;
}

} // namespace SpaceImport
