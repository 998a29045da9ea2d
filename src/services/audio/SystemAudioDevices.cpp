#include "services/audio/SystemAudioDevices.h"

QList<AudioEndpoint> SystemAudioDevices::endpoints(bool) const
{
    return {};
}

quint32 SystemAudioDevices::defaultDevice(bool) const
{
    return 0;
}
