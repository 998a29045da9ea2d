/*
 * Picks the files a widget's panel lists. For a shelf, load() hands back the given paths; for
 * other kinds it resolves a folder through chosenFolder(), lets unreadableReason() try to open it,
 * then reads, filters, sorts and cuts the entries. A widget without a folder gives an empty result
 * and no error, while a folder that cannot be opened gives an error sentence and no files.
 */
#include "model/tools/FileGallery.h"

#include "model/common/DesktopFolders.h"
#include "model/common/UserLocale.h"
#include "model/configuration/WidgetOption.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <dirent.h>

namespace FileGallery {

namespace {

struct Entry
{
    QString path;
    QString name;
    // Invalid when the date cannot be read: such an entry counts as the oldest.
    QDateTime modified;
};

QString chosenFolder(const DockWidget &widget, const QString &screenshotFolder, const UserFolders &folders)
{
    // The widget's own path wins over the folder its kind would fall back on.
    const QString path = widget.options.value(WidgetOption::path);
    if (!path.isEmpty()) {
        return path;
    }
    if (widget.kind == QLatin1String("downloads")) {
        return folders.downloads;
    }
    if (widget.kind == QLatin1String("screenshots")) {
        return screenshotFolder.isEmpty() ? folders.desktop : screenshotFolder;
    }
    if (widget.kind == QLatin1String("trash")) {
        return folders.trash;
    }
    return {};
}

// Why a folder cannot be listed, as the end of a sentence; empty when it can be.
QString unreadableReason(const QString &folder)
{
    // Opening the folder is the test because QDir returns the same empty list for an unreadable
    // folder as for an empty one.
    DIR *directory = ::opendir(QFile::encodeName(folder).constData());
    if (directory) {
        ::closedir(directory);
        return {};
    }
    // errno still holds the failure of opendir; another call placed before this switch could
    // overwrite it.
    switch (errno) {
    case ENOENT:
        return QStringLiteral("it does not exist. Choose another folder.");
    case ENOTDIR:
        return QStringLiteral("it is a file, not a folder. Choose a folder.");
    case EACCES:
    case EPERM:
        return QStringLiteral("you do not have permission to read it.");
    case ELOOP:
        return QStringLiteral("its path goes round in a loop of links.");
    case ENAMETOOLONG:
        return QStringLiteral("its path is too long.");
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        return QStringLiteral("the system is short of resources. Try again later.");
    default:
        return QStringLiteral("it cannot be read.");
    }
}

bool isScreenshotName(const QString &name)
{
    return name.contains(QLatin1String("screenshot"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("screen shot"), Qt::CaseInsensitive);
}

} // namespace

UserFolders UserFolders::standard()
{
    return UserFolders { DesktopFolders::location(QStandardPaths::DownloadLocation),
                         DesktopFolders::location(QStandardPaths::DesktopLocation),
                         QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QStringLiteral("/Trash/files") };
}

FileGalleryResult load(const DockWidget &widget, const QStringList &shelf, const QString &screenshotFolder,
                       const UserFolders &folders, const std::atomic<bool> *cancelled)
{
    FileGalleryResult result;
    if (widget.kind == QLatin1String("fileShelf")) {
        // Shelf paths are neither checked, sorted nor held to folderLimit.
        for (const QString &path : shelf) {
            result.urls.append(QUrl::fromLocalFile(path));
        }
        return result;
    }
    const QString folder = chosenFolder(widget, screenshotFolder, folders);
    if (folder.isEmpty()) {
        return result;
    }
    if (const QString reason = unreadableReason(folder); !reason.isEmpty()) {
        result.error = QStringLiteral("This folder is unavailable: ") + reason;
        return result;
    }
    const bool screenshots = widget.kind == QLatin1String("screenshots");
    // Without QDir::Hidden, dot files stay out. Sorting is left to the comparison below, so QDir
    // need not do it.
    const QFileInfoList infos
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QList<Entry> entries;
    entries.reserve(infos.size());
    for (const QFileInfo &info : infos) {
        // Relaxed order is enough, as the flag announces no other data. The listing above is
        // already complete by now, so cancelling saves the reading of dates and the sort.
        if (cancelled && cancelled->load(std::memory_order_relaxed)) {
            return {};
        }
        const QString name = info.fileName();
        // The name filter holds even in a folder the user chose; on the desktop it keeps unrelated
        // files out.
        if (screenshots && !isScreenshotName(name)) {
            continue;
        }
        entries.append(Entry { info.filePath(), name, info.lastModified().toUTC() });
    }
    // The C locale's collation compares plain code units; the file manager's order needs a real
    // one to put numbers in order.
    QLocale locale = UserLocale::of(UserLocale::Category::collate);
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    QCollator collator(locale);
    // Compares digits by value, so "shot 9" comes before "shot 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Validity is compared first, so entries without a date go last. Names matter just for equal
    // dates, and entries alike in both keep their listed order because the sort is stable.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        if (a.modified.isValid() != b.modified.isValid()) {
            return a.modified.isValid();
        }
        if (a.modified != b.modified) {
            return a.modified > b.modified;
        }
        return collator.compare(a.name, b.name) < 0;
    });
    // The cut must follow the sort: of 250 entries the 100 newest remain, not the first 100
    // listed.
    const qsizetype count = std::min<qsizetype>(entries.size(), folderLimit);
    for (qsizetype i = 0; i < count; ++i) {
        result.urls.append(QUrl::fromLocalFile(entries.at(i).path));
    }
    return result;
}

} // namespace FileGallery
