#pragma once

#include "model/configuration/DockWidget.h"
#include "model/time/TimeMath.h"

#include <QDateTime>
#include <QString>

// What the timer and progress tiles write, from a widget's options and the instant drawn.
namespace TimerFace {

// The caption over a timer's clock: "Focus 2/4" or "Break 4/4" for a pomodoro, the phase of a
// posture routine with each word capitalised ("Standing"), else the title or name in capitals.
QString caption(const DockWidget &widget, const QString &titleOrName);

// The clock: time left, or for a stopwatch the time counted with its tenths ("01:23.4").
QString clock(const DockWidget &widget, const QDateTime &at);

// The tenths digit of a number of seconds as the stopwatch shows it; 0 for a value outside
// what the clock can show.
int tenths(double seconds);

// The unit a progress kind shows: the year for a kind containing "Year", else the month for
// one containing "Month", else the day.
CalendarUnit progressUnit(const QString &kind);

// A fraction of 0 … 1 as a whole percent cut toward zero: "0%", "37%", "100%".
QString percent(double fraction);

} // namespace TimerFace
