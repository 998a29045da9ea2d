#pragma once

#include "services/audio/AudioDeviceAccess.h"

// The machine's own audio devices. Stateless: every call reads afresh.
class SystemAudioDevices : public AudioDeviceAccess
{
public:
    // The sound server is not read yet, so there are no devices.
    QList<AudioEndpoint> endpoints(bool input) const override;
    // The sound server is not read yet, so no default device is known (0).
    quint32 defaultDevice(bool input) const override;
};
