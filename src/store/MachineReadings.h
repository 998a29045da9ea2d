#pragma once

#include "model/time/HeartbeatPlan.h"

#include <QList>

// What the heartbeat asks, at each duty's cadence, of the services that poll the machine and
// the players. The store's own implementation calls its services; tests record the calls.
class MachineReadings
{
public:
    virtual ~MachineReadings() = default;

    // Asks for the readings among the duties of one heartbeat, in a fixed order.
    void poll(const QList<HeartbeatPlan::Duty> &duties);

    virtual void refreshTemperatures() = 0;
    virtual void refreshProcesses() = 0;
    virtual void refreshMeeting() = 0;
    virtual void refreshMedia() = 0;
    // The browser's video preview is switched off while no widget shows it.
    virtual void stopVideoPreview() = 0;
    virtual void refreshAudioDevices() = 0;
    virtual void sampleSystem() = 0;
};
