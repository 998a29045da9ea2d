/*
 * Writes a QJsonValue tree as indented text by recursive descent into one shared buffer. write
 * starts writeValue at level 0, which picks a writer by type; writeObject and writeArray call it
 * again one level deeper. A container does not indent its opening bracket, because its caller has
 * already done so, but it does indent its closing one. compareKeys fixes the order of members. A
 * number that is not finite throws EncodingError out of the whole recursion, so no partial text is
 * returned.
 */
#include "model/JsonWriter.h"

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

void writeEscape(QByteArray &out, char16_t unit)
{
    // The escape takes six characters and the terminating zero, so eight bytes are enough.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
    out += escape;
}

// Text as UTF-8; half of a surrogate pair, which has no UTF-8 form, as its \u escape so that it
// reads back as it was.
void writeString(QByteArray &out, const QString &text)
{
    out += '"';
    const char16_t *unit = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *end = unit + text.size();
    while (unit < end) {
        const char16_t c = *unit++;
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'/':
            out += "\\/";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                writeEscape(out, c);
            } else if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (QChar::isHighSurrogate(c) && unit < end && QChar::isLowSurrogate(*unit)) {
                // unit already points past c, so the pair begins at unit - 1. Both halves must be
                // converted together: D83D DE00 becomes the four bytes F0 9F 98 80. The second
                // half is then skipped.
                out += QStringView(unit - 1, 2).toUtf8();
                ++unit;
            } else if (QChar::isSurrogate(c)) {
                writeEscape(out, c);
            } else {
                out += QStringView(unit - 1, 1).toUtf8();
            }
        }
    }
    out += '"';
}

void writeNumber(QByteArray &out, const QJsonValue &value)
{
    const double d = value.toDouble();
    if (!std::isfinite(d)) {
        throw EncodingError(QStringLiteral("Invalid number value in JSON write."));
    }
    // Whole numbers print without a fraction, as integers.
    if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) {
        // Below 2^53 a whole double is exact, so 5.0 can be written as 5 without loss.
        const qint64 whole = value.toInteger(static_cast<qint64>(d));
        out += QByteArray::number(whole == 0 ? 0 : whole);
        return;
    }
    char buffer[64];
    // Gives the shortest text that reads back as the same double, 0.1 rather than a long row of
    // digits, and ignores the locale. That form fits easily in the buffer. No terminating zero is
    // written, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    out.append(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

void indent(QByteArray &out, int level)
{
    out.append(QByteArray(level * 2, ' '));
}

// Declared ahead because containers and values call each other.
void writeValue(QByteArray &out, const QJsonValue &value, int level);

void writeObject(QByteArray &out, const QJsonObject &object, int level)
{
    if (object.isEmpty()) {
        // An empty object still spans three lines, the middle one blank; at level 1 the bytes are
        // "{", two newlines, two spaces and "}".
        out += "{\n\n";
        indent(out, level);
        out += '}';
        return;
    }
    QStringList keys = object.keys();
    // compareKeys returns 0 for identical strings alone, so the distinct keys of an object have
    // one fixed order.
    std::sort(keys.begin(), keys.end(),
              [](const QString &a, const QString &b) { return compareKeys(a, b) < 0; });
    out += "{\n";
    for (qsizetype i = 0; i < keys.size(); ++i) {
        indent(out, level + 1);
        writeString(out, keys.at(i));
        out += " : ";
        writeValue(out, object.value(keys.at(i)), level + 1);
        // JSON allows no comma after the last member.
        out += i + 1 < keys.size() ? ",\n" : "\n";
    }
    indent(out, level);
    out += '}';
}

void writeArray(QByteArray &out, const QJsonArray &array, int level)
{
    if (array.isEmpty()) {
        out += "[\n\n";
        indent(out, level);
        out += ']';
        return;
    }
    out += "[\n";
    for (qsizetype i = 0; i < array.size(); ++i) {
        indent(out, level + 1);
        writeValue(out, array.at(i), level + 1);
        out += i + 1 < array.size() ? ",\n" : "\n";
    }
    indent(out, level);
    out += ']';
}

void writeValue(QByteArray &out, const QJsonValue &value, int level)
{
    switch (value.type()) {
    case QJsonValue::Null:
    // Undefined has no JSON form; null keeps the output valid.
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        writeNumber(out, value);
        break;
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Array:
        writeArray(out, value.toArray(), level);
        break;
    case QJsonValue::Object:
        writeObject(out, value.toObject(), level);
        break;
    }
}

} // namespace

int compareKeys(const QString &a, const QString &b)
{
    // Each key has its own index, because equal numbers can differ in length: in "a007b" and "a7c"
    // the runs 007 and 7 tie, the indexes move to 4 and 2, and b against c decides.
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
            // Stops before the last digit, so a run such as "000" is compared as "0" and not as an
            // empty run.
            while (startA + 1 < endA && a.at(startA) == QLatin1Char('0')) {
                ++startA;
            }
            while (startB + 1 < endB && b.at(startB) == QLatin1Char('0')) {
                ++startB;
            }
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            // Comparing lengths instead of converting to a number means a run of digits of any
            // length cannot overflow. "item2" sorts before "item10" because 1 digit is fewer than
            // 2.
            if (lengthA != lengthB) {
                return lengthA < lengthB ? -1 : 1;
            }
            for (qsizetype k = 0; k < lengthA; ++k) {
                if (a.at(startA + k) != b.at(startB + k)) {
                    return a.at(startA + k) < b.at(startB + k) ? -1 : 1;
                }
            }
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
    // The loop ends when one key is used up, so at most one has text left, and that one sorts
    // later: "ab" after "a".
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    // Equal when case and leading zeros are ignored: fall back to a fixed order.
    return a.compare(b);
}

QByteArray write(const QJsonValue &value)
{
    QByteArray out;
    writeValue(out, value, 0);
    return out;
}

} // namespace JsonWriter
