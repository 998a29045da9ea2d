/*
 * Checks JSON input in two steps: parseObject() turns bytes into an object, then required() or
 * optional() fetches a member and a typed reader converts it. The typed readers take the key
 * beside the value only to name it in the error. What they refuse leaves as a DecodingError whose
 * text is a full sentence. The readers for lists, maps and UUIDs build on string(), array() and
 * object().
 */
#include "model/common/JsonReader.h"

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

// Ends the caller by throwing, so the conversion after each type check sees only the right type.
[[noreturn]] void typeMismatch(const QString &key, const char *expected)
{
    throw DecodingError(QStringLiteral("The value of “%1” is not %2.").arg(key, QLatin1String(expected)));
}

// The value of a hexadecimal digit, or -1.
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// The hyphenated 8-4-4-4-12 form, digits in either case.
std::optional<QUuid> parseHyphenatedUuid(QStringView text)
{
    if (text.size() != 36) {
        return std::nullopt;
    }
    uchar bytes[16];
    int count = 0;
    // Each round reads two digits; at a hyphen i first steps over it. From 8 it moves to 9 and
    // reads 9 and 10, then 11 and 12, and so meets the next hyphen at 13. With 36 characters the
    // last pair is 34 and 35, so i + 1 stays inside the text and exactly 16 bytes are filled.
    for (qsizetype i = 0; i < text.size(); i += 2) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text.at(i) != u'-') {
                return std::nullopt;
            }
            ++i;
        }
        const int high = hexValue(text.at(i).unicode());
        const int low = hexValue(text.at(i + 1).unicode());
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[count++] = static_cast<uchar>(high << 4 | low);
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, sizeof bytes));
}

// A JSON number that holds a whole value within the given range.
qint64 wholeNumber(const QJsonValue &value, const QString &key, double low, double high)
{
    if (!value.isDouble()) {
        typeMismatch(key, "an integer");
    }
    const double d = value.toDouble();
    // The upper bound is exclusive: for int32(), 2147483647 passes and 2147483648 is refused. 1.0
    // counts as whole, 1.5 does not.
    if (!std::isfinite(d) || std::trunc(d) != d || d < low || d >= high) {
        throw DecodingError(QStringLiteral("The number of “%1” does not fit.").arg(key));
    }
    // A double rounds above 2^53, so 9007199254740993 is taken from the integer Qt kept. The
    // smallest qint64 marks that Qt has no integer to give; the cast then serves, and it also
    // yields the right result when the value is that smallest number itself.
    const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
    return exact != std::numeric_limits<qint64>::min() ? exact : static_cast<qint64>(d);
}

// Qt's parser takes control characters inside strings as they stand; JSON requires them
// escaped. Called on text the parser accepted, so quotes and escapes pair up.
bool hasRawControlCharacter(const QByteArray &bytes)
{
    // Only bytes inside a string count, since line breaks and tabs between tokens are allowed. The
    // comparison is unsigned because UTF-8 bytes from 0x80 up may be negative as plain char and
    // would pass for control characters.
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
        // The parser's own words ("unterminated object") are not for the user.
        switch (error.error) {
        case QJsonParseError::UnterminatedObject:
        case QJsonParseError::UnterminatedArray:
        case QJsonParseError::UnterminatedString:
            throw DecodingError(QStringLiteral("The data is not valid JSON: it breaks off before its end."));
        default:
            throw DecodingError(
                QStringLiteral("The data is not valid JSON: it has a mistake near character %1.").arg(error.offset));
        }
    }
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
    // value() gives Undefined for a key that is not there, which keeps a missing key apart from
    // one that holds null.
    const QJsonValue value = object.value(key);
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
    // string() checks the type first, so a number is reported as not a string and a malformed text
    // as not a UUID.
    const std::optional<QUuid> parsed = parseHyphenatedUuid(string(value, key));
    if (!parsed) {
        throw DecodingError(QStringLiteral("The value of “%1” is not a UUID.").arg(key));
    }
    return *parsed;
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
        // An item of the wrong type is reported under the key of the whole list, without its
        // position.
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
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString text(36, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    // Writes the lowest `length` digits from the most significant down, with leading zeros: 0x1F
    // with length 4 gives 001F.
    const auto hex = [&out](quint64 value, int length) {
        for (int shift = (length - 1) * 4; shift >= 0; shift -= 4) {
            *out++ = digits[(value >> shift) & 0xf];
        }
    };
    hex(uuid.data1, 8);
    *out++ = u'-';
    hex(uuid.data2, 4);
    *out++ = u'-';
    hex(uuid.data3, 4);
    *out++ = u'-';
    // The fourth group is the first two bytes of data4, the last group its other six. Joining them
    // with shifts makes the result independent of the machine's byte order.
    hex(quint64(uuid.data4[0]) << 8 | uuid.data4[1], 4);
    *out++ = u'-';
    quint64 node = 0;
    for (int i = 2; i < 8; ++i) {
        node = node << 8 | uuid.data4[i];
    }
    hex(node, 12);
    return text;
}

} // namespace JsonReader
