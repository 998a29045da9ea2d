/*
 * Mirrors the devices and defaults that the access reports and sends the user's changes back
 * through it. A requested change ends in finish(), which stores the error and calls refresh(); a
 * change the access reports by itself enters at refresh() directly. Either way changed() goes out
 * once the lists, the defaults and the remembered volumes have been updated. Those remembered
 * volumes let toggleMute() silence a device that has no writable mute.
 */
#include "services/audio/AudioDevices.h"

#include "services/audio/AudioDeviceAccess.h"

const QString AudioDevices::noSoftwareMuteSentence = QStringLiteral("This device does not offer software mute.");

AudioDevices::AudioDevices(AudioDeviceAccess &access, QObject *parent)
    : QObject(parent)
    , m_access(access)
{
    connect(&m_access, &AudioDeviceAccess::changed, this, &AudioDevices::refresh);
}

void AudioDevices::watch()
{
    if (m_watchers++ == 0) {
        m_access.setWatched(true);
    }
}

void AudioDevices::unwatch()
{
    // The first test keeps a surplus unwatch() from taking the count below 0, after which the next
    // watch() would miss the step from 0 that turns watching on.
    if (m_watchers > 0 && --m_watchers == 0) {
        m_access.setWatched(false);
    }
}

void AudioDevices::refresh()
{
    m_inputs = m_access.endpoints(true);
    m_outputs = m_access.endpoints(false);
    m_inputID = m_access.defaultDevice(true);
    m_outputID = m_access.defaultDevice(false);
    // A level above 0 means the device was turned up, here or elsewhere. Its remembered volume is
    // then stale and would make the next volume-based toggle restore an old level instead of
    // muting.
    for (const QList<AudioEndpoint> *list : { &m_inputs, &m_outputs }) {
        for (const AudioEndpoint &device : *list) {
            if (device.volume && *device.volume > 0) {
                m_mutedVolumes.remove(memoryKey(device));
            }
        }
    }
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

QString AudioDevices::memoryKey(const AudioEndpoint &device)
{
    // The '#' keeps an id apart from a uid made of the same digits: id 57 gives "#57", not "57".
    return device.uid.isEmpty() ? u'#' + QString::number(device.id) : device.uid;
}

bool AudioDevices::remembersVolume(const AudioEndpoint &device) const
{
    return m_mutedVolumes.contains(memoryKey(device));
}

void AudioDevices::finish(const QString &error)
{
    // Set before refresh(), so that listeners of its changed() see the outcome together with the
    // new device state.
    m_error = error;
    refresh();
}

void AudioDevices::select(quint32 id, bool input)
{
    m_access.select(id, input, this, [this](const QString &error) { finish(error); });
}

void AudioDevices::setVolume(float volume, bool input)
{
    const std::optional<AudioEndpoint> device = current(input);
    if (!device) {
        return;
    }
    // The key is captured now because another device may be the default by the time the answer
    // comes.
    m_access.volume(volume, *device, this, [this, key = memoryKey(*device)](const QString &error) {
        if (error.isEmpty()) {
            m_mutedVolumes.remove(key);
        }
        finish(error);
    });
}

void AudioDevices::toggleMute(bool input)
{
    const std::optional<AudioEndpoint> device = current(input);
    if (!device) {
        return;
    }
    const QString key = memoryKey(*device);
    if (device->muteWritable) {
        const bool muted = device->muted.value_or(false) || m_mutedVolumes.contains(key);
        m_access.mute(!muted, *device, this, [this](const QString &error) { finish(error); });
        return;
    }
    if (!device->volumeWritable || !device->volume) {
        finish(noSoftwareMuteSentence);
        return;
    }
    // With volume 0.6 and nothing remembered, a toggle passes this branch, writes 0 and stores
    // 0.6; the next one finds 0.6 here, writes it back and forgets it. The callbacks touch the
    // memory only after a successful write.
    if (const auto remembered = m_mutedVolumes.constFind(key); remembered != m_mutedVolumes.constEnd()) {
        m_access.volume(*remembered, *device, this, [this, key](const QString &error) {
            if (error.isEmpty()) {
                m_mutedVolumes.remove(key);
            }
            finish(error);
        });
        return;
    }
    // A device already silent remembers that: unmuting gives it back the level it had, 0 too.
    const float before = *device->volume;
    m_access.volume(0.0F, *device, this, [this, key, before](const QString &error) {
        if (error.isEmpty()) {
            m_mutedVolumes.insert(key, before);
        }
        finish(error);
    });
}
