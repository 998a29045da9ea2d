#pragma once

#include "services/audio/AudioDeviceAccess.h"

#include <QMetaObject>
#include <algorithm>
#include <functional>

// Audio devices in memory: the test sets the lists and the defaults; a change is recorded and
// answered from the event loop, made unless the test set a failure sentence for it.
class MemoryAudioDevices : public AudioDeviceAccess
{
public:
    struct Write
    {
        QString operation;
        quint32 id = 0;
        float value = 0;
    };

    QList<AudioEndpoint> inputs;
    QList<AudioEndpoint> outputs;
    quint32 inputID = 0;
    quint32 outputID = 0;
    // The sentence the next changes fail with; empty makes them.
    QString failure;
    QList<Write> writes;

    QList<AudioEndpoint> endpoints(bool input) const override { return input ? inputs : outputs; }
    quint32 defaultDevice(bool input) const override { return input ? inputID : outputID; }

    void select(quint32 id, bool input, QObject *context, Done done) override
    {
        record({ u"select"_qs, id, 0 }, context, std::move(done), [=, this] { (input ? inputID : outputID) = id; });
    }
    void volume(float volume, const AudioEndpoint &device, QObject *context, Done done) override
    {
        record({ u"volume"_qs, device.id, volume }, context, std::move(done),
               [=, this] { find(device)->volume = std::clamp(volume, 0.0F, 1.0F); });
    }
    void mute(bool muted, const AudioEndpoint &device, QObject *context, Done done) override
    {
        record({ u"mute"_qs, device.id, muted ? 1.0F : 0.0F }, context, std::move(done),
               [=, this] { find(device)->muted = muted; });
    }

    AudioEndpoint *find(const AudioEndpoint &device)
    {
        for (AudioEndpoint &listed : device.input ? inputs : outputs) {
            if (listed.id == device.id) {
                return &listed;
            }
        }
        return nullptr;
    }

private:
    void record(const Write &write, QObject *context, Done done, std::function<void()> make)
    {
        writes.append(write);
        const QString error = failure;
        QMetaObject::invokeMethod(
            context,
            [error, done = std::move(done), make = std::move(make)] {
                if (error.isEmpty()) {
                    make();
                }
                done(error);
            },
            Qt::QueuedConnection);
    }
};
