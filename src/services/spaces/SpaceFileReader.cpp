/*
 * Reads a Space file through BoundedFile and either returns its bytes or turns the refusal into a
 * DomainError. Refusals about the file's kind or size are worded in read(), and the rest go by
 * error number through unreadable().
 */
#include "services/spaces/SpaceFileReader.h"

#include "model/common/BoundedFile.h"
#include "model/common/ByteCount.h"
#include "model/common/DomainError.h"

#include <cerrno>

namespace SpaceFileReader {

namespace {

// Always throws; being marked noreturn lets read() end in a call to it without returning a value.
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

} // namespace

QByteArray read(const QString &path, qint64 limit)
{
    BoundedFile::Result file = BoundedFile::read(path, limit);
    if (file) {
        // The move is needed because returning a member of a local would otherwise copy the bytes.
        return std::move(file.bytes);
    }
    switch (*file.refusal) {
    case BoundedFile::Refusal::notAFile:
        throw DomainError(QStringLiteral("That is not a file, so it cannot be opened as a Space."));
    case BoundedFile::Refusal::tooLarge:
        throw DomainError(QStringLiteral("That Space is ")
                          + ByteCount::text(file.size, ByteCount::Base::decimal)
                          + QStringLiteral("; the largest this opens is ")
                          + ByteCount::text(limit, ByteCount::Base::decimal) + u'.');
    case BoundedFile::Refusal::missing:
        // Does not fall through to the next case, since the call never returns.
        unreadable(ENOENT);
    case BoundedFile::Refusal::unreadable:
        break;
    }
    unreadable(file.error);
}

} // namespace SpaceFileReader
