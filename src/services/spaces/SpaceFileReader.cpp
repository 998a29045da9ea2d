#include "services/spaces/SpaceFileReader.h"

#include "model/common/BoundedFile.h"
#include "model/common/ByteCount.h"
#include "model/common/DomainError.h"

namespace SpaceFileReader {

QByteArray read(const QString &path, qint64 limit)
{
    BoundedFile::Result file = BoundedFile::read(path, limit);
    if (file) {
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
    case BoundedFile::Refusal::unreadable:
        break;
    }
    throw DomainError(QStringLiteral("This Space could not be read: ") + qt_error_string(file.error) + u'.');
}

} // namespace SpaceFileReader
