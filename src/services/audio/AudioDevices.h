#pragma once

#include "services/audio/AudioEndpoint.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class AudioDeviceAccess;

// The machine's input and output devices and which of them are the defaults. Main thread only.
class AudioDevices : public QObject
{
    Q_OBJECT

public:
    // Reads no device; `access` must outlive the model.
    explicit AudioDevices(AudioDeviceAccess &access, QObject *parent = nullptr);

    // Sorted by name.
    const QList<AudioEndpoint> &inputs() const { return m_inputs; }
    const QList<AudioEndpoint> &outputs() const { return m_outputs; }
    // Default devices; 0 when unknown.
    quint32 inputID() const { return m_inputID; }
    quint32 outputID() const { return m_outputID; }
    // The message of the last failed user operation; empty after a success.
    const QString &error() const { return m_error; }

    // Re-reads both lists and both default devices through the access and publishes them.
    void refresh();
    // The listed default device of one direction, or none.
    std::optional<AudioEndpoint> current(bool input) const;

Q_SIGNALS:
    void changed();

private:
    AudioDeviceAccess &m_access;
    QList<AudioEndpoint> m_inputs;
    QList<AudioEndpoint> m_outputs;
    quint32 m_inputID = 0;
    quint32 m_outputID = 0;
    QString m_error;
};
