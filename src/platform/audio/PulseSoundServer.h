#pragma once

#include "platform/SoundServer.h"

#include <QHash>
#include <QMap>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

class Clock;
class ScheduledWork;
struct pa_context;
struct pa_glib_mainloop;
struct pa_cvolume;
struct pa_operation;

// The PulseAudio server (PipeWire's pulse server too), reached through libpulse on the GLib
// main loop that Qt runs on the main thread. It subscribes to the server's changes, so the
// mirror never polls and an idle connection wakes nobody. It lives in the sound server module.
class PulseSoundServer : public SoundServer
{
    Q_OBJECT

public:
    // Connects at once; `clock` bounds the waits for the server.
    PulseSoundServer(Clock &clock, Mirror mirror, QObject *parent = nullptr);
    ~PulseSoundServer() override;

    // A quiet attempt shows as failed until it is ready.
    State state() const override { return m_quiet ? State::failed : m_state; }
    quint64 connection() const override { return m_state == State::ready ? m_connection : 0; }
    quint32 cookie() const override { return m_state == State::ready ? m_cookie : 0; }
    const QList<SoundStream> &streams() const override { return m_streams; }
    void setVolume(quint32 stream, const QList<quint32> &volume, QObject *context, Done done) override;
    void setMute(quint32 stream, bool muted, QObject *context, Done done) override;
    void rememberOwnVolume(quint32 stream, const QList<quint32> &own, QObject *context,
                           std::function<void()> done) override;
    void forgetOwnVolume(quint32 stream) override;
    void putBackOwnVolume(const QString &memory, const QList<quint32> &written, const QList<quint32> &own,
                          QObject *context, std::function<void()> done) override;
    void sync(QObject *context, std::function<void(bool ok)> done) override;
    void reconnect() override;
    void keepConnected(bool keep) override;
    const QList<SoundDevice> &devices() const override { return m_devices; }
    QString defaultSink() const override { return m_state == State::ready ? m_defaultSink : QString(); }
    QString defaultSource() const override { return m_state == State::ready ? m_defaultSource : QString(); }
    void setDefaultDevice(bool source, const QString &name, QObject *context, Done done) override;
    void setDeviceVolume(bool source, quint32 index, const QList<quint32> &volume, QObject *context,
                         Done done) override;
    void setDeviceMute(bool source, quint32 index, bool muted, QObject *context, Done done) override;

private:
    struct StreamRecord
    {
        SoundStream stream;
        std::optional<qint32> ownPid;
        QString ownName;
    };
    struct ClientRecord
    {
        std::optional<qint32> pid;
        QString name;
    };
    struct Write;
    struct Sync;
    struct Memory;

    // The first wait before trying a lost connection again, and the longest.
    static constexpr std::chrono::milliseconds firstRetry { 250 };
    static constexpr std::chrono::milliseconds retryLimit { 4000 };

    void connectToServer();
    // Tries a connection again once the wait is over, while someone keeps it.
    void scheduleRetry();
    void retry();
    void disconnectFromServer();
    void fail();
    void contextStateChanged();
    void loaded();
    // One answer of a list read while connecting: an entry, which `store` keeps, or the list's end,
    // which counts as loaded.
    static void listed(void *self, int last, const std::function<void(PulseSoundServer &)> &store);
    void subscriptionEvent(unsigned event, quint32 index);
    static StreamRecord recordOf(const void *info);
    void storeStream(const void *info);
    void endSyncs();
    // The server's memory of apps (PulseSoundServerMemory.cpp).
    static QString memoryNameOf(const void *properties);
    // Reads the entry `name` and writes `own` to it; only where it holds `written`, when given.
    void remember(const QByteArray &name, const QList<quint32> &own,
                  const std::optional<QList<quint32>> &written, QObject *context, std::function<void()> done);
    void memoryRead(Memory *memory, const void *entry, int eol);
    // After a change of a stream whose app's own level is kept: the server saved its level again.
    void rememberAgain(quint32 stream);
    void finishMemory(Memory *memory);
    void endMemories();
    // The memory's writes are bounded as the others are.
    std::chrono::steady_clock::time_point earliestMemory() const;
    void expireMemories(std::chrono::steady_clock::time_point now);
    void storeClient(const void *info);
    void publishStreams();
    bool levelsOf(const QList<quint32> &volume, pa_cvolume &levels) const;
    void refuse(QObject *context, Done done);
    // Sends one change: `issue` starts the operation with the answer callback and its data;
    // `taken` runs once the server took it.
    void send(QObject *context, Done done, std::function<void()> taken,
              const std::function<pa_operation *(void (*)(pa_context *, int, void *), void *)> &issue);
    void finishWrite(Write *write, int error);
    // The device mirror (PulseSoundServerDevices.cpp): starts reading the devices and returns how
    // many answers are due.
    int loadDevices();
    void storeDefaults(const void *serverInfo);
    void storeDevice(const SoundDevice &device);
    // Handles a device or server event; false for other facilities.
    bool deviceEvent(unsigned facility, bool removed, quint32 index);
    void publishDevices();
    void clearDevices();
    SoundDevice *deviceAt(bool source, quint32 index);
    void armWriteTimer();
    // Lets go of an operation whose answer comes through its callback, if any.
    static void release(pa_operation *operation);
    void expireWrites();

    bool followsStreams() const { return m_mirror == Mirror::streams; }
    bool followsDevices() const { return m_mirror == Mirror::devices; }

    Clock &m_clock;
    Mirror m_mirror;
    pa_glib_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    State m_state = State::failed;
    quint64 m_connection = 0;
    quint64 m_lastConnection = 0;
    quint32 m_cookie = 0;
    // Answers still due before the mirror is complete.
    int m_loading = 0;
    QMap<quint32, StreamRecord> m_records;
    QHash<quint32, ClientRecord> m_clients;
    QList<SoundStream> m_streams;
    QMap<quint32, SoundDevice> m_sinks;
    QMap<quint32, SoundDevice> m_sources;
    QList<SoundDevice> m_devices;
    QString m_defaultSink;
    QString m_defaultSource;
    std::map<Write *, std::unique_ptr<Write>> m_writes;
    std::map<Sync *, std::unique_ptr<Sync>> m_syncs;
    // Shared, so that they are let go of where they are made.
    std::map<Memory *, std::shared_ptr<Memory>> m_memories;
    // The app's own level of each stream whose memory is kept at it.
    QHash<quint32, QList<quint32>> m_ownLevels;
    std::unique_ptr<ScheduledWork> m_connectLimit;
    // How many keep the connection, the next wait, and the attempt it is for.
    int m_kept = 0;
    std::chrono::milliseconds m_retryWait = firstRetry;
    std::unique_ptr<ScheduledWork> m_retry;
    // An attempt made by itself: the state shows failed until it is ready.
    bool m_quiet = false;
    std::unique_ptr<ScheduledWork> m_writeLimit;
};
