/*
 * Works out what timers show and how they change, from a widget's options and an instant passed
 * in; the clock is not read here. A running timer holds a wall-clock instant in seconds (a
 * deadline or a start), a paused one the seconds remaining or elapsed. toggled() converts between
 * the two forms and reset() removes both, each returning a changed copy.
 */
#include "model/time/TimeMath.h"

#include "model/common/LocaleFreeNumber.h"
#include "model/configuration/WidgetOption.h"
#include "model/routines/PomodoroMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Both lengths are in seconds, from one second to one day.
constexpr double shortestLength = 1;
constexpr double longestLength = 86'400;
constexpr double longestDisplayed = 999'999'999;
constexpr double defaultMinutes = 25;

} // namespace

namespace TimeMath {

std::optional<double> number(const DockWidget &widget, const QString &key)
{
    const std::optional<double> value = parseLocaleFreeNumber(widget.options.value(key));
    // Infinity and NaN count as no value, so they do not reach the sums below.
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

double seconds(const QDateTime &instant)
{
    return static_cast<double>(instant.toMSecsSinceEpoch()) / 1000.0;
}

std::optional<double> passedDeadline(const DockWidget &widget, const QString &kind, const QDateTime &at)
{
    if (widget.kind != kind) {
        return std::nullopt;
    }
    const std::optional<double> deadline = number(widget, WidgetOption::deadline);
    // A deadline exactly at the instant has passed: 100 is returned at 100, but not at 99.9.
    if (!deadline || *deadline > seconds(at)) {
        return std::nullopt;
    }
    return deadline;
}

double clampedLength(double minutes)
{
    // A NaN would slip through std::clamp; the shared reader never yields one, but be sure.
    if (std::isnan(minutes)) {
        return shortestLength;
    }
    // 25 minutes give 1500 seconds, 0 gives 1, and 2000 are cut from 120,000 to 86,400.
    return std::clamp(minutes * 60.0, shortestLength, longestLength);
}

double fullLength(const DockWidget &widget)
{
    if (widget.kind == QLatin1String("pomodoro")) {
        const QString phase = widget.options.value(WidgetOption::phase, QStringLiteral("work"));
        return PomodoroMath::duration(widget, phase);
    }
    return clampedLength(widget.number(WidgetOption::minutes, defaultMinutes));
}

// A deadline wins over a stored remainder and yields 0 once passed. With neither, the whole length
// remains.
double remaining(const DockWidget &widget, const QDateTime &at)
{
    if (const std::optional<double> deadline = number(widget, WidgetOption::deadline)) {
        return std::max(0.0, *deadline - seconds(at));
    }
    return std::max(0.0, widget.number(WidgetOption::remaining, fullLength(widget)));
}

// The stored value sums up earlier runs: 30 stored, started at 100, gives 42 at 112. A start later
// than the instant adds nothing.
double elapsed(const DockWidget &widget, const QDateTime &at)
{
    const double base = widget.number(WidgetOption::elapsed, 0);
    if (const std::optional<double> started = number(widget, WidgetOption::started)) {
        return base + std::max(0.0, seconds(at) - *started);
    }
    return base;
}

QString display(double value)
{
    if (!std::isfinite(value)) {
        return QStringLiteral("—");
    }
    // Clamped before the cast, since converting a double out of the integer's range is undefined.
    // Fractions are dropped: 59.9 shows "00:59", 3661 shows "1:01:01".
    const auto whole = static_cast<qint64>(std::clamp(value, 0.0, longestDisplayed));
    if (whole >= 3600) {
        return QString::asprintf("%lld:%02lld:%02lld", whole / 3600, (whole / 60) % 60, whole % 60);
    }
    return QString::asprintf("%02lld:%02lld", whole / 60, whole % 60);
}

double progress(const QDateTime &date, CalendarUnit unit, const QTimeZone &zone)
{
    const QDateTime local = date.toTimeZone(zone);
    const QDate day = local.date();
    QDateTime start;
    QDateTime end;
    switch (unit) {
    case CalendarUnit::Hour: {
        // Hours are counted on the local clock, which matters where the offset is not whole.
        const QTime time = local.time();
        // At an offset of 5:30, 10:45 UTC is 16:15 local, so the hour began 15 minutes earlier, at
        // 10:30 UTC.
        start = date.addMSecs(
            -(static_cast<qint64>(time.minute()) * 60'000 + time.second() * 1000 + time.msec()));
        end = start.addSecs(3600);
        break;
    }
    case CalendarUnit::Day:
        // Both ends are asked of the zone because a day need not last 24 hours: where clocks go
        // forward an hour, 12 hours passed are 12/23 of it.
        start = day.startOfDay(zone);
        end = day.addDays(1).startOfDay(zone);
        break;
    case CalendarUnit::Month:
        start = QDate(day.year(), day.month(), 1).startOfDay(zone);
        end = QDate(day.year(), day.month(), 1).addMonths(1).startOfDay(zone);
        break;
    case CalendarUnit::Year:
        start = QDate(day.year(), 1, 1).startOfDay(zone);
        end = QDate(day.year() + 1, 1, 1).startOfDay(zone);
        break;
    }
    if (!start.isValid() || !end.isValid()) {
        return 0;
    }
    const qint64 duration = start.msecsTo(end);
    if (duration <= 0) {
        return 0;
    }
    return std::clamp(static_cast<double>(start.msecsTo(date)) / static_cast<double>(duration), 0.0, 1.0);
}

DockWidget toggled(const DockWidget &widget, const QDateTime &at)
{
    DockWidget changed = widget;
    if (widget.kind == QLatin1String("stopwatch")) {
        if (widget.options.value(WidgetOption::started).isEmpty()) {
            changed.options.insert(WidgetOption::started, formatLocaleFreeNumber(seconds(at)));
        } else {
            // Read from the untouched widget, whose start is still there, so that the current run
            // is added to the sum before the start is removed.
            changed.options.insert(WidgetOption::elapsed, formatLocaleFreeNumber(elapsed(widget, at)));
            changed.options.remove(WidgetOption::started);
        }
    } else if (widget.options.value(WidgetOption::deadline).isEmpty()) {
        double length = remaining(widget, at);
        if (length <= 0) {
            // A finished countdown runs its whole length again.
            length = fullLength(widget);
        }
        // A remainder of 90 started at 1000 gives the deadline 1090; paused at 1030 it stores 60.
        // The old remainder may stay meanwhile, as the deadline wins and the next pause overwrites
        // it.
        changed.options.insert(WidgetOption::deadline, formatLocaleFreeNumber(seconds(at) + length));
    } else {
        changed.options.insert(WidgetOption::remaining, formatLocaleFreeNumber(remaining(widget, at)));
        changed.options.remove(WidgetOption::deadline);
    }
    return changed;
}

// The minutes option stays, so a countdown shows its whole length again, a stopwatch 0, and a
// pomodoro without its phase falls back to "work".
DockWidget reset(const DockWidget &widget)
{
    DockWidget changed = widget;
    for (const QLatin1StringView key :
         { WidgetOption::started, WidgetOption::elapsed, WidgetOption::deadline, WidgetOption::remaining,
           WidgetOption::phase, WidgetOption::sessions }) {
        changed.options.remove(key);
    }
    return changed;
}

} // namespace TimeMath
