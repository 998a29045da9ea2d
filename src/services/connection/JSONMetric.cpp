/*
 * Follows a dotted path through a parsed JSON answer and turns what it finds into display text.
 * The work is layered: walk() takes the steps, node() adds the refusal of a null, and display()
 * picks the text by type and leaves numbers to numberText(). Data passes by value and nothing is
 * kept between calls. Failures leave as DomainError, and a failed step names the full path, not
 * the segment that stopped it.
 */
#include "services/connection/JSONMetric.h"

#include "model/common/DomainError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <optional>

namespace JSONMetric {

namespace {

// An optional sign and decimal digits that fit a signed 64-bit integer; leading zeros allowed.
std::optional<qint64> position(const QString &segment)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < segment.size() && (segment[at] == u'+' || segment[at] == u'-')) {
        negative = segment[at] == u'-';
        ++at;
    }
    if (at == segment.size()) {
        return std::nullopt;
    }
    // Accumulated as a negative number, whose range holds the smallest 64-bit integer too.
    qint64 value = 0;
    for (; at < segment.size(); ++at) {
        const char16_t c = segment[at].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c - u'0';
        // Tested before multiplying, as signed overflow is undefined. After 922337203685477580 a
        // digit 8 still fits, giving exactly the smallest integer; for a digit 9 the bound becomes
        // -922337203685477579, so the number is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == std::numeric_limits<qint64>::min()) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

DomainError notReturned(const QString &path)
{
    return DomainError::invalid(QStringLiteral("Metric field '") + path
                                + QStringLiteral("' was not returned."));
}

} // namespace

QJsonValue walk(const QJsonValue &value, const QString &path)
{
    QJsonValue current = value;
    const QStringList segments = path.split(u'.', Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        if (current.isObject()) {
            const QJsonObject object = current.toObject();
            const auto found = object.constFind(segment);
            if (found == object.constEnd()) {
                throw notReturned(path);
            }
            current = *found;
            continue;
        }
        if (current.isArray()) {
            const QJsonArray array = current.toArray();
            // The type of the current value decides how a segment reads: "0" is a key in an object
            // and a position in an array. "+1" and "01" both reach the second element.
            const std::optional<qint64> index = position(segment);
            if (!index || *index < 0 || *index >= array.size()) {
                throw notReturned(path);
            }
            current = array.at(*index);
            continue;
        }
        // Segments remain but the current value has no children: "a.b" fails here when "a" holds a
        // text.
        throw notReturned(path);
    }
    return current;
}

QJsonValue node(const QJsonValue &value, const QString &path)
{
    const QJsonValue found = walk(value, path);
    if (found.isNull()) {
        throw DomainError::invalid(QStringLiteral("The service returned an unavailable value."));
    }
    return found;
}

QString numberText(const QJsonValue &number)
{
    // The parser keeps numbers written without fraction or exponent as 64-bit integers.
    const QVariant variant = number.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        return QString::number(variant.toLongLong());
    }
    return QString::number(number.toDouble(), 'g', 16);
}

QString display(const QJsonValue &value, const QString &path)
{
    const QJsonValue found = node(value, path);
    switch (found.type()) {
    case QJsonValue::Double:
        return numberText(found);
    case QJsonValue::Bool:
        return found.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::String:
        return found.toString();
    case QJsonValue::Array:
        return QString::number(found.toArray().size());
    // Objects end up here; a null has already been refused by node() with its own sentence.
    default:
        throw DomainError::invalid(QStringLiteral("Choose a number, text, or list field."));
    }
}

} // namespace JSONMetric
