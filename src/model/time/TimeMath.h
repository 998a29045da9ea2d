#pragma once

#include "model/configuration/DockWidget.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// The calendar units a progress bar or ring can show the elapsed part of.
enum class CalendarUnit
{
    Hour,
    Day,
    Month,
    Year,
};

// The arithmetic every countdown, stopwatch and clock-like face shares. A timer keeps its
// whole state in its widget's options; these functions only read them, with the instant
// they are given, so drawing and ticking never disagree.
namespace TimeMath {

// Seconds left on a countdown at the instant, never negative: the running deadline decides,
// else the paused "remaining", else the full length.
double remaining(const DockWidget &widget, const QDateTime &at);

// Seconds a stopwatch has counted at the instant; a start in the future adds nothing.
double elapsed(const DockWidget &widget, const QDateTime &at);

// The clock text of a number of seconds: "04:59", "1:05:09", "—" for a value that is no
// number.
QString display(double seconds);

// The elapsed fraction (0 … 1) of the hour, day, month or year that contains the instant, in
// the given time zone's Gregorian calendar.
double progress(const QDateTime &date, CalendarUnit unit, const QTimeZone &zone);

// The length a countdown runs when it has no paused time: a pomodoro's current phase, for
// every other kind "minutes" × 60 clamped to one second … one day.
double fullLength(const DockWidget &widget);

// Minutes as seconds, clamped to one second … one day.
double clampedLength(double minutes);

// The option as a finite number, or nothing when it is absent or unreadable.
std::optional<double> number(const DockWidget &widget, const QString &key);

// Seconds since 1970 of an instant, with its milliseconds.
double seconds(const QDateTime &instant);

// The "deadline" of a widget of the given kind whose running phase is over at the instant;
// nothing for another kind, a paused phase or one still running.
std::optional<double> passedDeadline(const DockWidget &widget, const QString &kind, const QDateTime &at);

// The timer after a press of its start/stop button at the instant: a stopwatch starts or
// stops counting; a countdown starts (a finished one runs its whole length again) or pauses.
DockWidget toggled(const DockWidget &widget, const QDateTime &at);

// The timer as it was before it first ran.
DockWidget reset(const DockWidget &widget);

} // namespace TimeMath
