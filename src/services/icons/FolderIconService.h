#pragma once

#include "model/icons/CustomizedFolder.h"
#include "platform/FolderIconSetter.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

// What the folder icon features ask of pictures and folders. Holds no state; compose and
// keep are safe on any thread, the rest runs on the main thread.
namespace FolderIconService {

// The folder of the data folder the icons are kept in.
inline constexpr const char *folderName = "FolderIcons";

// Largest side `compose` draws.
constexpr int largestSide = 4096;

// PNG bytes of a `side` × `side` folder icon: a PNG, JPEG or HEIC picture (WebP too when
// `allowingWebP`) decoded at most the larger of `side` and 1,024 pixels long, scaled to cover
// the square, centred, and kept only where the icon theme's own folder icon is opaque, weighted
// by its alpha (FolderSilhouette). Throws DomainError "That file couldn't be read as an image."
// (any other type), "That image couldn't be decoded.", "That image couldn't be shaped into a
// folder icon." (also for a side below 1 or above largestSide), "The desktop's icon theme didn't
// provide a folder shape to use.", "The folder icon couldn't be encoded." or "The folder icon
// couldn't be saved.".
QByteArray compose(const QByteArray &bytes, bool allowingWebP, qint64 side);

// The folder `url` names, with links resolved. Throws DomainError "Choose a folder on this
// computer." (not a local file), "“<name>” is no longer there. Drag it in from the file manager
// again.", "That is a file. Drop a folder here, or add an image to use as an icon." and, when
// `writing`, "“<name>” can't be changed. Choose a folder you have permission to edit.".
QString validate(const QUrl &url, bool writing);

// The icon as a PNG in `folder` ("FolderIcons" of the data folder), named by the SHA-256 of its
// bytes, owner-only; its path. Throws DomainError "The folder icon couldn't be saved." (a null
// icon) or "The folder icon couldn't be saved. Check that the disk has room and that you may
// write to “<folder>”, then try again.".
QString keep(const QImage &icon, const QString &folder);

// Removes what writes of icons into `folder` interrupted by a crash left there (temporary files
// changed before `before`). Waits for the disk.
int removeLeftovers(const QString &folder, const QDateTime &before);

// Sets the picture file as the folder's icon through `setter`, or takes the custom icon off when
// `icon` is none. The folder is validated for writing first and, when `expecting` is given, must
// still be that item: otherwise DomainError "This folder was replaced after you chose it. Choose
// it again before changing its icon." and nothing is set. A refusal throws "This computer refused
// to set (reset) the icon on “<name>”. Check the folder's permissions and try again.", a missing
// metadata service "Folder icons need the desktop's file metadata service (gvfs), which isn't
// running.", a folder settings file left alone "“<name>” holds a .directory file that is not a
// small, plain settings file, so its icon was left as it was. Remove that file, then try
// again.". `setter` outlives the call.
QCoro::Task<> write(std::optional<QString> icon, QString folder, std::optional<FolderIdentity> expecting,
                    FolderIconSetter &setter);

} // namespace FolderIconService
