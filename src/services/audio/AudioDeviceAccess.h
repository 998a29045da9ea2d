#pragma once

#include "services/audio/AudioEndpoint.h"

#include <QList>

// How the audio devices model reads the machine's devices; tests give it their own.
class AudioDeviceAccess
{
public:
    virtual ~AudioDeviceAccess() = default;

    // The devices of one direction, sorted by name; never fails (an unreadable list is empty).
    virtual QList<AudioEndpoint> endpoints(bool input) const = 0;
    // The identifier of the default device of one direction; 0 when it cannot be read.
    virtual quint32 defaultDevice(bool input) const = 0;
};
