/*
 * Replaces files by filling a temporary one beside the target and renaming it into place, and
 * creates chains of folders. Failed system calls end as an IoError with the system's text for
 * errno, except an interrupted write, which is retried. write does not create the target's folder,
 * so that must exist beforehand.
 */
#include "model/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IoError::IoError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace AtomicFile {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Owns one descriptor and closes it on every way out, exceptions included; a negative value means
// there is none. Copying is barred because two owners would close the same number twice.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// A write may take fewer bytes than asked: if 4 of 10 are taken, the loop goes on with the
// remaining 6. A signal that interrupts it before any byte is written only causes another try.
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
            throw IoError(systemError(errno));
        }
        data += written;
        left -= written;
    }
}

} // namespace

void makeFolders(const QString &folder)
{
    // Cleaning first removes "." and ".." parts, so "/a//b/../c" creates only "/a" and "/a/c".
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(path);
        struct stat info;
        if (::stat(native.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                throw IoError(systemError(ENOTDIR));
            }
            continue;
        }
        // Another process may create the folder between the stat and this call, so EEXIST is no
        // failure.
        if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST) {
            throw IoError(systemError(errno));
        }
    }
}

void write(const QString &path, const QByteArray &bytes, Sync sync)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // The temporary file shares the target's folder because rename cannot cross file systems.
    // mkstemp writes the chosen name into this buffer, which rename and unlink use later.
    QByteArray temporary
        = QFile::encodeName(folder + QLatin1String("/.") + target.fileName() + QLatin1String(".XXXXXX"));

    // mkstemp creates the file with mode 0600 before a byte is written.
    FileDescriptor fd(::mkstemp(temporary.data()));
    if (fd.get() < 0) {
        throw IoError(systemError(errno));
    }
    try {
        if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) {
            throw IoError(systemError(errno));
        }
        writeAll(fd.get(), bytes);
        // Flushed before the rename, so that after a crash the name does not lead to contents that
        // never reached the disk.
        if (sync == Sync::durable && ::fsync(fd.get()) != 0) {
            throw IoError(systemError(errno));
        }
        // release comes first so the destructor does not close the number again, even when close
        // fails. The result matters, since close can report a delayed write error.
        if (::close(fd.release()) != 0) {
            throw IoError(systemError(errno));
        }
        if (::rename(temporary.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
            throw IoError(systemError(errno));
        }
    } catch (...) {
        ::unlink(temporary.constData());
        throw;
    }
    // The rename is a change to the folder, which needs its own flush. A failure here is thrown
    // with the new file already in place.
    if (sync == Sync::durable) {
        FileDescriptor directory(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY));
        if (directory.get() < 0 || ::fsync(directory.get()) != 0) {
            throw IoError(systemError(errno));
        }
    }
}

} // namespace AtomicFile
