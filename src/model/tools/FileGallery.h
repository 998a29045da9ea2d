#pragma once

#include "model/configuration/DockWidget.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>

// What the panel of a files widget lists: the files, or a message instead of them.
struct FileGalleryResult
{
    QList<QUrl> urls;
    // A finished sentence; empty when the listing worked.
    QString error;

    bool operator==(const FileGalleryResult &) const = default;
};

// Which files a files widget shows and in which order: the shelf as it stands, or the newest
// entries of the widget's folder. Reads the file system only; blocking, so callers run it off
// the main thread. Safe on any thread.
namespace FileGallery {

inline constexpr int folderLimit = 100;

// The user's folders the kinds fall back on; tests name their own.
struct UserFolders
{
    QString downloads;
    QString desktop;
    // The files of the desktop's trash in the user's home ($XDG_DATA_HOME/Trash/files).
    QString trash;

    static UserFolders standard();
};

// The shelf for "fileShelf"; otherwise the widget's "path" folder or the kind's own folder,
// newest first, names in the file manager's order on equal dates, at most folderLimit. A folder
// that cannot be read gives "This folder is unavailable: " and the system's reason. A set
// `cancelled` ends the reading early with an empty result, for a load nobody waits for.
FileGalleryResult load(const DockWidget &widget, const QStringList &shelf, const QString &screenshotFolder,
                       const UserFolders &folders, const std::atomic<bool> *cancelled = nullptr);

} // namespace FileGallery
