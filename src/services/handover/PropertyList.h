#pragma once

#include <QByteArray>
#include <QVariant>
#include <optional>

// Property lists as Qt values: Boolean as bool, integer as qint64, real as double, string as
// QString, data as QByteArray, date as QDateTime (UTC), array as QVariantList, dictionary as
// QVariantMap.
namespace PropertyList {

// Any format the library reads (binary or XML); nothing when the bytes are not a property list.
std::optional<QVariant> parse(const QByteArray &bytes);

// The binary format, version 1.0. Throws DomainError for a value no property list can hold.
QByteArray toBinary(const QVariant &value);

} // namespace PropertyList
