#include "windows/DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

PosixError::PosixError(int code)
    : IoError(QString::fromLocal8Bit(std::strerror(code)))
    , m_code(code)
{
}

namespace DurableFile {

namespace {

// Opens `path` read-only and flushes it; the descriptor, or -1 after any failure (closed then).
int openAndFlush(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

void write(const QByteArray &bytes, const QString &path)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    AtomicFile::makeFolders(folder);
    AtomicFile::write(target.absoluteFilePath(), bytes, AtomicFile::Sync::none);

    const int file = openAndFlush(target.absoluteFilePath());
    if (file < 0) {
        throw PosixError(EIO);
    }
    // Flushing the folder makes the rename itself durable.
    const int directory = openAndFlush(folder);
    if (directory >= 0) {
        ::close(directory);
    }
    ::close(file);
    if (directory < 0) {
        throw PosixError(EIO);
    }
}

} // namespace DurableFile
