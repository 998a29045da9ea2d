#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// One playback stream of the sound server, as last read.
struct SoundStream
{
    quint32 index = 0;
    // The client that plays it; none for a stream the server made itself.
    std::optional<quint32> client;
    // The process that plays it: the stream's own "application.process.id", else its client's.
    std::optional<qint32> pid;
    // The stream's own "application.name", else its client's; empty when neither has one.
    QString applicationName;
    // Paused by its player: it plays nothing now.
    bool corked = false;
    // One level per channel, in the server's units (SoundServer::normalVolume is as recorded).
    QList<quint32> volume;
    // Silenced by its own switch, which leaves the levels as they are.
    bool muted = false;
    // The name under which the server remembers the stream's app for its next stream; empty
    // when it remembers nothing of it.
    QString memory = QString();

    bool operator==(const SoundStream &) const = default;
};

// One output (sink) or input (source) of the sound server, as last read.
struct SoundDevice
{
    quint32 index = 0;
    // A source; else a sink.
    bool source = false;
    // The server's persistent name for it.
    QString name;
    // Its name for people; may be empty.
    QString description;
    // One level per channel, in the server's units.
    QList<quint32> volume;
    bool muted = false;
    // A source that records what a sink plays.
    bool monitor = false;

    bool operator==(const SoundDevice &) const = default;
};

// The desktop's sound server: its playback streams and its devices, mirrored so that reading them
// costs no round trip, and the writes per-app volume and the device controls need. Main thread
// only.
class SoundServer : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        // Connecting, or reading what the server has.
        connecting,
        // Connected, and the mirror follows the server.
        ready,
        // No server answered, or the connection was lost; reconnect() tries again.
        failed
    };

    // What a connection mirrors: the server tells it of nothing else, so streams starting,
    // pausing and ending (ours too) wake no user of the devices alone.
    enum class Mirror
    {
        // The playback streams and their clients; streams() only.
        streams,
        // The sinks, the sources and the defaults; devices() only.
        devices
    };

    // How long the server has to answer a connection or a write. A server that saves its memory
    // of streams to disk can take seconds to answer while the disk is busy; quitting waits on a
    // shorter bound of its own.
    static constexpr std::chrono::milliseconds connectLimit { 5000 };
    static constexpr std::chrono::milliseconds writeLimit { 5000 };

    // The level at which a stream plays as its player made it.
    static constexpr quint32 normalVolume = 0x10000U;
    // The error number of a write that got no answer in time, or whose connection ended first.
    static const int timedOut;
    static const int connectionLost;
    // The error number of a write to a device or stream the server no longer has.
    static const int noEntity;

    // Error number 0 when the server made the change.
    using Done = std::function<void(int error)>;

    using QObject::QObject;

    virtual State state() const = 0;
    // Tells one connection from the next: it changes whenever a new connection gets ready, and is
    // 0 while none is.
    virtual quint64 connection() const = 0;
    // The server's random number for this run of it; 0 while not connected.
    virtual quint32 cookie() const = 0;
    // The playback streams, in the server's order.
    virtual const QList<SoundStream> &streams() const = 0;

    // Sets a stream's levels, one per channel. `done` runs on the main thread once the server
    // answers, or with timedOut after writeLimit without an answer; never when `context` is gone.
    virtual void setVolume(quint32 stream, const QList<quint32> &volume, QObject *context, Done done) = 0;
    // Switches a stream's own mute, answered as setVolume is.
    virtual void setMute(quint32 stream, bool muted, QObject *context, Done done) = 0;
    // The server may remember the level last set on a stream for the stream's app and give it to
    // the app's next stream, also in a later run of the app. Makes it remember `own`, the app's own
    // level, instead of one written since; call it once such a write is answered. `done` runs on
    // the main thread once that is settled, also where the server remembers nothing or could not
    // be told, and never when `context` is gone. The server saves the stream's level
    // again whenever the stream changes (paused, moved, muted...), so `own` is told again after
    // each such change until forgetOwnVolume() or the stream's end.
    virtual void rememberOwnVolume(quint32 stream, const QList<quint32> &own, QObject *context,
                                   std::function<void()> done) = 0;
    // Lets the server remember what the stream plays at from now on.
    virtual void forgetOwnVolume(quint32 stream) = 0;
    // Where the server still remembers `written`, a level this program set, under `memory` (a
    // stream's SoundStream::memory, also of a stream that is gone), makes it remember `own`
    // instead; a level anyone set since stays. `done` as for rememberOwnVolume.
    virtual void putBackOwnVolume(const QString &memory, const QList<quint32> &written, const QList<quint32> &own,
                                  QObject *context, std::function<void()> done) = 0;
    // The sinks, then the sources, each in the server's order.
    virtual const QList<SoundDevice> &devices() const = 0;
    // The names of the default sink and source; empty when unknown.
    virtual QString defaultSink() const = 0;
    virtual QString defaultSource() const = 0;
    // Device writes, answered as setVolume is: make a device the default of its direction, set
    // its levels (one per channel) or its mute.
    virtual void setDefaultDevice(bool source, const QString &name, QObject *context, Done done) = 0;
    virtual void setDeviceVolume(bool source, quint32 index, const QList<quint32> &volume, QObject *context,
                                 Done done) = 0;
    virtual void setDeviceMute(bool source, quint32 index, bool muted, QObject *context, Done done) = 0;

    // Reads every stream afresh, so the mirror holds at least what the server had when this was
    // called; `done` hears whether it could (not when the connection ended first), and never
    // when `context` is gone.
    virtual void sync(QObject *context, std::function<void(bool ok)> done) = 0;
    // Connects again after a failure; does nothing while connecting or connected.
    virtual void reconnect() = 0;
    // While kept (counted: each keepConnected(true) needs its false), a lost or refused
    // connection is tried again by itself after a wait that grows up to a few seconds, and the
    // state stays failed until an attempt is ready; kept while failed, it is tried at once.
    // Not kept, it stays failed until reconnect(), and nothing wakes for it.
    virtual void keepConnected(bool keep) = 0;

Q_SIGNALS:
    void stateChanged();
    // A stream came, went or changed.
    void streamsChanged();
    // A device or a default device came, went or changed.
    void devicesChanged();
};
