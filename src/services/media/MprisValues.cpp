/*
 * Turns loosely typed player properties into plain values, giving none, zero or an empty result
 * when a property is missing or has another type.
 */
#include "services/media/MprisValues.h"

#include <QStringList>
#include <cmath>

using namespace Qt::StringLiterals;

namespace MprisValues {

std::optional<double> number(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<QString> text(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

double seconds(const QVariant &microseconds)
{
    const std::optional<double> read = number(microseconds);
    // A negative or non-finite time counts as zero too; 95000000 microseconds give 95.0 seconds.
    if (!read || !std::isfinite(*read) || *read < 0) {
        return 0;
    }
    return *read / 1'000'000;
}

QString artists(const QVariant &value)
{
    // A list of "A" and "B" gives "A, B"; a lone string is taken as it is.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(u", "_s);
    }
    return text(value).value_or(QString());
}

QString status(const QVariantMap &properties)
{
    return text(properties.value(u"PlaybackStatus"_s)).value_or(QString());
}

QVariantMap metadata(const QVariantMap &properties)
{
    return properties.value(u"Metadata"_s).toMap();
}

} // namespace MprisValues
