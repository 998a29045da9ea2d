#include "services/spaces/SpaceImport.h"

#include "model/catalog/Catalog.h"
#include "model/common/ByteCount.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "model/common/StrictBase64.h"
#include "model/configuration/DockConfiguration.h"
#include "services/connection/Cancellation.h"
#include "services/icons/AssetStore.h"
#include "services/icons/PictureDecoder.h"
#include "services/spaces/SpaceApps.h"

#include <QBuffer>
#include <QImageWriter>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <variant>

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
                throw DomainError::invalid(QStringLiteral("That Space tries to carry a credential (")
                                           + DisplayText::quoted(*key)
                                           + QStringLiteral("). It has not been opened."));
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

// A picture of the file as a PNG, or what the preview says of it when it is left out.
using PictureOutcome = std::variant<QByteArray, QString>;

// `fullSize` is held while a picture that its decoder reads at full size (everything but JPEG,
// which decodes straight to the reduced size) is decoded, so the pictures read side by side
// never hold more than one full-size picture at a time.
PictureOutcome checkedPicture(const SpaceImage &image, QMutex &fullSize)
{
    const std::optional<QByteArray> data = StrictBase64::decode(image.data.toUtf8());
    if (!data) {
        return QStringLiteral("a picture that wasn't readable");
    }
    if (data->size() > SpaceImport::maximumPictureBytes) {
        return QStringLiteral("a picture over ") + fileSize(SpaceImport::maximumPictureBytes);
    }
    std::optional<QByteArray> png;
    if (decoderFormat(AssetStore::signature(*data)) == "jpeg") {
        png = SpaceImport::reencode(*data);
    } else {
        const QMutexLocker turn(&fullSize);
        png = SpaceImport::reencode(*data);
    }
    if (!png) {
        return QStringLiteral("a picture that didn't decode as an image");
    }
    return std::move(*png);
}

// The pictures of every read are decoded here and nowhere else. A read waits for its pictures, so
// they must never queue in a pool whose threads reads (or anyone else's blocking work) may hold:
// with as many reads as threads, nothing would move again. The tasks of this pool wait for
// nothing but a turn at a full-size picture, which a running task holds.
QThreadPool &picturePool()
{
    struct Pool : QThreadPool
    {
        Pool()
        {
            setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, int(SpaceImport::maximumPictures)));
        }
    };
    static Pool pool;
    return pool;
}

} // namespace

namespace SpaceImport {

SpacePreview read(const QByteArray &bytes, const QStringList &applicationFolders,
                  const Cancellation *cancellation)
{
    const auto checkCancelled = [cancellation] {
        if (cancellation) {
            cancellation->check();
        }
    };
    if (bytes.size() > maximumFileBytes) {
        throw DomainError::invalid(QStringLiteral("That Space is ") + fileSize(bytes.size())
                                   + QStringLiteral("; the largest this opens is ")
                                   + fileSize(maximumFileBytes) + u'.');
    }
    Space space = decoded(bytes);
    checkCancelled();
    if (space.format > Space::currentFormat) {
        throw DomainError::invalid(
            QStringLiteral("That Space was made by a newer version of Halvorn (format %1).")
                .arg(space.format));
    }
    if (space.format < Space::currentFormat) {
        throw DomainError::invalid(
            QStringLiteral("That Space is in a format this version of Halvorn cannot read (format %1); ask "
                           "whoever made it to save it again.")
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
    // Decoding the pictures is most of a read: they are decoded side by side. Every task is waited
    // for, even when the read is given up, since each uses the space and the lock of this call.
    QMutex fullSize;
    QList<QFuture<PictureOutcome>> pictures;
    pictures.reserve(space.images.size());
    for (const SpaceImage &image : std::as_const(space.images)) {
        pictures.append(QtConcurrent::run(&picturePool(), [&image, &fullSize, cancellation] {
            if (cancellation && cancellation->isCancelled()) {
                return PictureOutcome(QString());
            }
            return checkedPicture(image, fullSize);
        }));
    }
    for (QFuture<PictureOutcome> &picture : pictures) {
        picture.waitForFinished();
    }
    checkCancelled();
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const PictureOutcome outcome = pictures[i].result();
        if (const QByteArray *png = std::get_if<QByteArray>(&outcome)) {
            preview.images.insert(space.images.at(i).id, *png);
        } else {
            preview.dropped.append(std::get<QString>(outcome));
        }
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
            preview.dropped.append(QStringLiteral("an unknown widget (")
                                   + DisplayText::quoted(cleanText(widget.kind)) + u')');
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
