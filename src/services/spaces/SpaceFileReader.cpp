#include "services/spaces/SpaceFileReader.h"

#include "model/common/DomainError.h"
#include "model/common/FileDescriptor.h"

#include <QFile>
#include <QLocale>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SpaceFileReader {

namespace {

[[noreturn]] void unreadable(int error)
{
    throw DomainError(QStringLiteral("This Space could not be read: ") + qt_error_string(error) + u'.');
}

[[noreturn]] void tooLarge(qint64 limit)
{
    throw DomainError(QStringLiteral("That Space is larger than ")
                      + QLocale::c().formattedDataSize(limit, 1, QLocale::DataSizeSIFormat)
                      + QStringLiteral(", the largest this opens."));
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
        tooLarge(limit);
    }
    // One byte past the limit tells a file that grew beyond it since.
    std::optional<QByteArray> bytes = file.readUpTo(qsizetype(limit) + 1);
    if (!bytes) {
        unreadable(errno);
    }
    if (bytes->size() > limit) {
        tooLarge(limit);
    }
    return *bytes;
}

} // namespace SpaceFileReader
