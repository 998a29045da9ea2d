#pragma once

#include <QJsonValue>
#include <QString>

// One value deep inside a service's answer, reached by a dotted path ("results.0.metrics.0"):
// segments are object keys, or decimal positions in arrays; empty segments are dropped, so the
// empty path is the whole answer. Failures throw DomainError with the sentence the widget shows.
// Pure; any thread.
namespace JSONMetric {

// The value the path leads to. A missing key, an index out of range or unreadable, or a step
// into a text, number or null reads "Metric field '<path>' was not returned."; a null at the
// end reads "The service returned an unavailable value.".
QJsonValue node(const QJsonValue &value, const QString &path);

// As node(), without refusing a null at the end: the caller decides what a null means.
QJsonValue walk(const QJsonValue &value, const QString &path);

// The display text of the value the path leads to: a number in plain decimal, true and false as
// "1" and "0", a text unchanged, an array as its count; an object fails with "Choose a number,
// text, or list field.".
QString display(const QJsonValue &value, const QString &path);

// A JSON number in plain decimal: an integer as its digits, any other number with up to 16
// significant digits and no trailing zeros (2.50 gives "2.5"), exponent form only for very
// large or small magnitudes.
QString numberText(const QJsonValue &number);

} // namespace JSONMetric
