/*
 * Derives short tile texts and counts from widget options and plain values. Numbers stored as
 * doubles go through one saturating conversion before use as integers, and missing options are
 * replaced by defaults here, so drawing code need not handle either case.
 */
#include "model/faces/TileCaptions.h"

#include "model/configuration/WidgetOption.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace TileCaptions {

qint64 whole(double value)
{
    // Casting NaN or an out-of-range double to an integer is undefined behaviour, so these tests
    // must come before the cast. An ordinary value such as -2.7 gives -2.
    if (!std::isfinite(value)) {
        return 0;
    }
    // 2^63 is the first double past the range; the lowest value is exactly representable.
    constexpr double past = 9223372036854775808.0;
    const double cut = std::trunc(value);
    if (cut >= past) {
        return std::numeric_limits<qint64>::max();
    }
    if (cut < -past) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(cut);
}

QList<TodoItem> openTodos(const QList<TodoItem> &todos)
{
    QList<TodoItem> open;
    for (const TodoItem &item : todos) {
        if (!item.completed) {
            open.append(item);
        }
    }
    return open;
}

QString todoHeadline(const QList<TodoItem> &todos)
{
    // Stops at the first open entry instead of building the list openTodos() returns.
    for (const TodoItem &item : todos) {
        if (!item.completed) {
            return item.text;
        }
    }
    return u"A little room to focus"_s;
}

qint64 waterGoal(const DockWidget &widget)
{
    // A goal of 8.9 counts as 8; zero and negative goals pass through unchanged.
    return whole(widget.number(WidgetOption::goal, 8));
}

QString waterLine(qint64 count, qint64 goal)
{
    return QString::asprintf("%lld / %lld", static_cast<long long>(count), static_cast<long long>(goal));
}

bool habitDone(const DockWidget &widget, const QDate &today)
{
    const QString day = widget.options.value(WidgetOption::day);
    if (day.isEmpty() || !today.isValid()) {
        return false;
    }
    // Both spellings are compared as text, so a mixed form such as "2026-3-07" does not match.
    return day == QString::asprintf("%d-%d-%d", today.year(), today.month(), today.day())
        || day == QString::asprintf("%04d-%02d-%02d", today.year(), today.month(), today.day());
}

QString habitName(const DockWidget &widget)
{
    const auto found = widget.options.constFind(WidgetOption::habit);
    // Only a missing key brings the default; a stored empty name stays empty.
    return found != widget.options.constEnd() ? found.value() : u"Daily habit"_s;
}

QString stepLine(qsizetype steps)
{
    if (steps <= 0) {
        return u"Add steps"_s;
    }
    // The cast makes the argument match %lld on platforms where qsizetype is narrower.
    return QString::asprintf(steps == 1 ? "%lld step" : "%lld steps", static_cast<long long>(steps));
}

QString searchPrompt(const QString &kind)
{
    return kind == "webSearch"_L1 ? u"Search the web…"_s : u"Search files…"_s;
}

} // namespace TileCaptions
