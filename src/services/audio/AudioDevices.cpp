#include "services/audio/AudioDevices.h"

#include "services/audio/AudioDeviceAccess.h"

AudioDevices::AudioDevices(AudioDeviceAccess &access, QObject *parent)
    : QObject(parent)
    , m_access(access)
{
}

void AudioDevices::refresh()
{
    m_inputs = m_access.endpoints(true);
    m_outputs = m_access.endpoints(false);
    m_inputID = m_access.defaultDevice(true);
    m_outputID = m_access.defaultDevice(false);
    Q_EMIT changed();
}

std::optional<AudioEndpoint> AudioDevices::current(bool input) const
{
    const QList<AudioEndpoint> &list = input ? m_inputs : m_outputs;
    const quint32 id = input ? m_inputID : m_outputID;
    for (const AudioEndpoint &endpoint : list) {
        if (endpoint.id == id) {
            return endpoint;
        }
    }
    return std::nullopt;
}
