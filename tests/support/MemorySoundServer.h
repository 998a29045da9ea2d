/*
 * Holds streams, devices and connection state in plain members that the test fills. Writes change
 * those members at once, but their callbacks are posted through the context object, so a caller
 * hears the result only after control returns to the event loop. Volume and mute writes to a
 * stream are logged and can be refused, while device writes are taken in any state and answered by
 * devicesChanged followed by the callback. While the state is not ready, streams, connection and
 * cookie read as empty or zero, yet the stored values are kept for when it is ready again.
 */
#pragma once

#include "platform/SoundServer.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>

// A sound server in memory: the test sets its streams and state; every write is recorded and
// answered from the event loop, taken or refused as the test said for its stream.
class MemorySoundServer : public SoundServer
{
    Q_OBJECT

public:
    struct Write
    {
        quint32 stream;
        QList<quint32> volume;
    };

    explicit MemorySoundServer(QObject *parent = nullptr)
        : SoundServer(parent)
    {
    }

    State state() const override { return m_state; }
    quint64 connection() const override { return m_state == State::ready ? m_connection : 0; }
    quint32 cookie() const override { return m_state == State::ready ? m_cookie : 0; }
    const QList<SoundStream> &streams() const override
    {
        // The method returns a reference, so the empty list must outlive the call.
        static const QList<SoundStream> none;
        return m_state == State::ready ? m_streams : none;
    }

    void setVolume(quint32 stream, const QList<quint32> &volume, QObject *context, Done done) override
    {
        // Logged before the outcome is known, so refused writes and writes without a connection
        // appear in writes() too.
        m_writes.append({ stream, volume });
        // A lost connection wins over a refusal. After refuse(5, 3), a write to stream 5 gets 3
        // while ready and connectionLost otherwise; a stream with no entry gets 0.
        const int error = m_state != State::ready ? connectionLost : m_refused.value(stream, 0);
        // A taken write shows in streams() before its callback runs, and streamsChanged is not
        // emitted for it. An index that matches no stream changes nothing and is still answered
        // with 0.
        if (error == 0) {
            for (SoundStream &existing : m_streams) {
                if (existing.index == stream) {
                    existing.volume = volume;
                }
            }
        }
        // Queued on the context: the callback never runs inside this call, and Qt drops it if the
        // context is destroyed first.
        QMetaObject::invokeMethod(
            context, [done = std::move(done), error] { done(error); }, Qt::QueuedConnection);
    }
    void setMute(quint32 stream, bool muted, QObject *context, Done done) override
    {
        m_mutes.append({ stream, muted });
        // Uses the same refusals as setVolume, so one refuse() call covers both kinds of write.
        const int error = m_state != State::ready ? connectionLost : m_refused.value(stream, 0);
        if (error == 0) {
            for (SoundStream &existing : m_streams) {
                if (existing.index == stream) {
                    existing.muted = muted;
                }
            }
        }
        QMetaObject::invokeMethod(
            context, [done = std::move(done), error] { done(error); }, Qt::QueuedConnection);
    }
    // Remembers nothing of an app's levels.
    void rememberOwnVolume(quint32, const QList<quint32> &, QObject *context, std::function<void()> done) override
    {
        QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
    }
    void forgetOwnVolume(quint32) override {}
    void putBackOwnVolume(const QString &, const QList<quint32> &, const QList<quint32> &, QObject *context,
                          std::function<void()> done) override
    {
        QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
    }
    void sync(QObject *context, std::function<void(bool)> done) override
    {
        // The result is fixed when sync is called; a state set before the callback runs does not
        // alter it.
        QMetaObject::invokeMethod(
            context, [done = std::move(done), ok = m_state == State::ready] { done(ok); }, Qt::QueuedConnection);
    }
    void reconnect() override { ++m_reconnects; }
    // A balance of calls: two with true and one with false leave 1. Each holder must release once
    // for it to return to 0.
    void keepConnected(bool keep) override { m_kept += keep ? 1 : -1; }
    const QList<SoundDevice> &devices() const override { return m_devices; }
    QString defaultSink() const override { return m_defaultSink; }
    QString defaultSource() const override { return m_defaultSource; }
    void setDefaultDevice(bool source, const QString &name, QObject *context, Done done) override
    {
        (source ? m_defaultSource : m_defaultSink) = name;
        // The new default can be read at once, while the signal and the callback follow from the
        // event loop. The name is not checked against the devices.
        answer(context, std::move(done));
    }
    void setDeviceVolume(bool source, quint32 index, const QList<quint32> &volume, QObject *context,
                         Done done) override
    {
        // Both the direction and the index must match, so output 3 and input 3 stay apart.
        for (SoundDevice &device : m_devices) {
            if (device.source == source && device.index == index) {
                device.volume = volume;
            }
        }
        answer(context, std::move(done));
    }
    void setDeviceMute(bool source, quint32 index, bool muted, QObject *context, Done done) override
    {
        for (SoundDevice &device : m_devices) {
            if (device.source == source && device.index == index) {
                device.muted = muted;
            }
        }
        answer(context, std::move(done));
    }

    // Test controls.
    void setState(State state, quint64 connection = 1)
    {
        // Both values are set before the signal, so slots read the new pair. Leaving out the
        // connection sets it to 1 again; pass another number to show a new connection.
        m_state = state;
        m_connection = connection;
        Q_EMIT stateChanged();
    }
    void setCookie(quint32 cookie) { m_cookie = cookie; }
    void setStreams(const QList<SoundStream> &streams)
    {
        m_streams = streams;
        Q_EMIT streamsChanged();
    }
    void setDevices(const QList<SoundDevice> &devices, const QString &defaultSink, const QString &defaultSource)
    {
        m_devices = devices;
        m_defaultSink = defaultSink;
        m_defaultSource = defaultSource;
        Q_EMIT devicesChanged();
    }
    // Writes to the stream are answered with `error` (0 takes them again).
    void refuse(quint32 stream, int error) { m_refused.insert(stream, error); }
    // The reference is mutable, so a test can clear the log between steps.
    QList<Write> &writes() { return m_writes; }
    // The mute switches written, each with its stream.
    QList<std::pair<quint32, bool>> &mutes() { return m_mutes; }
    // How many hold the connection kept.
    int kept() const { return m_kept; }
    int reconnects() const { return m_reconnects; }
    // Reads the stored streams in any state, unlike streams(), and gives an empty list for an
    // unknown stream.
    QList<quint32> volumeOf(quint32 stream) const
    {
        for (const SoundStream &existing : m_streams) {
            if (existing.index == stream) {
                return existing.volume;
            }
        }
        return {};
    }

private:
    // Completes a device write: the signal comes first, so its directly connected slots have run
    // before the callback. The server must still exist when the loop reaches this, since the
    // lambda emits through it.
    void answer(QObject *context, Done done)
    {
        QMetaObject::invokeMethod(
            context, [this, done = std::move(done)] {
                Q_EMIT devicesChanged();
                done(0);
            },
            Qt::QueuedConnection);
    }

    State m_state = State::ready;
    quint64 m_connection = 1;
    quint32 m_cookie = 7;
    QList<SoundStream> m_streams;
    QList<SoundDevice> m_devices;
    QString m_defaultSink;
    QString m_defaultSource;
    QHash<quint32, int> m_refused;
    QList<Write> m_writes;
    QList<std::pair<quint32, bool>> m_mutes;
    int m_reconnects = 0;
    int m_kept = 0;
};
