#include "services/spaces/SpaceFileReader.h"

#include "model/common/ByteCount.h"
#include "model/common/DomainError.h"
#include "model/common/FileDescriptor.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SpaceFileReader {

namespace {

[[noreturn]] void unreadable(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throw DomainError(
            QStringLiteral("That Space file is not there any more; choose it again where it is now."));
    case EACCES:
    case EPERM:
        throw DomainError(
            QStringLiteral("You may not read that Space file; ask its owner for a copy you can open."));
    default:
        throw DomainError(
            QStringLiteral("That Space file could not be read; try again, or ask for a new copy."));
    }
}

[[noreturn]] void tooLarge(qint64 size, qint64 limit)
{
    throw DomainError(QStringLiteral("That Space is ") + ByteCount::text(size, ByteCount::Base::decimal)
                      + QStringLiteral("; the largest this opens is ")
                      + ByteCount::text(limit, ByteCount::Base::decimal) + u'.');
}

} // namespace

QByteArray read(const QString &path, qint64 limit)
{
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        unreadable(errno);
    }
    struct stat status
    { };
    if (::fstat(file.get(), &status) != 0) {
        unreadable(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        throw DomainError(QStringLiteral("That is not a file, so it cannot be opened as a Space."));
    }
    if (status.st_size > limit) {
        tooLarge(status.st_size, limit);
    }
    // One byte past the limit tells a file that grew beyond it since.
    std::optional<QByteArray> bytes = file.readUpTo(qsizetype(limit) + 1);
    if (!bytes) {
        unreadable(errno);
    }
    if (bytes->size() > limit) {
        // It grew while it was read: its size now is the best measure there is.
        struct stat grown
        { };
        tooLarge(::fstat(file.get(), &grown) == 0 ? std::max<qint64>(grown.st_size, bytes->size())
                                                  : bytes->size(),
                 limit);
    }
    return *bytes;
}

} // namespace SpaceFileReader
