#include "model/common/BoundedFile.h"

#include "model/common/ByteCount.h"
#include "model/common/FileDescriptor.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace BoundedFile {

namespace {

Result refused(Refusal refusal, int error = 0, qint64 size = 0)
{
    Result result;
    result.refusal = refusal;
    result.error = error;
    result.size = size;
    return result;
}

Result tooLarge(qint64 size, qint64 limit)
{
    Result result = refused(Refusal::tooLarge, 0, size);
    result.limit = limit;
    return result;
}

Result openFailed(int error, Links links)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return refused(Refusal::missing, error);
    // A socket cannot be opened; a link is refused by name where links are not followed.
    case ENXIO:
        return refused(Refusal::notAFile, error);
    case ELOOP:
        return refused(links == Links::refuse ? Refusal::notAFile : Refusal::unreadable, error);
    default:
        return refused(Refusal::unreadable, error);
    }
}

} // namespace

Opened open(const QString &path, qint64 limit, Links links)
{
    const int flags
        = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (links == Links::refuse ? O_NOFOLLOW : 0);
    Opened opened;
    FileDescriptor file(::open(QFile::encodeName(path).constData(), flags));
    if (!file) {
        opened.result = openFailed(errno, links);
        return opened;
    }
    struct stat status
    { };
    limit = std::max<qint64>(0, limit);
    if (::fstat(file.get(), &status) != 0) {
        opened.result = refused(Refusal::unreadable, errno);
    } else if (!S_ISREG(status.st_mode)) {
        opened.result = refused(Refusal::notAFile);
    } else if (status.st_size > limit) {
        opened.result = tooLarge(status.st_size, limit);
    } else {
        opened.result.size = status.st_size;
        opened.result.limit = limit;
        opened.file = std::move(file);
    }
    return opened;
}

Result read(const QString &path, qint64 limit, Links links)
{
    Opened opened = open(path, limit, links);
    if (!opened.result) {
        return opened.result;
    }
    const FileDescriptor &file = opened.file;
    limit = opened.result.limit;
    // One byte past the limit tells a file that grew beyond it since, or one that says it is
    // smaller than it is (the files of /proc say they are empty).
    std::optional<QByteArray> bytes = file.readUpTo(qsizetype(limit) + 1);
    if (!bytes) {
        return refused(Refusal::unreadable, errno);
    }
    if (bytes->size() > limit) {
        struct stat grown
        { };
        const qint64 size = ::fstat(file.get(), &grown) == 0 ? std::max<qint64>(grown.st_size, bytes->size())
                                                             : bytes->size();
        return tooLarge(size, limit);
    }
    // A file that says how large it is must give all of it: one cut short while it was read
    // is not taken for the whole.
    if (bytes->size() < opened.result.size) {
        return refused(Refusal::unreadable, EIO);
    }
    Result result;
    result.size = bytes->size();
    result.limit = limit;
    result.bytes = std::move(*bytes);
    return result;
}

QString reason(const Result &result, const QString &subject)
{
    if (!result.refusal) {
        return {};
    }
    switch (*result.refusal) {
    case Refusal::missing:
        return subject + QStringLiteral(" is not there");
    case Refusal::notAFile:
        return subject + QStringLiteral(" is not a regular file");
    case Refusal::tooLarge:
        return subject + QStringLiteral(" is ") + ByteCount::text(result.size, ByteCount::Base::decimal)
            + QStringLiteral(", and the largest read is ")
            + ByteCount::text(result.limit, ByteCount::Base::decimal);
    case Refusal::unreadable:
        if (result.error == EACCES || result.error == EPERM) {
            return QStringLiteral("you may not open ") + subject;
        }
        return subject + QStringLiteral(" could not be read from its disk");
    }
    return {};
}

} // namespace BoundedFile
