#pragma once

#include "model/configuration/DockConfiguration.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

// One heartbeat's advance of every widget that keeps time: pomodoro and posture phases, the
// end of a countdown, and the interval reminders of the water, posture and exercise widgets.
// A pure step: it returns what changed and what to announce, and the store applies it as one
// edit.
struct RoutineStep
{
    struct Notice
    {
        QString title;
        QString body;
        bool operator==(const Notice &) const = default;
    };

    // The widgets whose options changed, each once, in profile order.
    QList<DockWidget> changed;
    QList<Notice> notices;
    // Countdowns announced as finished; starting or resetting one takes it out again.
    QSet<QUuid> finishedTimers;

    static RoutineStep advance(const DockConfiguration &configuration, const QDateTime &now,
                               QSet<QUuid> finishedTimers);

    // The configuration with every changed widget written into the first profile that holds it.
    DockConfiguration applied(DockConfiguration configuration) const;
};
