#include "model/common/AtomicFile.h"

#include "model/common/FileDescriptor.h"
#include "model/common/ModelLog.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <set>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw PosixError(errno);
        }
        data += written;
        left -= written;
    }
}

// The writer's temporary name: hidden, after the target, with mkstemp's six characters.
QString temporaryPattern(const QString &folder, const QString &fileName)
{
    return folder + QLatin1String("/.") + fileName + QLatin1String(".XXXXXX");
}

// The temporary files this process's writes have open, by device and inode: a sweep for
// leftovers never takes one of them, whatever its time stamp says (the file system stamps from a
// coarse clock that may stand behind the caller's, and the clock may be set back). A write
// creates its file and enters it under the lock; a sweep checks and removes under it.
struct Underway
{
    std::mutex lock;
    std::set<std::pair<dev_t, ino_t>> files;
};

Underway &underway()
{
    // Never freed: a write may still run on its own thread as the program ends.
    static Underway *const files = new Underway;
    return *files;
}

// Enters the write's temporary file for as long as it lives; made while the lock is held.
class UnderwayEntry
{
public:
    explicit UnderwayEntry(std::pair<dev_t, ino_t> file)
        : m_file(file)
    {
        underway().files.insert(m_file);
    }
    ~UnderwayEntry()
    {
        const std::lock_guard held(underway().lock);
        underway().files.erase(m_file);
    }
    UnderwayEntry(const UnderwayEntry &) = delete;
    UnderwayEntry &operator=(const UnderwayEntry &) = delete;

private:
    std::pair<dev_t, ino_t> m_file;
};

// Removes a leftover the sweep found, unless a write of this process has it open. Whether it
// went; a file already gone counts as not removed and is no failure.
bool removeLeftover(int folder, const char *name, const QString &shownPath)
{
    const std::lock_guard held(underway().lock);
    struct stat info
    { };
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
        || underway().files.contains({ info.st_dev, info.st_ino })) {
        return false;
    }
    if (::unlinkat(folder, name, 0) == 0) {
        return true;
    }
    if (errno != ENOENT) {
        qCWarning(lcModel) << "a leftover of an interrupted save could not be removed:" << shownPath;
    }
    return false;
}

} // namespace

IoError::IoError(const QString &message)
    : DomainError(message)
{
}

PosixError::PosixError(int code)
    : IoError(systemError(code))
    , m_code(code)
{
}

namespace AtomicFile {

void makeFolders(const QString &folder, unsigned mode)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(path);
        struct stat info;
        if (::stat(native.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                throw PosixError(ENOTDIR);
            }
            continue;
        }
        if (::mkdir(native.constData(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            throw PosixError(errno);
        }
    }
}

namespace {

void writeAside(const QString &path, const QByteArray &bytes, Sync sync, mode_t mode, bool replace)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (sync == Sync::durable) {
        makeFolders(folder);
    }
    QByteArray temporary = QFile::encodeName(temporaryPattern(folder, target.fileName()));

    // The file is created with mode 0600 before a byte is written, and no child process
    // started meanwhile inherits it. It is entered as under way before a sweep can see it.
    std::unique_lock held(underway().lock);
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        throw PosixError(errno);
    }
    struct stat created
    { };
    if (::fstat(fd.get(), &created) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw PosixError(error);
    }
    const UnderwayEntry entry({ created.st_dev, created.st_ino });
    held.unlock();
    try {
        if (::fchmod(fd.get(), mode) != 0) {
            throw PosixError(errno);
        }
        writeAll(fd.get(), bytes);
        if (sync == Sync::durable && ::fsync(fd.get()) != 0) {
            throw PosixError(EIO);
        }
        if (::close(fd.release()) != 0) {
            throw PosixError(errno);
        }
        const QByteArray destination = QFile::encodeName(target.absoluteFilePath());
        if (replace ? ::rename(temporary.constData(), destination.constData()) != 0
                    : ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, destination.constData(),
                                  RENAME_NOREPLACE)
                    != 0) {
            if (errno == EEXIST) {
                throw PosixError(EEXIST);
            }
            throw PosixError(errno);
        }
    } catch (...) {
        ::unlink(temporary.constData());
        throw;
    }
    if (sync == Sync::durable) {
        // Flushing the folder makes the rename itself durable.
        const FileDescriptor directory(
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (directory.get() < 0 || ::fsync(directory.get()) != 0) {
            throw PosixError(EIO);
        }
    }
}

} // namespace

void write(const QString &path, const QByteArray &bytes, Sync sync, unsigned mode)
{
    writeAside(path, bytes, sync, static_cast<mode_t>(mode), true);
}

void create(const QString &path, const QByteArray &bytes, unsigned mode)
{
    writeAside(path, bytes, Sync::none, static_cast<mode_t>(mode), false);
}

int removeLeftovers(const QString &folder, const QString &fileName)
{
    const QRegularExpression leftover(QRegularExpression::anchoredPattern(
        QLatin1String("\\.") + QRegularExpression::escape(fileName) + QLatin1String("\\.[A-Za-z0-9]{6}")));
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!leftover.match(name).hasMatch()) {
            continue;
        }
        // Only regular files of our own writer: never follow a link planted in the folder.
        if (removeLeftover(AT_FDCWD, QFile::encodeName(folder + QLatin1Char('/') + name).constData(),
                           folder + QLatin1Char('/') + name)) {
            ++removed;
        }
    }
    return removed;
}

int removeLeftovers(const QString &folder, const std::function<bool(QStringView name)> &ownName,
                    const QDateTime &before)
{
    const FileDescriptor directory(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (directory.get() < 0) {
        return 0;
    }
    // The listing gets a descriptor of its own, so the folder's stays for the removals.
    DIR *listing = ::fdopendir(::dup(directory.get()));
    if (!listing) {
        return 0;
    }
    static const QRegularExpression leftover(QStringLiteral("^\\.(.+)\\.[A-Za-z0-9]{6}$"));
    const qint64 limit = before.toMSecsSinceEpoch();
    int removed = 0;
    while (const dirent *entry = ::readdir(listing)) {
        const QRegularExpressionMatch found = leftover.match(QFile::decodeName(entry->d_name));
        struct stat info
        { };
        if (!found.hasMatch() || !ownName(found.capturedView(1))
            || ::fstatat(directory.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
            || qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000 >= limit) {
            continue;
        }
        if (removeLeftover(directory.get(), entry->d_name,
                           folder + QLatin1Char('/') + QFile::decodeName(entry->d_name))) {
            ++removed;
        }
    }
    ::closedir(listing);
    return removed;
}

} // namespace AtomicFile
