/*
 * Measures how far the wall clock jumped between two readings and moves the instants kept in
 * widget options by such a step. The configuration overload of shifted runs the widget one over
 * every profile and returns a result only if some widget changed.
 */
#include "model/time/ClockStep.h"

#include "model/common/LocaleFreeNumber.h"
#include "model/configuration/WidgetOption.h"
#include "model/time/TimeMath.h"

#include <cstdlib>

namespace ClockStep {

std::chrono::milliseconds between(const Reading &before, const Reading &after)
{
    // Wall time gone by minus time since boot: 65,000 ms against 5,000 ms leaves 60,000, and a
    // clock set back leaves a negative step. Differences below least count as none.
    const qint64 step = (after.wall - before.wall) - (after.sinceBoot - before.sinceBoot);
    return std::chrono::milliseconds(std::llabs(step) < least.count() ? 0 : step);
}

DockWidget shifted(const DockWidget &widget, std::chrono::milliseconds step)
{
    DockWidget moved = widget;
    for (const QLatin1StringView key : { WidgetOption::deadline, WidgetOption::started,
                                         WidgetOption::lastReminder, WidgetOption::lastWallpaperChange }) {
        const std::optional<double> instant = TimeMath::number(widget, key);
        if (!instant) {
            continue;
        }
        // The option holds seconds, the step milliseconds: 1,500 adds 1.5.
        const QString text = formatLocaleFreeNumber(*instant + double(step.count()) / 1000.0);
        // An instant moved out of the option's valid range is dropped, and the old value stays.
        if (DockConfiguration::optionPassesValidation(key, text)) {
            moved.options.insert(key, text);
        }
    }
    return moved;
}

std::optional<DockConfiguration> shifted(const DockConfiguration &configuration,
                                         std::chrono::milliseconds step)
{
    if (step.count() == 0) {
        return std::nullopt;
    }
    DockConfiguration moved = configuration;
    bool changed = false;
    for (DockProfile &profile : moved.profiles) {
        for (DockWidget &widget : profile.widgets) {
            DockWidget after = shifted(widget, step);
            if (after != widget) {
                widget = std::move(after);
                changed = true;
            }
        }
    }
    if (!changed) {
        return std::nullopt;
    }
    return moved;
}

} // namespace ClockStep
