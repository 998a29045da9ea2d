#pragma once

#include <QString>

struct DockWidget;

// How often a tile draws again on its own: on every whole second, on every whole minute, or
// only when what it shows changes.
class TickCadence
{
public:
    enum Value
    {
        second,
        minute,
        still,
    };

    // Converts both ways, so that a cadence reads, compares and switches like its case.
    constexpr TickCadence(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    // The cadence of a widget from its catalog family, its kind and whether its timer runs.
    static TickCadence widget(const QString &family, const QString &kind, bool running);

    // A stopwatch runs while its "started" option holds text, any other timer while its
    // "deadline" option does; the text is not read further.
    static bool timerIsRunning(const DockWidget &widget);

private:
    Value m_value;
};

// "second", "minute" or "still".
QString toString(TickCadence cadence);
