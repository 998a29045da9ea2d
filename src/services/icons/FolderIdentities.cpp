/*
 * Identifies the item at a path by asking the kernel for its numbers. Both readers go through one
 * statx call, which either yields a device and inode or throws, so a partly filled identity is not
 * returned. The saved form then searches the volume folder for the name of that device; a missing
 * name or birth time is left empty rather than treated as a failure.
 */
#include "services/icons/FolderIdentities.h"

#include "model/common/DomainError.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

struct Reading
{
    FolderIdentity identity;
    std::optional<double> created;
};

Reading readItem(const QString &path)
{
    struct statx item
    { };
    const QByteArray native = QFile::encodeName(path);
    // statx can succeed without supplying every field asked for, so the inode's mask bit is
    // checked as well as the return value.
    if (path.isEmpty()
        || statx(AT_FDCWD, native.constData(), AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME, &item) != 0
        || !(item.stx_mask & STATX_INO)) {
        throw DomainError(QStringLiteral("This folder could not be identified. Choose it again."));
    }
    Reading reading;
    reading.identity.device = quint64(makedev(item.stx_dev_major, item.stx_dev_minor));
    reading.identity.inode = item.stx_ino;
    if (item.stx_mask & STATX_BTIME) {
        // Seconds from referenceEpoch with the nanoseconds as a fraction: 10 s and 500,000,000 ns
        // after it give 10.5, and earlier births are negative.
        reading.created = double(item.stx_btime.tv_sec - CustomizedFolderFile::referenceEpoch)
            + double(item.stx_btime.tv_nsec) / 1e9;
    }
    return reading;
}

std::optional<QString> volumeOf(quint64 device, const QString &volumeFolder)
{
    if (volumeFolder.isEmpty()) {
        return std::nullopt;
    }
    const QDir folder(volumeFolder);
    // Entries that lead to device nodes are listed only with QDir::System.
    for (const QString &name : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat target
        { };
        // stat follows the link to the node, whose st_rdev is the device it stands for; st_dev
        // would be the file system holding the node.
        if (::stat(QFile::encodeName(folder.filePath(name)).constData(), &target) == 0
            && S_ISBLK(target.st_mode) && quint64(target.st_rdev) == device) {
            return name;
        }
    }
    return std::nullopt;
}

} // namespace

QString FolderIdentities::defaultVolumeFolder()
{
    return QStringLiteral("/dev/disk/by-uuid");
}

FolderIdentity FolderIdentities::read(const QString &path)
{
    return readItem(path).identity;
}

SavedFolderIdentity FolderIdentities::readSaved(const QString &path, const QString &volumeFolder)
{
    const Reading reading = readItem(path);
    return { reading.identity.device, reading.identity.inode, volumeOf(reading.identity.device, volumeFolder),
             reading.created };
}
