/*
 * Decides how often a widget's tile draws again. timerIsRunning() works out the flag that widget()
 * takes, and widget() reads that flag for the timer family alone.
 */
#include "ui/tiles/host/TickCadence.h"

#include "model/catalog/WidgetFamily.h"
#include "model/configuration/DockWidget.h"
#include "model/configuration/WidgetOption.h"

using namespace Qt::StringLiterals;

QString toString(TickCadence cadence)
{
    switch (cadence) {
    case TickCadence::second:
        return u"second"_s;
    case TickCadence::minute:
        return u"minute"_s;
    case TickCadence::still:
        return u"still"_s;
    }
    return {};
}

TickCadence TickCadence::widget(const QString &family, const QString &kind, bool running)
{
    if (family == WidgetFamily::clock) {
        // The kind "timeSeconds" and kinds that begin with "analog" need the second; any other
        // clock kind moves by the minute.
        if (kind == "timeSeconds"_L1 || kind.startsWith("analog"_L1)) {
            return TickCadence::second;
        }
        return TickCadence::minute;
    }
    if (family == WidgetFamily::timer) {
        return running ? TickCadence::second : TickCadence::still;
    }
    if (family == WidgetFamily::music) {
        return TickCadence::second;
    }
    if (family == WidgetFamily::calendar || family == WidgetFamily::reminders
        || family == WidgetFamily::progress || family == WidgetFamily::water || family == WidgetFamily::habit
        || family == WidgetFamily::todos) {
        return TickCadence::minute;
    }
    // A family not named above, an unknown one included, gets no beat.
    return TickCadence::still;
}

bool TickCadence::timerIsRunning(const DockWidget &widget)
{
    // Any kind but "stopwatch" looks at the deadline, also for widgets that are no timers;
    // widget() ignores the answer for those.
    const QLatin1StringView key
        = widget.kind == "stopwatch"_L1 ? WidgetOption::started : WidgetOption::deadline;
    return !widget.options.value(key).isEmpty();
}
