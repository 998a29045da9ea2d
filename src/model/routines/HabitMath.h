#pragma once

#include "model/configuration/DockWidget.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QTimeZone>

// The daily habit: the days it was done, kept as day keys ("2026-03-07") in the widget's
// "history" option, and the current streak.
namespace HabitMath {

// The completed day keys: the pieces of "history", or, while that holds none, the one day of
// an older "day" option.
QSet<QString> completed(const DockWidget &widget);

// The day key of an instant in the time zone's calendar, "2026-03-07".
QString key(const QDateTime &date, const QTimeZone &zone);

// The days in a row up to today, or up to yesterday while today is still open; 0 … 730.
int streak(const DockWidget &widget, const QDateTime &at, const QTimeZone &zone);

// The widget with today marked, or unmarked when it already was: "history" holds the newest
// 730 keys in order, and "day" names today while today is done.
DockWidget toggled(const DockWidget &widget, const QDateTime &at, const QTimeZone &zone);

} // namespace HabitMath
