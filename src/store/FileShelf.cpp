#include "store/FileShelf.h"

#include "model/catalog/Catalog.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "model/common/FileFailure.h"
#include "model/configuration/WidgetOption.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace FileShelf {

namespace {

// Validation keeps no more than this many shelf entries, so no more are accepted.
constexpr qsizetype shelfLimit = 500;
// Numbered names tried before a unique one is made up.
constexpr int lastNumberedName = 999;
// Longest link target copied, in bytes.
constexpr qsizetype maximumLinkTarget = 4096;
// Names tried for a whole copy when others keep taking the free one first.
constexpr int placingAttempts = 8;
// Start of the hidden name a copy has in its folder until it is whole.
const QString stagingPrefix = u"/.halvorn-copy-"_s;

// The local path of a file URL; empty for any other URL, also one naming another host.
QString localPath(const QUrl &url)
{
    if (!url.isLocalFile() || !url.host().isEmpty()) {
        return {};
    }
    return url.toLocalFile();
}

// The last component of a path, trailing slashes ignored ("/a/b/" gives "b").
QString lastComponent(const QString &path)
{
    const QString name = QDir::cleanPath(path).section(u'/', -1);
    return name.isEmpty() ? path : name;
}

// Something is already there, a dangling link included, which a copy must not write through.
bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// "Report.pdf" gives "Report 3.pdf" for 3; a name without an extension, or one whose only dot
// leads (".profile"), is numbered at its end.
QString numberedName(const QString &name, int number)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1) {
        return name + u' ' + QString::number(number);
    }
    return name.left(dot) + u' ' + QString::number(number) + name.mid(dot);
}

QString freeDestination(const QString &folder, const QString &name)
{
    const QString plain = folder + u'/' + name;
    if (!isTaken(plain)) {
        return plain;
    }
    for (int number = 2; number <= lastNumberedName; ++number) {
        const QString candidate = folder + u'/' + numberedName(name, number);
        if (!isTaken(candidate)) {
            return candidate;
        }
    }
    return folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'-' + name;
}

QString systemReason(int error)
{
    return FileFailure::sentence(error);
}

// What a failed read or write of a file means, in words (the file's own error text is the
// system's).
QString fileReason(const QFile &file, bool reading)
{
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return reading ? u"Halvorn is not allowed to read it."_s : u"Halvorn is not allowed to write there."_s;
    case QFileDevice::ResourceError:
    case QFileDevice::WriteError:
        return u"The copy couldn't be written; the disk may be full."_s;
    case QFileDevice::ReadError:
        return u"It couldn't be read from its disk."_s;
    default:
        return reading ? u"It couldn't be opened."_s : u"The copy couldn't be made in that folder."_s;
    }
}

bool isStopped(const StopRequest &stopped)
{
    return stopped && stopped();
}

const QString stoppedReason = u"The copy was stopped."_s;

// Copies one item to a destination that does not exist yet: a file with its permissions, a
// folder with everything in it, a link as a link (so a link inside a folder can never make
// the copy loop). Gives the reason for a failure, or nothing; what was made of a failed item
// is left for the caller to remove.
std::optional<QString> copyItem(const QString &source, const QString &destination, const StopRequest &stopped)
{
    if (isStopped(stopped)) {
        return stoppedReason;
    }
    const QFileInfo info(source);
    if (info.isSymLink()) {
        QByteArray target(maximumLinkTarget, Qt::Uninitialized);
        const ssize_t length
            = ::readlink(QFile::encodeName(source).constData(), target.data(), size_t(target.size()));
        if (length < 0 || length == target.size()) {
            return systemReason(length < 0 ? errno : ENAMETOOLONG);
        }
        target.truncate(qsizetype(length));
        if (::symlink(target.constData(), QFile::encodeName(destination).constData()) != 0) {
            return systemReason(errno);
        }
        return std::nullopt;
    }
    if (info.isDir()) {
        if (!QDir().mkdir(destination)) {
            return u"The folder couldn't be created."_s;
        }
        const QStringList entries = QDir(source).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &entry : entries) {
            if (std::optional<QString> failure
                = copyItem(source + u'/' + entry, destination + u'/' + entry, stopped)) {
                return failure;
            }
        }
        QFile::setPermissions(destination, info.permissions());
        return std::nullopt;
    }
    if (!info.isFile()) {
        return info.exists() ? u"Only files and folders can be copied."_s
                             : u"The file isn't there any more."_s;
    }
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        return fileReason(input, true);
    }
    QFile output(destination);
    // NewOnly: should something appear there meanwhile, it is not overwritten.
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return fileReason(output, false);
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    while (true) {
        if (isStopped(stopped)) {
            return stoppedReason;
        }
        const qint64 count = input.read(block.data(), block.size());
        if (count < 0) {
            return fileReason(input, true);
        }
        if (count == 0) {
            break;
        }
        if (output.write(block.constData(), count) != count) {
            return fileReason(output, false);
        }
    }
    if (!output.flush()) {
        return fileReason(output, false);
    }
    output.setPermissions(input.permissions());
    return std::nullopt;
}

// Removes what a failed copy made; a folder it made read-only is opened up to be emptied.
// Links are removed, never followed.
void discard(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        QFile::setPermissions(path,
                              info.permissions() | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QStringList entries
            = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            discard(path + u'/' + entry);
        }
        QDir().rmdir(path);
        return;
    }
    QFile::remove(path);
}

// A hidden name in the folder that nothing holds yet, for an item until it is whole.
QString stagingPath(const QString &folder)
{
    QString path;
    do {
        path = folder + stagingPrefix + QString::number(QRandomGenerator::system()->generate64(), 16);
    } while (isTaken(path));
    return path;
}

// Gives the whole copy its free name, without ever replacing what took a name meanwhile.
std::optional<QString> place(const QString &staging, const QString &folder, const QString &name)
{
    const QByteArray from = QFile::encodeName(staging);
    for (int attempt = 0; attempt < placingAttempts; ++attempt) {
        const QString destination = freeDestination(folder, name);
        const QByteArray to = QFile::encodeName(destination);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            return std::nullopt;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            return systemReason(errno);
        }
        // A file system that cannot be asked not to replace: only a name still free is used.
        if (isTaken(destination)) {
            continue;
        }
        if (::rename(from.constData(), to.constData()) == 0) {
            return std::nullopt;
        }
        return systemReason(errno);
    }
    return systemReason(EEXIST);
}

std::optional<QString> copyWhole(const QString &source, const QString &folder, const QString &name,
                                 const StopRequest &stopped)
{
    const QString staging = stagingPath(folder);
    std::optional<QString> failure = copyItem(source, staging, stopped);
    if (!failure) {
        failure = place(staging, folder, name);
    }
    if (failure) {
        discard(staging);
    }
    return failure;
}

// A folder copied into itself or one of its own folders would copy its own copy forever.
bool isInside(const QString &path, const QString &folder)
{
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalPath.isEmpty() || canonicalFolder.isEmpty()) {
        return false;
    }
    return canonicalFolder == canonicalPath || canonicalFolder.startsWith(canonicalPath + u'/')
        || canonicalPath == u"/"_s;
}

} // namespace

QStringList localFiles(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (const QString path = localPath(url); !path.isEmpty()) {
            paths.append(path);
        }
    }
    return paths;
}

DropRouting::Target route(double x, const QList<DockWidget> &shown, double spacing)
{
    QList<DropRouting::Tile> tiles;
    // The family and the width are two lookups, and the benchmark's lookup count says so.
    for (const DockWidget &widget : shown) {
        tiles.append(DropRouting::Tile { widget.kind, Catalog::find(widget.kind).family,
                                         widget.options.value(WidgetOption::path),
                                         Catalog::find(widget.kind).width });
    }
    return DropRouting::route(x, tiles, spacing, 0);
}

std::optional<DockConfiguration> append(const DockConfiguration &configuration, const QString &path)
{
    if (path.isEmpty() || configuration.shelf.contains(path)) {
        return std::nullopt;
    }
    if (configuration.shelf.size() >= DockConfiguration::maximumShelf) {
        throw DomainError(u"The shelf holds up to 500 items. Remove some to make room."_s);
    }
    DockConfiguration changed = configuration;
    changed.shelf.append(path);
    return changed;
}

QStringList copyIntoFolder(const QStringList &paths, const QString &folderPath, const StopRequest &stopped)
{
    QStringList failures;
    const QString folderName = lastComponent(folderPath);
    for (const QString &source : paths) {
        if (isStopped(stopped)) {
            break;
        }
        const QString name = lastComponent(source);
        std::optional<QString> failure;
        if (folderPath.isEmpty() || !QFileInfo(folderPath).isDir()) {
            failure = u"The folder isn't there any more."_s;
        } else if (QFileInfo(source).isDir() && !QFileInfo(source).isSymLink()
                   && isInside(source, folderPath)) {
            failure = u"A folder can't be copied into itself."_s;
        } else {
            failure = copyWhole(source, folderPath, name, stopped);
        }
        if (failure) {
            failures.append(u"Couldn't copy "_s + DisplayText::quoted(name) + u" into "_s
                            + DisplayText::quoted(folderName) + u". "_s + *failure);
        }
    }
    return failures;
}

} // namespace FileShelf
