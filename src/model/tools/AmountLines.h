#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

// A formatted amount laid out in lines narrower than it: broken only between the groups of its
// digits, so that its sign and its currency stay with the digits beside them.
namespace AmountLines {

// The width of a text as drawn.
using Measure = std::function<double(QStringView text)>;

// Where the text may break, as the positions a new line would begin at: after each group
// separator, a character that stands between two digits and is none itself. The decimal
// separator is no break: the last such character of a run of digits when it is the only one or
// differs from those before it.
QList<qsizetype> breaks(QStringView text);

struct Lines
{
    QStringList lines;
    // Every line is within the width. When not, the last holds all that the others left.
    bool fits = false;
};

// The text in at most `maximumLines` lines, each as long as `width` allows, broken only where
// breaks() lets it; a piece wider than `width` between two breaks has a line of its own.
Lines wrap(const QString &text, double width, int maximumLines, const Measure &measure);

} // namespace AmountLines
