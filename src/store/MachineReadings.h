#pragma once

#include "model/time/HeartbeatPlan.h"

// What the heartbeat asks, at each duty's cadence, of the services that poll the machine and
// the players. The store's own implementation calls its services; tests record the calls.
class MachineReadings
{
public:
    virtual ~MachineReadings() = default;

    // Asks for the reading of one duty of a heartbeat; a duty that is not a reading of the
    // machine or the players asks for nothing.
    void poll(HeartbeatPlan::Duty duty);

    virtual void refreshTemperatures() = 0;
    virtual void refreshProcesses() = 0;
    virtual void refreshMeeting() = 0;
    virtual void refreshMedia() = 0;
    // The browser's video preview is switched off while no widget shows it.
    virtual void stopVideoPreview() = 0;
    virtual void refreshAudioDevices() = 0;
    virtual void sampleSystem() = 0;
};
