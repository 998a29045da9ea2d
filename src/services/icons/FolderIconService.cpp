/*
 * Shapes pictures into folder icons, stores them and has them set on folders, reporting trouble as
 * DomainErrors with sentences for the user. An image's bytes are decoded, drawn into the theme's
 * folder silhouette and encoded as PNG; a finished icon is stored under the hash of its own PNG.
 * Setting or resetting checks the folder once more, hands it to the setter and translates the
 * outcome. The same folder check serves the moment of choosing, then without the permission test.
 */
#include "services/icons/FolderIconService.h"

#include "model/common/AtomicFile.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "services/ServicesLog.h"
#include "services/icons/CoveredSquare.h"
#include "services/icons/FolderIdentities.h"
#include "services/icons/FolderSilhouette.h"
#include "services/icons/PictureDecoder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>
#include <algorithm>
#include <unistd.h>

using namespace Qt::StringLiterals;

QByteArray FolderIconService::compose(const QByteArray &bytes, bool allowingWebP, qint64 side)
{
    const QString unshaped = QStringLiteral("That image couldn't be shaped into a folder icon.");
    // By the content's signature: Qt's readers would also take GIF, TIFF and others.
    const QByteArray format = PictureDecoder::signatureFormat(bytes);
    // An empty format means no known signature. WebP gets the same sentence when the caller does
    // not allow it.
    if (format.isEmpty() || (format == "webp" && !allowingWebP)) {
        throw DomainError(QStringLiteral("That file couldn't be read as an image."));
    }
    QImage picture;
    try {
        // The picture is decoded to a bound of at least 1024 even for a small icon: a side of 256
        // gives 1024. The clamp also keeps a side that is out of range, such as 0, from reaching
        // the decoder before it is refused below.
        const int bound = int(std::clamp<qint64>(side, 1024, largestSide));
        picture = PictureDecoder::decode(bytes, bound, format);
    } catch (const DomainError &) {
        throw DomainError(QStringLiteral("That image couldn't be decoded."));
    }
    // Must precede the mask, which takes the side as an int and needs it to be between 1 and
    // largestSide.
    if (side < 1 || side > largestSide) {
        throw DomainError(unshaped);
    }
    const QImage silhouette = FolderSilhouette::mask(int(side));
    if (silhouette.isNull()) {
        throw DomainError(QStringLiteral("The desktop's icon theme didn't provide a folder shape to use."));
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

// Returns the canonical path with links resolved, so later steps work on the folder itself and not
// on a link to it.
QString FolderIconService::validate(const QUrl &url, bool writing)
{
    if (!url.isLocalFile()) {
        throw DomainError(u"Choose a folder on this computer."_s);
    }
    const QString given = url.toLocalFile();
    // Cleaning drops a trailing slash; without it "/srv/Photos/" would have an empty file name in
    // the message below.
    const QFileInfo info(QDir::cleanPath(given));
    const QString resolved = info.canonicalFilePath();
    // The canonical path is empty for a missing folder and for a link whose end is gone.
    if (resolved.isEmpty() || !QFileInfo::exists(resolved)) {
        throw DomainError(DisplayText::quoted(QFileInfo(QDir::cleanPath(given)).fileName())
                          + u" is no longer there. Drag it in from the file manager again."_s);
    }
    if (!QFileInfo(resolved).isDir()) {
        throw DomainError(u"That is a file. Drop a folder here, or add an image to use as an icon."_s);
    }
    // The system is asked directly, so a folder on a read-only mount is refused as well as one
    // whose permissions forbid writing.
    if (writing && ::access(QFile::encodeName(resolved).constData(), W_OK) != 0) {
        throw DomainError(DisplayText::quoted(QFileInfo(resolved).fileName())
                          + u" can't be changed. Choose a folder you have permission to edit."_s);
    }
    return resolved;
}

QString FolderIconService::keep(const QImage &icon, const QString &folder)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The null test comes first, so an empty image is never handed to the writer.
    if (icon.isNull() || !writer.write(icon)) {
        throw DomainError(u"The folder icon couldn't be saved."_s);
    }
    // Equal PNG bytes give an equal name, so keeping the same icon for ten folders stores one
    // file.
    const QString path = QDir(folder).filePath(
        QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex()) + u".png"_s);
    // Named by its content: one already there is this very icon.
    if (!QFileInfo(path).isFile()) {
        try {
            // Mode 0700 opens the folder to its owner alone. It is made only when a file has to be
            // written.
            AtomicFile::makeFolders(folder, 0700);
            AtomicFile::write(path, png);
        } catch (const IoError &failure) {
            qCWarning(lcIcons) << "A folder icon could not be kept:" << failure.message();
            throw DomainError(
                u"The folder icon couldn't be saved. Check that the disk has room and that you may "
                u"write to "_s
                + DisplayText::quoted(folder) + u", then try again."_s);
        }
    }
    return path;
}

int FolderIconService::removeLeftovers(const QString &folder, const QDateTime &before)
{
    // Matches the names keep() gives: a SHA-256 is 32 bytes, so 64 lower-case hex digits, then
    // ".png". Other names in the folder do not match.
    static const QRegularExpression iconName(u"^[0-9a-f]{64}\\.png$"_s);
    return AtomicFile::removeLeftovers(
        folder, [](QStringView name) { return iconName.match(name).hasMatch(); }, before);
}

QCoro::Task<> FolderIconService::write(std::optional<QString> icon, QString folder,
                                       std::optional<FolderIdentity> expecting, FolderIconSetter &setter)
{
    // Checked again, now with write permission, since the folder may have gone or changed after it
    // was chosen. A failure reaches the caller when it awaits the task. The setter is held by
    // reference and must outlive that task.
    const QString resolved = validate(QUrl::fromLocalFile(folder), true);
    // Catches another folder put at the same path, which the check above cannot tell apart.
    // Without an expected identity the comparison is skipped.
    if (expecting && FolderIdentities::read(resolved) != *expecting) {
        throw DomainError(
            u"This folder was replaced after you chose it. Choose it again before changing its icon."_s);
    }
    const QString name = QFileInfo(resolved).fileName();
    auto setting = setter.set(resolved, icon);
    const FolderIconSetter::Outcome outcome = co_await std::move(setting);
    switch (outcome) {
    case FolderIconSetter::Outcome::done:
        co_return;
    case FolderIconSetter::Outcome::noMetadataService:
        throw DomainError(
            u"Folder icons need the desktop's file metadata service (gvfs), which isn't running."_s);
    case FolderIconSetter::Outcome::settingsFileRefused:
        throw DomainError(DisplayText::quoted(name)
                          + u" holds a .directory file that is not a small, plain settings file, so its icon "
                            u"was left as it was. Remove that file, then try again."_s);
    case FolderIconSetter::Outcome::refused:
        break;
    }
    // Reached when the setter refused; whether an icon was given decides between "set" and "reset"
    // in the sentence.
    throw DomainError(u"This computer refused to "_s + (icon ? u"set"_s : u"reset"_s) + u" the icon on "_s
                      + DisplayText::quoted(name) + u". Check the folder's permissions and try again."_s);
}
