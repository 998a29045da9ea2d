#pragma once

#include "platform/SoundServer.h"
#include "services/audio/AudioDeviceAccess.h"

#include <memory>

// The sound server's sinks (outputs) and sources other than monitors (inputs). A device's id is
// its server index + 1, so that 0 stays "none"; its uid is the server's name for it. Reads come
// from the connection's mirror without a round trip. While the devices are watched, a lost
// connection is tried again by itself.
class SystemAudioDevices : public AudioDeviceAccess
{
    Q_OBJECT

public:
    // Without a server, the process's shared connection for the devices, held only while they
    // are watched: the server then wakes the dock for no stream that starts or stops unseen.
    // Until the connection is ready, reads answer what it last had.
    explicit SystemAudioDevices(std::shared_ptr<SoundServer> server = {}, QObject *parent = nullptr);
    ~SystemAudioDevices() override;

    void setWatched(bool watched) override;

    QList<AudioEndpoint> endpoints(bool input) const override;
    quint32 defaultDevice(bool input) const override;
    void select(quint32 id, bool input, QObject *context, Done done) override;
    // Scales every channel by one factor to reach the volume as their mean, keeping the balance.
    void volume(float volume, const AudioEndpoint &device, QObject *context, Done done) override;
    void mute(bool muted, const AudioEndpoint &device, QObject *context, Done done) override;

    // Whether `a` goes before `b` in a device list: ignoring case, runs of digits by value.
    static bool namedBefore(const QString &a, const QString &b);

private:
    // The connection for a change, opened when it is not held.
    SoundServer &server();
    void hold();
    // The devices, and the default sink and source, to read now.
    const QList<SoundDevice> &devices() const;
    QString defaultName(bool input) const;
    static void answer(QObject *context, Done done, const QString &error);

    std::shared_ptr<SoundServer> m_server;
    // A server given at creation is kept for good.
    bool m_given = false;
    bool m_watched = false;
    QList<SoundDevice> m_lastDevices;
    QString m_lastSink;
    QString m_lastSource;
};
