/*
 * Judges paths by their metadata alone, without opening the files, and lists folders.
 */
#include "platform/files/FileHazard.h"

#include <QFile>
#include <dirent.h>
#include <sys/stat.h>

namespace FileHazard {

QString of(const QString &path, qint64 largest)
{
    struct stat info
    { };
    // stat() follows links, so a link to /dev/zero is judged as the device. A dangling link fails
    // here and counts as no hazard, like a missing file.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return {};
    }
    if (S_ISFIFO(info.st_mode)) {
        return QStringLiteral("is a FIFO");
    }
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        return QStringLiteral("is a device");
    }
    if (!S_ISREG(info.st_mode)) {
        return QStringLiteral("is not a file");
    }
    // A file of exactly `largest` bytes still passes.
    if (info.st_size > largest) {
        return QStringLiteral("is larger than %1 bytes").arg(largest);
    }
    return {};
}

QStringList names(const QString &folder)
{
    QStringList result;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        return result;
    }
    while (const dirent *entry = ::readdir(dir)) {
        // Decoded with QFile so that encodeName() can turn the name back into a path for of() or
        // isFolder().
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String("..")) {
            result.append(name);
        }
    }
    ::closedir(dir);
    return result;
}

bool isFolder(const QString &path)
{
    struct stat info
    { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace FileHazard
