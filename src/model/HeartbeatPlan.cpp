/*
 * Decides which periodic jobs are due on a tick, from the tick number and the gates alone. It
 * keeps no state, so equal input gives an equal list, in the order of the checks. Tick 0 passes
 * every interval test, as does any multiple of 600.
 */
#include "model/HeartbeatPlan.h"

namespace HeartbeatPlan {

bool capturesClipboard(const Gates &gates)
{
    return gates.clipboardEnabled && gates.kinds.contains(QStringLiteral("clipboard"));
}

QList<Duty> duties(int tick, const Gates &gates)
{
    const auto family = [&gates](const char *name) { return gates.families.contains(QLatin1String(name)); };
    const auto kind = [&gates](const char *name) { return gates.kinds.contains(QLatin1String(name)); };
    QList<Duty> list;
    if (tick % 4 == 0) {
        if (family("temperature")) {
            list.append(Duty::temperature);
        }
        if (family("processes")) {
            list.append(Duty::processes);
        }
    }
    // Tick 6 enters this block but not the one above; tick 8 enters both.
    if (tick % 2 == 0) {
        if (kind("zoomMeeting") || kind("calendarMeetingDetail")) {
            list.append(Duty::zoom);
        }
        if (gates.connectionModes.contains(QStringLiteral("claudeActivity"))) {
            list.append(Duty::claudeActivity);
        }
        if (family("music")) {
            list.append(Duty::media);
        }
        // Due only while the preview is enabled and the gates list no widget of that kind.
        if (!kind("nowPlayingYouTubeVideo") && gates.videoPreviewEnabled) {
            list.append(Duty::videoPreviewOff);
        }
        if (family("audio") || family("toggles")) {
            list.append(Duty::audioDevices);
        }
        if (gates.systemNeeded) {
            list.append(Duty::systemSample);
        }
    }
    // Has no interval: the gates alone decide, on every tick.
    if (capturesClipboard(gates)) {
        list.append(Duty::clipboardCapture);
    }
    if (tick % 60 == 0) {
        list.append(Duty::minuteWork);
    }
    if (tick % 600 == 0) {
        list.append(Duty::remoteRefresh);
    }
    return list;
}

} // namespace HeartbeatPlan
