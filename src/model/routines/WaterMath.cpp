#include "model/routines/WaterMath.h"

#include "model/configuration/WidgetOption.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace WaterMath {

QString dayKey(const QDateTime &at)
{
    const QDate today = at.toLocalTime().date();
    return QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day());
}

int count(const DockWidget &widget, const QString &dayKey)
{
    if (widget.options.value(WidgetOption::day) != dayKey) {
        return 0;
    }
    const double glasses = widget.number(WidgetOption::glasses, 0);
    return static_cast<int>(
        std::trunc(std::clamp(glasses, static_cast<double>(std::numeric_limits<int>::min()),
                              static_cast<double>(std::numeric_limits<int>::max()))));
}

DockWidget drank(const DockWidget &widget, const QString &dayKey)
{
    const int glasses = count(widget, dayKey);
    DockWidget changed = widget;
    changed.options.insert(
        WidgetOption::glasses,
        QString::number(glasses < std::numeric_limits<int>::max() ? glasses + 1 : glasses));
    changed.options.insert(WidgetOption::day, dayKey);
    return changed;
}

} // namespace WaterMath
