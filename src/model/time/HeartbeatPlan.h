#pragma once

#include <QList>
#include <QSet>
#include <QString>

// Which periodic work one run of the store's heartbeat does, from the run's number and what
// the active profile shows. Work that always runs (profile rules, timers, the running-apps
// hold) is not listed.
namespace HeartbeatPlan {

enum class Duty
{
    temperature,
    processes,
    zoom,
    claudeActivity,
    media,
    videoPreviewOff,
    audioDevices,
    systemSample,
    clipboardCapture,
    minuteWork,
    remoteRefresh,
};

struct Gates
{
    QSet<QString> families;
    QSet<QString> kinds;
    QSet<QString> connectionModes;
    bool systemNeeded = false;
    bool clipboardEnabled = false;
    bool videoPreviewEnabled = false;
};

// Whether a clipboard widget is shown, which capture waits for.
bool showsClipboard(const Gates &gates);
// Whether the clipboard is captured, on every run, while the gates hold as they are.
bool capturesClipboard(const Gates &gates);

// The duties of run `tick` (counted from 1), in the order they run. `minuteBegins`: the run is
// the first in a minute of the clock, which runs the minute's work.
QList<Duty> duties(int tick, const Gates &gates, bool minuteBegins);

} // namespace HeartbeatPlan
