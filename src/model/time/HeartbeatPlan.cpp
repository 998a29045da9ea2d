/*
 * Turns a run's number and the gates into an ordered list of duties, keeping no state between
 * calls. Some duties fall on every second, fourth or 600th run; clipboard capture and the minute's
 * work do not depend on the number.
 */
#include "model/time/HeartbeatPlan.h"

namespace HeartbeatPlan {

bool showsClipboard(const Gates &gates)
{
    return gates.kinds.contains(QStringLiteral("clipboard"));
}

bool capturesClipboard(const Gates &gates)
{
    return gates.clipboardEnabled && showsClipboard(gates);
}

QList<Duty> duties(int tick, const Gates &gates, bool minuteBegins)
{
    // Literal strings, which make no copy on every run as a conversion from Latin-1 would.
    const auto family = [&gates](const QString &name) { return gates.families.contains(name); };
    const auto kind = [&gates](const QString &name) { return gates.kinds.contains(name); };
    QList<Duty> list;
    // Multiples of 4 pass the test for 2 as well, so run 4 lists these duties ahead of those
    // below, run 2 lists only those below, and run 3 neither group.
    if (tick % 4 == 0) {
        if (family(QStringLiteral("temperature"))) {
            list.append(Duty::temperature);
        }
        if (family(QStringLiteral("processes"))) {
            list.append(Duty::processes);
        }
    }
    if (tick % 2 == 0) {
        if (kind(QStringLiteral("zoomMeeting")) || kind(QStringLiteral("calendarMeetingDetail"))) {
            list.append(Duty::zoom);
        }
        if (gates.connectionModes.contains(QStringLiteral("claudeActivity"))) {
            list.append(Duty::claudeActivity);
        }
        if (family(QStringLiteral("music"))) {
            list.append(Duty::media);
        }
        // Listed while the preview is enabled but no widget of its kind is shown.
        if (gates.videoPreviewEnabled && !kind(QStringLiteral("nowPlayingYouTubeVideo"))) {
            list.append(Duty::videoPreviewOff);
        }
        if (family(QStringLiteral("audio")) || family(QStringLiteral("toggles"))) {
            list.append(Duty::audioDevices);
        }
        if (gates.systemNeeded) {
            list.append(Duty::systemSample);
        }
    }
    if (capturesClipboard(gates)) {
        list.append(Duty::clipboardCapture);
    }
    if (minuteBegins) {
        list.append(Duty::minuteWork);
    }
    // Counted from 1, the first refresh falls on run 600, not at the start.
    if (tick % 600 == 0) {
        list.append(Duty::remoteRefresh);
    }
    return list;
}

} // namespace HeartbeatPlan
