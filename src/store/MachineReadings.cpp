/*
 * Turns a heartbeat duty into one virtual call, so an implementation supplies the readings and
 * leaves the dispatch to poll().
 */
#include "store/MachineReadings.h"

void MachineReadings::poll(HeartbeatPlan::Duty duty)
{
    using HeartbeatPlan::Duty;
    switch (duty) {
    case Duty::temperature:
        refreshTemperatures();
        break;
    case Duty::processes:
        refreshProcesses();
        break;
    case Duty::zoom:
        refreshMeeting();
        break;
    case Duty::media:
        refreshMedia();
        break;
    case Duty::videoPreviewOff:
        stopVideoPreview();
        break;
    case Duty::audioDevices:
        refreshAudioDevices();
        break;
    case Duty::systemSample:
        sampleSystem();
        break;
    // Named instead of caught by a default, so the compiler can warn when a new duty is missing
    // here.
    case Duty::claudeActivity:
    case Duty::clipboardCapture:
    case Duty::minuteWork:
    case Duty::remoteRefresh:
        break;
    }
}
