/*
 * Turns records of moved windows into JSON text and back, and gives each record the identity that
 * tells it from the others. Encoding writes numbers in the shortest form that reads back to the
 * same double, so a finite launch time survives the round trip exactly. Decoding first checks the
 * shape of every element, then the record count, the identities and the values. The first failure
 * discards the whole list and returns a sentence in its place.
 */
#include "model/windows/WindowReservation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the launch value's reference date.
constexpr double referenceDateOffset = 978'307'200.0;

// The first text answers bytes of the wrong shape, the second well-formed records that break a
// rule.
const QString undecodable = QStringLiteral("Window recovery journal could not be decoded.");
const QString invalid = QStringLiteral("Invalid window recovery journal.");

// The shortest text that reads back to the same double, without an exponent unless the value is
// very large or very small; `fixed` never uses one.
QByteArray shortest(double value, std::chars_format format)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return QByteArray(buffer, result.ptr - buffer);
}

QByteArray shortest(double value)
{
    // Zero is tested by itself because it lies below the plain range. 1e17 and above take the
    // general form, so 1e20 is written as 1e+20.
    const double size = std::abs(value);
    const bool plain = size == 0 || (size >= 1e-5 && size < 1e17);
    return shortest(value, plain ? std::chars_format::fixed : std::chars_format::general);
}

void appendRect(QByteArray &out, const QRectF &rect)
{
    out += "[[" + shortest(rect.x()) + ',' + shortest(rect.y()) + "],[" + shortest(rect.width()) + ','
        + shortest(rect.height()) + "]]";
}

// A whole number within the bounds, or nothing: 12.5 fails the truncation test. The bounds keep
// the casts to 32-bit integers in decode() within range.
std::optional<double> integral(const QJsonValue &value, double lowest, double highest)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // Negating the whole range test makes a NaN fail it as well.
    if (!(number >= lowest && number <= highest) || std::trunc(number) != number) {
        return std::nullopt;
    }
    return number;
}

std::optional<QRectF> rectangle(const QJsonValue &value)
{
    // toArray() gives an empty array for a value of another type, so the size checks here and
    // below also turn away strings, numbers and absent keys.
    const QJsonArray parts = value.toArray();
    if (!value.isArray() || parts.size() != 2) {
        return std::nullopt;
    }
    const QJsonArray origin = parts.at(0).toArray();
    const QJsonArray size = parts.at(1).toArray();
    if (origin.size() != 2 || size.size() != 2) {
        return std::nullopt;
    }
    for (const QJsonValue &number : { origin.at(0), origin.at(1), size.at(0), size.at(1) }) {
        if (!number.isDouble()) {
            return std::nullopt;
        }
    }
    return QRectF(origin.at(0).toDouble(), origin.at(1).toDouble(), size.at(0).toDouble(),
                  size.at(1).toDouble());
}

bool describesWindow(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0;
}

} // namespace

QString WindowReservation::id() const
{
    // Launch 0 with pid 42 and window 7 gives "42:978307200.0:7". The finite test keeps ".0" off
    // the texts for NaN and infinity.
    QByteArray seconds = shortest(launch + referenceDateOffset, std::chars_format::fixed);
    if (!seconds.contains('.') && std::isfinite(launch)) {
        seconds += ".0";
    }
    return QString::number(pid) + u':' + QString::fromLatin1(seconds) + u':' + QString::number(number);
}

bool WindowReservation::near(const QRectF &a, const QRectF &b)
{
    // A negative width or height is flipped first: x 10 with width -10 becomes x 0 with width 10.
    const QRectF first = a.normalized();
    const QRectF second = b.normalized();
    return std::abs(first.x() - second.x()) < 2 && std::abs(first.y() - second.y()) < 2
        && std::abs(first.width() - second.width()) < 2 && std::abs(first.height() - second.height()) < 2;
}

double WindowReservation::launchValue(const QDateTime &start)
{
    // Milliseconds survive as a fraction: 978307200500 ms gives 0.5.
    return double(start.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
}

namespace WindowReservationFile {

QByteArray encode(const QList<WindowReservation> &records)
{
    QByteArray out = "[";
    for (const WindowReservation &record : records) {
        // More than the opening bracket means a record is already written, so the comma falls only
        // between records; an empty list gives "[]".
        if (out.size() > 1) {
            out += ',';
        }
        out += "{\"pid\":" + QByteArray::number(record.pid) + ",\"launch\":" + shortest(record.launch)
            + ",\"number\":" + QByteArray::number(record.number) + ",\"original\":";
        appendRect(out, record.original);
        out += ",\"adjusted\":";
        appendRect(out, record.adjusted);
        out += '}';
    }
    out += ']';
    return out;
}

std::variant<QList<WindowReservation>, QString> decode(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        return undecodable;
    }
    const QJsonArray array = document.array();
    QList<WindowReservation> records;
    records.reserve(array.size());
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        // The whole qint32 range passes here, so a pid of -5 is answered later as invalid, not as
        // undecodable; the same goes for window number 0.
        const auto pid = integral(object.value(u"pid"), std::numeric_limits<qint32>::min(),
                                  std::numeric_limits<qint32>::max());
        const auto number = integral(object.value(u"number"), 0, std::numeric_limits<quint32>::max());
        const QJsonValue launch = object.value(u"launch");
        const auto original = rectangle(object.value(u"original"));
        const auto adjusted = rectangle(object.value(u"adjusted"));
        if (!element.isObject() || !pid || !number || !launch.isDouble() || !original || !adjusted) {
            return undecodable;
        }
        records.append(
            WindowReservation { qint32(*pid), launch.toDouble(), quint32(*number), *original, *adjusted });
    }

    // Exactly 500 records still pass.
    if (records.size() > maximumRecords) {
        return invalid;
    }
    // Only pid, launch and window number count, so two records of one window clash even when their
    // rectangles differ.
    QSet<QString> identities;
    for (const WindowReservation &record : std::as_const(records)) {
        const QString identity = record.id();
        if (identities.contains(identity)) {
            return invalid;
        }
        identities.insert(identity);
    }
    for (const WindowReservation &record : std::as_const(records)) {
        if (record.pid <= 0 || record.number == 0 || !describesWindow(record.original)
            || !describesWindow(record.adjusted)) {
            return invalid;
        }
    }
    return records;
}

} // namespace WindowReservationFile
