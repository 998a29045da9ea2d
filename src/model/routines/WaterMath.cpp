#include "model/routines/WaterMath.h"

#include "model/configuration/WidgetOption.h"

#include <cmath>
#include <limits>

namespace WaterMath {

QString dayKey(const QDateTime &at)
{
    const QDate today = at.toLocalTime().date();
    return QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day());
}

qint64 count(const DockWidget &widget, const QString &dayKey)
{
    if (widget.options.value(WidgetOption::day) != dayKey) {
        return 0;
    }
    const double glasses = std::trunc(widget.number(WidgetOption::glasses, 0));
    // 2^63 is the first double past the range: a count at or beyond it is held at the largest
    // one rather than converted out of range.
    constexpr double beyond = 9223372036854775808.0;
    if (glasses >= beyond) {
        return std::numeric_limits<qint64>::max();
    }
    if (glasses < -beyond) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(glasses);
}

DockWidget drank(const DockWidget &widget, const QString &dayKey)
{
    const qint64 glasses = count(widget, dayKey);
    DockWidget changed = widget;
    changed.options.insert(
        WidgetOption::glasses,
        QString::number(glasses < std::numeric_limits<qint64>::max() ? glasses + 1 : glasses));
    changed.options.insert(WidgetOption::day, dayKey);
    return changed;
}

} // namespace WaterMath
