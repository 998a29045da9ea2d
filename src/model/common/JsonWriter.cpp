/*
 * Appends JSON text to one growing byte array. Each value goes through the Stream method for its
 * type; arrays and objects go through container(), which sets brackets, commas and line breaks and
 * calls back for each item, so nested values recurse into the same stream. m_level is the depth
 * that indent() turns into spaces. Objects are sorted with compareKeys() before they are written,
 * so the same members give the same layout whatever order they came in.
 */
#include "model/common/JsonWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <charconv>
#include <cmath>

EncodingError::EncodingError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace JsonWriter {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

char *writeEscape(char *out, char16_t unit)
{
    static const char hex[] = "0123456789abcdef";
    *out++ = '\\';
    *out++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4) {
        *out++ = hex[(unit >> shift) & 0xf];
    }
    return out;
}

// The two-character escape of an ASCII character, or 0 when it has none.
char shortEscape(char16_t c)
{
    switch (c) {
    case u'"':
        return '"';
    case u'\\':
        return '\\';
    case u'/':
        return '/';
    case u'\n':
        return 'n';
    case u'\r':
        return 'r';
    case u'\t':
        return 't';
    case u'\b':
        return 'b';
    case u'\f':
        return 'f';
    default:
        return 0;
    }
}

} // namespace

void Stream::null()
{
    m_out += "null";
}

void Stream::boolean(bool value)
{
    m_out += value ? "true" : "false";
}

void Stream::integer(qint64 value)
{
    // The longest qint64, -9223372036854775808, takes 20 characters.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

void Stream::number(double value)
{
    if (!std::isfinite(value)) {
        throw EncodingError(QStringLiteral("Invalid number value in JSON write."));
    }
    // Whole numbers print without a fraction, as integers.
    if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0) {
        // Below 2^53 the cast is exact; minus zero comes out as 0. A larger whole number such as
        // 1e300 takes the shortest form below, 1e+300.
        integer(static_cast<qint64>(value));
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

void Stream::string(QStringView text)
{
    // Room for the worst case, six bytes of escape per unit, cut back at the end.
    const qsizetype start = m_out.size();
    // The loop below writes through a bare pointer and relies on this room, which includes the two
    // quotes. The pointer is fetched after the resize, because that may move the bytes.
    m_out.resize(start + 2 + text.size() * 6);
    char *const begin = m_out.data();
    char *out = begin + start;
    *out++ = '"';
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
    while (unit < end) {
        const char16_t c = *unit++;
        if (c < 0x80) {
            if (const char escape = shortEscape(c)) {
                *out++ = '\\';
                *out++ = escape;
            } else if (c < 0x20) {
                out = writeEscape(out, c);
            } else {
                *out++ = static_cast<char>(c);
            }
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xc0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && unit < end && QChar::isLowSurrogate(*unit)) {
            // A pair takes two units and gives four bytes: U+1F600 becomes F0 9F 98 80.
            const char32_t point = QChar::surrogateToUcs4(c, *unit++);
            *out++ = static_cast<char>(0xf0 | (point >> 18));
            *out++ = static_cast<char>(0x80 | ((point >> 12) & 0x3f));
            *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3f));
            *out++ = static_cast<char>(0x80 | (point & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            // Half a pair has no UTF-8 form.
            out = writeEscape(out, c);
        } else {
            *out++ = static_cast<char>(0xe0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            *out++ = static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    *out++ = '"';
    m_out.truncate(out - begin);
}

void Stream::value(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        null();
        break;
    case QJsonValue::Bool:
        boolean(value.toBool());
        break;
    case QJsonValue::Double:
        number(value.toDouble());
        break;
    case QJsonValue::String:
        string(value.toString());
        break;
    case QJsonValue::Array:
        array(value.toArray(), [this](const QJsonValue &item) { this->value(item); });
        break;
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end(),
                  [](const QString &a, const QString &b) { return compareKeys(a, b) < 0; });
        // An empty object or array still takes three lines: the opening bracket, a blank line and
        // the closing bracket.
        container('{', '}', keys.size(), [&](qsizetype i) {
            key(keys.at(i));
            this->value(object.value(keys.at(i)));
        });
        break;
    }
    }
}

void Stream::strings(const QStringList &list)
{
    array(list, [this](const QString &item) { string(item); });
}

void Stream::stringMap(const QMap<QString, QString> &map)
{
    // Iterators are sorted instead of copies of the entries. QMap's own order is by plain string
    // comparison, which puts item10 before item2.
    QVarLengthArray<QMap<QString, QString>::const_iterator, 16> entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        entries.append(it);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto &a, const auto &b) { return compareKeys(a.key(), b.key()) < 0; });
    container('{', '}', entries.size(), [&](qsizetype i) {
        key(entries.at(i).key());
        string(entries.at(i).value());
    });
}

void Stream::object(Members &members)
{
    // Sorts the caller's list in place, so the write() calls run in key order and not in the order
    // of listing. Each call has to write exactly one value to this stream, since only the key and
    // the separators are added here.
    std::sort(members.begin(), members.end(),
              [](const Member &a, const Member &b) { return compareKeys(a.key, b.key) < 0; });
    container('{', '}', members.size(), [&](qsizetype i) {
        key(members.at(i).key);
        members.at(i).write();
    });
}

void Stream::indent()
{
    // container() raises the level for its items and lowers it before the closing bracket, which
    // so lines up with the line that opened it.
    m_out.append(m_level * 2, ' ');
}

void Stream::key(QStringView key)
{
    string(key);
    m_out += " : ";
}

// Walks both keys at once, with an index for each because runs of digits equal in value may differ
// in length. item2 sorts before item10: the letters match, then the runs have one and two digits.
// Only identical keys give 0.
int compareKeys(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            // Compare the two runs of digits by value: skip leading zeros, then the longer
            // run is larger, then digit by digit.
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && isDigit(a.at(endA))) {
                ++endA;
            }
            while (endB < b.size() && isDigit(b.at(endB))) {
                ++endB;
            }
            qsizetype startA = i;
            qsizetype startB = j;
            // Stops before the last digit, so a run of zeros keeps one: 000 and 0 both count as a
            // single 0.
            while (startA + 1 < endA && a.at(startA) == QLatin1Char('0')) {
                ++startA;
            }
            while (startB + 1 < endB && b.at(startB) == QLatin1Char('0')) {
                ++startB;
            }
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            if (lengthA != lengthB) {
                return lengthA < lengthB ? -1 : 1;
            }
            for (qsizetype k = 0; k < lengthA; ++k) {
                if (a.at(startA + k) != b.at(startB + k)) {
                    return a.at(startA + k) < b.at(startB + k) ? -1 : 1;
                }
            }
            // The runs are equal in value, as in a007 and a7: i moves to 4 and j to 2, and the
            // comparison goes on behind both.
            i = endA;
            j = endB;
            continue;
        }
        const char32_t ca = QChar::toCaseFolded(a.at(i).unicode());
        const char32_t cb = QChar::toCaseFolded(b.at(j).unicode());
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // At most one key has text left here, and the one that ended sorts first: ab before abc.
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    // Equal when case and leading zeros are ignored: fall back to a fixed order.
    return a.compare(b);
}

QByteArray write(const QJsonValue &value)
{
    // A fresh stream starts at level 0, and no line break follows the last bracket.
    Stream stream;
    stream.value(value);
    return stream.take();
}

} // namespace JsonWriter
