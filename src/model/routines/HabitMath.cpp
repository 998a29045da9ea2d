/*
 * Reads and edits the comma-separated day list in a widget's options. The list becomes a set, the
 * streak walks that set backwards from today, and toggling changes the set and writes it back
 * sorted to a copy of the widget. Days are compared as text throughout, so keys must match
 * character for character.
 */
#include "model/routines/HabitMath.h"

#include "model/configuration/WidgetOption.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr int longestHistory = 730;

QString dayKey(const QDate &day)
{
    // Fixed widths make text order equal date order, which the sort in toggled relies on:
    // unpadded, "2026-10-1" would sort before "2026-3-7".
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

} // namespace

namespace HabitMath {

QSet<QString> completed(const DockWidget &widget)
{
    const QStringList pieces
        = widget.options.value(WidgetOption::history).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!pieces.isEmpty()) {
        return QSet<QString>(pieces.cbegin(), pieces.cend());
    }

    // Older versions kept only today's day, possibly without zero padding ("2026-3-7").
    static const QRegularExpression integer(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    QList<qint64> parts;
    const QStringList dayPieces
        = widget.options.value(WidgetOption::day).split(QLatin1Char('-'), Qt::SkipEmptyParts);
    for (const QString &piece : dayPieces) {
        if (!integer.match(piece).hasMatch()) {
            continue;
        }
        bool ok = false;
        const qint64 value = piece.toLongLong(&ok);
        if (ok) {
            parts.append(value);
        }
    }
    if (parts.size() != 3) {
        return {};
    }
    // Padding turns "2026-3-7" into "2026-03-07", the form dayKey writes, so an old entry is found
    // by the same lookups.
    return { QString::asprintf("%04lld-%02lld-%02lld", parts.at(0), parts.at(1), parts.at(2)) };
}

QString key(const QDateTime &date, const QTimeZone &zone)
{
    return dayKey(date.toTimeZone(zone).date());
}

int streak(const DockWidget &widget, const QDateTime &at, const QTimeZone &zone)
{
    const QSet<QString> days = completed(widget);
    QDate day = at.toTimeZone(zone).date();
    // An unmarked today does not break the streak: with the two days before it done the result is
    // 2, and 3 once today is marked.
    if (!days.contains(dayKey(day))) {
        day = day.addDays(-1);
    }
    int count = 0;
    while (count < longestHistory && days.contains(dayKey(day))) {
        ++count;
        day = day.addDays(-1);
    }
    return count;
}

DockWidget toggled(const DockWidget &widget, const QDateTime &at, const QTimeZone &zone)
{
    const QString today = key(at, zone);
    QSet<QString> days = completed(widget);
    const bool done = !days.contains(today);
    if (done) {
        days.insert(today);
    } else {
        days.remove(today);
    }
    QStringList history(days.cbegin(), days.cend());
    // A set has no order, so sorting must come before the trimming, which drops the oldest keys
    // from the front.
    std::sort(history.begin(), history.end());
    if (history.size() > longestHistory) {
        history.erase(history.begin(), history.end() - longestHistory);
    }

    DockWidget changed = widget;
    changed.options.insert(WidgetOption::history, history.join(QLatin1Char(',')));
    if (done) {
        changed.options.insert(WidgetOption::day, today);
    } else {
        // The day must go too: with an empty history, completed would fall back to it and report
        // today as done again.
        changed.options.remove(WidgetOption::day);
    }
    return changed;
}

} // namespace HabitMath
