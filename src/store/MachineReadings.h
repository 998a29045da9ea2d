#pragma once

// What the heartbeat asks, at each duty's cadence, of the services that poll the machine and
// the players. The store's own implementation calls its services; tests record the calls.
class MachineReadings
{
public:
    virtual ~MachineReadings() = default;

    virtual void refreshTemperatures() = 0;
    virtual void refreshProcesses() = 0;
    virtual void refreshMeeting() = 0;
    virtual void refreshMedia() = 0;
    // The browser's video preview is switched off while no widget shows it.
    virtual void stopVideoPreview() = 0;
    virtual void refreshAudioDevices() = 0;
    virtual void sampleSystem() = 0;
};
