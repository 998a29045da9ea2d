#include "ui/tiles/host/TickCadence.h"

#include "model/DockWidget.h"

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
    if (family == "clock"_L1) {
        if (kind == "timeSeconds"_L1 || kind.startsWith("analog"_L1)) {
            return TickCadence::second;
        }
        return TickCadence::minute;
    }
    if (family == "timer"_L1) {
        return running ? TickCadence::second : TickCadence::still;
    }
    if (family == "music"_L1) {
        return TickCadence::second;
    }
    if (family == "calendar"_L1 || family == "reminders"_L1 || family == "progress"_L1 || family == "water"_L1
        || family == "habit"_L1 || family == "todos"_L1) {
        return TickCadence::minute;
    }
    return TickCadence::still;
}

bool TickCadence::timerIsRunning(const DockWidget &widget)
{
    const QString key = widget.kind == "stopwatch"_L1 ? u"started"_s : u"deadline"_s;
    return !widget.options.value(key).isEmpty();
}
