#pragma once

#include "model/configuration/DockWidget.h"

#include <QDateTime>
#include <QString>

// The glasses counted by a water widget; the count belongs to the day it was made on.
namespace WaterMath {

// The local day of an instant as the widget stores it: "2026-3-7".
QString dayKey(const QDateTime &at);

// Glasses counted on the given day; 0 on any other day.
qint64 count(const DockWidget &widget, const QString &dayKey);

// The widget with one more glass counted on the given day.
DockWidget drank(const DockWidget &widget, const QString &dayKey);

} // namespace WaterMath
