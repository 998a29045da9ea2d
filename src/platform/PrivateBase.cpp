/*
 * Finds a folder only this user can enter, trying the runtime folder first and then a per-user
 * spare that it creates or tightens. Either one is returned only after passing the same check.
 */
#include "platform/PrivateBase.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateBase {

bool isPrivate(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || ::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    // The mask 077 covers all group and other bits: 0700 passes, 0750 leaves 050 and fails.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString spareFolder(const QString &spareParent)
{
    return spareParent + QStringLiteral("/halvorn-%1").arg(::geteuid());
}

std::optional<QString> folder(const QString &runtimeFolder, const QString &spareParent)
{
    if (isPrivate(runtimeFolder)) {
        return runtimeFolder;
    }
    const QString spare = spareFolder(spareParent);
    // The result of mkdir is not looked at: it fails when the folder exists, and the last check
    // decides.
    const QByteArray path = QFile::encodeName(spare);
    ::mkdir(path.constData(), 0700);
    struct stat info {};
    // A folder of ours that others could enter is taken back; anything else fails the check.
    if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) != 0) {
        ::chmod(path.constData(), 0700);
    }
    return isPrivate(spare) ? std::optional(spare) : std::nullopt;
}

std::optional<QString> folder()
{
    return folder(QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")), QDir::tempPath());
}

} // namespace PrivateBase
