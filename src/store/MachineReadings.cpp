#include "store/MachineReadings.h"

void MachineReadings::poll(const QList<HeartbeatPlan::Duty> &duties)
{
    using HeartbeatPlan::Duty;
    const auto runs = [&duties](Duty duty) { return duties.contains(duty); };
    if (runs(Duty::temperature)) {
        refreshTemperatures();
    }
    if (runs(Duty::processes)) {
        refreshProcesses();
    }
    if (runs(Duty::zoom)) {
        refreshMeeting();
    }
    if (runs(Duty::media)) {
        refreshMedia();
    }
    if (runs(Duty::videoPreviewOff)) {
        stopVideoPreview();
    }
    if (runs(Duty::audioDevices)) {
        refreshAudioDevices();
    }
    if (runs(Duty::systemSample)) {
        sampleSystem();
    }
}
