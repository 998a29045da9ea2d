/*
 * Parses bytes into a JSON object and takes typed values out of it, throwing DecodingError when
 * something does not fit. parseObject gives the root object, required or optional picks a member,
 * and a converter such as integer or string then checks the type before it converts. That check
 * matters because Qt's own conversions return a default value on a mismatch instead of failing.
 * The key handed to a converter serves for the error message alone. Nothing is shared between
 * calls.
 */
#include "model/JsonReader.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

DecodingError::DecodingError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace JsonReader {

namespace {

// Both arguments go into one arg call, so a key that itself contains "%2" is not filled in a
// second time. As the function does not return, callers need no else branch after it.
[[noreturn]] void typeMismatch(const QString &key, const char *expected)
{
    throw DecodingError(QStringLiteral("The value of “%1” is not %2.").arg(key, QLatin1String(expected)));
}

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isHyphenatedUuid(const QString &text)
{
    // QUuid::fromString also takes braces and answers malformed text with a null UUID rather than
    // an error, so the 8-4-4-4-12 shape is checked by hand first.
    if (text.size() != 36) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text.at(i) != QLatin1Char('-') : !isHex(text.at(i))) {
            return false;
        }
    }
    return true;
}

// A JSON number that holds a whole value within the given range.
qint64 wholeNumber(const QJsonValue &value, const QString &key, double low, double high)
{
    if (!value.isDouble()) {
        typeMismatch(key, "an integer");
    }
    const double d = value.toDouble();
    // The upper bound is exclusive so that it can be a power of two, which a double holds exactly.
    // For int32, 2147483647 passes and 2147483648 is refused. 3.0 counts as whole, 3.5 does not.
    if (!std::isfinite(d) || std::trunc(d) != d || d < low || d >= high) {
        throw DecodingError(QStringLiteral("The number of “%1” does not fit.").arg(key));
    }
    // toInteger keeps digits a double loses: 9007199254740993 stays exact, while d holds
    // 9007199254740992. The smallest qint64 marks "no integer"; if it is the real value, the cast
    // of d gives the same number.
    const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
    return exact != std::numeric_limits<qint64>::min() ? exact : static_cast<qint64>(d);
}

// Qt's parser takes control characters inside strings as they stand; JSON requires them
// escaped. Called on text the parser accepted, so quotes and escapes pair up.
bool hasRawControlCharacter(const QByteArray &bytes)
{
    bool inString = false;
    for (const char *c = bytes.constBegin(), *end = bytes.constEnd(); c < end; ++c) {
        if (!inString) {
            inString = *c == '"';
        } else if (*c == '\\') {
            // Skips the escaped character, so that an escaped quote does not end the string.
            ++c;
        } else if (*c == '"') {
            inString = false;
        } else if (static_cast<unsigned char>(*c) < 0x20) {
            // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast to
            // unsigned they would count as control characters.
            return true;
        }
    }
    return false;
}

} // namespace

QJsonObject parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        throw DecodingError(QStringLiteral("The data is not valid JSON: %1.").arg(error.errorString()));
    }
    // Has to come after the parser's verdict, since the scan relies on well-formed strings.
    if (hasRawControlCharacter(bytes)) {
        throw DecodingError(QStringLiteral(
            "The data is not valid JSON: a control character inside a string is not escaped."));
    }
    if (!document.isObject()) {
        throw DecodingError(QStringLiteral("The data is not a JSON object."));
    }
    return document.object();
}

QJsonValue required(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // An absent key reads as Undefined, which differs from a null written in the data, so the two
    // get their own messages.
    if (value.isUndefined()) {
        throw DecodingError(QStringLiteral("The key “%1” is missing.").arg(key));
    }
    if (value.isNull()) {
        throw DecodingError(QStringLiteral("The key “%1” holds null.").arg(key));
    }
    return value;
}

std::optional<QJsonValue> optional(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // Absent and null mean the same here. A value of the wrong type still passes and is caught by
    // the converter applied to it.
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return value;
}

qint64 integer(const QJsonValue &value, const QString &key)
{
    return wholeNumber(value, key, -9223372036854775808.0, 9223372036854775808.0);
}

int int32(const QJsonValue &value, const QString &key)
{
    return static_cast<int>(wholeNumber(value, key, -2147483648.0, 2147483648.0));
}

quint32 unsigned32(const QJsonValue &value, const QString &key)
{
    return static_cast<quint32>(wholeNumber(value, key, 0.0, 4294967296.0));
}

double number(const QJsonValue &value, const QString &key)
{
    if (!value.isDouble()) {
        typeMismatch(key, "a number");
    }
    return value.toDouble();
}

bool boolean(const QJsonValue &value, const QString &key)
{
    if (!value.isBool()) {
        typeMismatch(key, "a boolean");
    }
    return value.toBool();
}

QString string(const QJsonValue &value, const QString &key)
{
    if (!value.isString()) {
        typeMismatch(key, "a string");
    }
    return value.toString();
}

QUuid uuid(const QJsonValue &value, const QString &key)
{
    const QString text = string(value, key);
    if (!isHyphenatedUuid(text)) {
        throw DecodingError(QStringLiteral("The value of “%1” is not a UUID.").arg(key));
    }
    return QUuid::fromString(text);
}

QJsonArray array(const QJsonValue &value, const QString &key)
{
    if (!value.isArray()) {
        typeMismatch(key, "an array");
    }
    return value.toArray();
}

QJsonObject object(const QJsonValue &value, const QString &key)
{
    if (!value.isObject()) {
        typeMismatch(key, "an object");
    }
    return value.toObject();
}

QStringList strings(const QJsonValue &value, const QString &key)
{
    const QJsonArray items = array(value, key);
    QStringList result;
    result.reserve(items.size());
    for (const QJsonValue &item : items) {
        // One item that is not a string fails the whole list, and the message names the list's
        // key, not the item's position.
        result.append(string(item, key));
    }
    return result;
}

QMap<QString, QString> stringMap(const QJsonValue &value, const QString &key)
{
    const QJsonObject members = object(value, key);
    QMap<QString, QString> result;
    for (auto it = members.begin(); it != members.end(); ++it) {
        result.insert(it.key(), string(it.value(), key));
    }
    return result;
}

QString uuidText(const QUuid &uuid)
{
    // Qt gives lower-case digits. uuid accepts both cases, so this text reads back as the same
    // UUID.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace JsonReader
