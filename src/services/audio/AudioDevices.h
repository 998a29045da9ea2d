#pragma once

#include "services/audio/AudioEndpoint.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class AudioDeviceAccess;

// The machine's input and output devices, which of them are the defaults, and the volumes of
// devices muted by setting their volume to 0. Never throws: a failed change is published as
// `error`. Main thread only.
class AudioDevices : public QObject
{
    Q_OBJECT

public:
    // Reads no device; `access` must outlive the model. A change the access reports refreshes it.
    explicit AudioDevices(AudioDeviceAccess &access, QObject *parent = nullptr);

    // Sorted by name.
    const QList<AudioEndpoint> &inputs() const { return m_inputs; }
    const QList<AudioEndpoint> &outputs() const { return m_outputs; }
    // Default devices; 0 when unknown.
    quint32 inputID() const { return m_inputID; }
    quint32 outputID() const { return m_outputID; }
    // The message of the last failed user operation; empty after a success.
    const QString &error() const { return m_error; }

    // A view that shows the devices watches them while it is shown; while none does, the access
    // may stop following them. Counted: each watch() needs its unwatch().
    void watch();
    void unwatch();

    // Re-reads both lists and both default devices through the access and publishes them;
    // forgets the remembered volumes of devices that are audible again.
    void refresh();
    // The listed default device of one direction, or none.
    std::optional<AudioEndpoint> current(bool input) const;
    // Whether the model muted the device through its volume and remembers the old one.
    bool remembersVolume(const AudioEndpoint &device) const;

    // Changes answer later; each then publishes its outcome in `error` and refreshes. Without a
    // listed default device, setVolume and toggleMute do nothing.
    void select(quint32 id, bool input);
    void setVolume(float volume, bool input);
    void toggleMute(bool input);

    static const QString noSoftwareMuteSentence;

Q_SIGNALS:
    void changed();

private:
    // The key of a device's remembered volume: its uid, else its id.
    static QString memoryKey(const AudioEndpoint &device);
    void finish(const QString &error);

    AudioDeviceAccess &m_access;
    QList<AudioEndpoint> m_inputs;
    QList<AudioEndpoint> m_outputs;
    quint32 m_inputID = 0;
    quint32 m_outputID = 0;
    QString m_error;
    QHash<QString, float> m_mutedVolumes;
    int m_watchers = 0;
};
