#include "model/commandbar/CommandUsageStore.h"

#include "model/common/AtomicFile.h"
#include "model/common/BoundedFile.h"
#include "model/common/DataPaths.h"
#include "model/common/DisplayText.h"
#include "model/common/JsonReader.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <optional>

namespace CommandUsageStore {

namespace {

QString filePath(const QString &folder)
{
    return QDir(folder).filePath(QString::fromLatin1(DataPaths::commandUsageFileName));
}

QByteArray encode(const CommandUsage &usage)
{
    QJsonObject records;
    for (auto it = usage.records.cbegin(); it != usage.records.cend(); ++it) {
        records.insert(
            it.key(),
            QJsonObject { { QStringLiteral("count"), it->count }, { QStringLiteral("last"), it->last } });
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("records"), records } })
        .toJson(QJsonDocument::Compact);
}

// A use count, exact over the whole 64-bit range: the parser keeps a whole number as an integer,
// where its value as a double would round the largest ones past the range.
qint64 count(const QJsonValue &value)
{
    const qint64 exact = value.toInteger(0);
    if (value.isDouble() && exact == value.toInteger(1)) {
        return exact;
    }
    return JsonReader::integer(value, QStringLiteral("count"));
}

CommandUsage decode(const QByteArray &bytes)
{
    const QJsonObject root = JsonReader::parseObject(bytes);
    const QJsonObject records = JsonReader::object(JsonReader::required(root, QStringLiteral("records")),
                                                   QStringLiteral("records"));
    CommandUsage usage;
    usage.records.reserve(records.size());
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        const QJsonObject record = JsonReader::object(it.value(), it.key());
        CommandUsage::Record entry;
        entry.count = count(JsonReader::required(record, QStringLiteral("count")));
        entry.last = JsonReader::number(JsonReader::required(record, QStringLiteral("last")),
                                        QStringLiteral("last"));
        if (!std::isfinite(entry.last)) {
            throw DecodingError(
                QStringLiteral("The date of %1 is not finite.").arg(DisplayText::quoted(it.key())));
        }
        usage.records.insert(it.key(), entry);
    }
    return usage;
}

// The whole file when it is a regular file within the size limit, through the bounded reader.
std::optional<QByteArray> readFile(const QString &path)
{
    BoundedFile::Result file = BoundedFile::read(path, largestFile);
    return file ? std::optional(std::move(file.bytes)) : std::nullopt;
}

} // namespace

void save(const CommandUsage &usage, const QString &folder)
{
    try {
        AtomicFile::makeFolders(folder);
    } catch (const IoError &) {
        // The write below tells whether the folder is usable.
    }
    try {
        // Owner-only: the ids hold typed addresses, user information included.
        AtomicFile::write(filePath(folder), encode(usage));
    } catch (const IoError &) {
        // The old file stays; the next use writes again.
    }
}

CommandUsage load(const QString &folder)
{
    const std::optional<QByteArray> bytes = readFile(filePath(folder));
    if (!bytes) {
        return {};
    }
    try {
        return decode(*bytes);
    } catch (const DecodingError &) {
        return {};
    }
}

} // namespace CommandUsageStore
