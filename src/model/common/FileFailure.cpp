/*
 * Turns an error number into an English clause the user can read, and that clause into a sentence
 * of its own. Both sentence() overloads go through the matching reason(), so a clause and its
 * sentence share one wording.
 */
#include "model/common/FileFailure.h"

#include "model/common/AtomicFile.h"

#include <cerrno>

namespace FileFailure {

QString reason(int code)
{
    switch (code) {
    case ENOENT:
        return QStringLiteral("its folder does not exist");
    case ENOTDIR:
        return QStringLiteral("a file is in the way of its folder");
    case EACCES:
    case EPERM:
        return QStringLiteral("Halvorn is not allowed to write to its folder");
    case EROFS:
        return QStringLiteral("its folder is on a disk that cannot be written to");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk is full");
    case EISDIR:
        return QStringLiteral("a folder is in the way of the file");
    case ENAMETOOLONG:
        return QStringLiteral("its name is too long");
    case EIO:
        return QStringLiteral("the disk reported an error");
    default:
        return QStringLiteral("the file system refused it");
    }
}

QString reason(const IoError &failure)
{
    // A pointer cast gives null for any other IoError instead of throwing, which leads to the
    // general clause below.
    if (const auto *posix = dynamic_cast<const PosixError *>(&failure)) {
        return reason(posix->code());
    }
    return QStringLiteral("the file system refused it");
}

namespace {

QString capitalized(QString clause)
{
    // Writing to the first character needs a clause that is not empty; each one reason() returns
    // has text.
    clause[0] = clause[0].toUpper();
    return clause + QLatin1Char('.');
}

} // namespace

QString sentence(int code)
{
    return capitalized(reason(code));
}

QString sentence(const IoError &failure)
{
    return capitalized(reason(failure));
}

} // namespace FileFailure
