/*
 * Keeps a local mirror of the sound server's streams or devices and sends changes back, all
 * through callbacks on the GLib main loop. Once connected, contextStateChanged subscribes and asks
 * for the first lists; loaded counts the answers and publishes the mirror when the last one is in.
 * After that, subscription events re-read single entries, and publishStreams rebuilds the public
 * list from the stream and client records. Changes go through send and end in finishWrite, whether
 * answered, timed out or cut off. A lost connection passes through fail, which empties the mirror
 * and, while someone keeps the connection, arms the next attempt.
 */
#include "platform/audio/PulseSoundServer.h"

#include "platform/Clock.h"
#include "platform/PlatformLog.h"

#include <QPointer>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/glib-mainloop.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

namespace {

// A missing, non-numeric, zero or negative id gives nothing: "4242" becomes 4242, while "0" and
// "abc" become nullopt, so publishStreams can fall back on the client's id.
std::optional<qint32> processId(const pa_proplist *properties)
{
    const char *text = properties ? pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    const qint32 pid = QByteArray(text).toInt(&ok);
    return ok && pid > 0 ? std::optional(pid) : std::nullopt;
}

// An empty result means no name was given, which publishStreams takes as the sign to use the
// client's name.
QString applicationName(const pa_proplist *properties)
{
    const char *text = properties ? pa_proplist_gets(properties, PA_PROP_APPLICATION_NAME) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

// One change sent and not yet answered. m_writes owns it under its own address, and the same
// address is the callback's data, so finishWrite can tell whether it is still pending.
struct PulseSoundServer::Write
{
    PulseSoundServer *server;
    // Brings the mirror up to what the server took, before the server's own word follows.
    std::function<void()> taken;
    pa_operation *operation = nullptr;
    QPointer<QObject> context;
    Done done;
    std::chrono::steady_clock::time_point deadline;
};

// One full reading of the streams under way. Entries gather in `records` apart from the mirror, so
// a reading that breaks off leaves m_records as it was. Owned by m_syncs under its own address, as
// a Write is by m_writes.
struct PulseSoundServer::Sync
{
    PulseSoundServer *server;
    pa_operation *operation = nullptr;
    QMap<quint32, StreamRecord> records;
    QPointer<QObject> context;
    std::function<void(bool)> done;
};

PulseSoundServer::PulseSoundServer(Clock &clock, Mirror mirror, QObject *parent)
    : SoundServer(parent)
    , m_clock(clock)
    , m_mirror(mirror)
    , m_loop(pa_glib_mainloop_new(nullptr))
{
    connectToServer();
}

// The context runs on the loop's API, so it has to go before the loop. Whoever still waits on a
// write or a sync is called from here, with connectionLost or false.
PulseSoundServer::~PulseSoundServer()
{
    disconnectFromServer();
    if (m_loop) {
        pa_glib_mainloop_free(m_loop);
    }
}

void PulseSoundServer::connectToServer()
{
    m_state = State::connecting;
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Halvorn");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "halvorn");
    m_context = m_loop ? pa_context_new_with_proplist(pa_glib_mainloop_get_api(m_loop), "Halvorn", properties)
                       : nullptr;
    // The context made its own copy of the properties, so the list is freed whether or not a
    // context came of it.
    pa_proplist_free(properties);
    if (!m_context) {
        qCWarning(lcPlatform) << "The sound server's client could not be made";
        m_state = State::failed;
        m_quiet = false;
        return;
    }
    pa_context_set_state_callback(
        m_context, [](pa_context *, void *self) { static_cast<PulseSoundServer *>(self)->contextStateChanged(); },
        this);
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context *, pa_subscription_event_type_t event, uint32_t index, void *self) {
            static_cast<PulseSoundServer *>(self)->subscriptionEvent(event, index);
        },
        this);
    // PA_CONTEXT_NOAUTOSPAWN makes a missing server a failure instead of having libpulse start
    // one.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        if (!m_quiet) {
            qCInfo(lcPlatform) << "No sound server:" << pa_strerror(pa_context_errno(m_context));
        }
        m_state = State::failed;
        m_quiet = false;
        scheduleRetry();
        return;
    }
    // A server that takes the connection but never answers counts as none.
    m_connectLimit = m_clock.schedule(connectLimit, [this] {
        if (m_state == State::connecting) {
            qCInfo(lcPlatform) << "The sound server did not answer";
            fail();
        }
    });
}

// Counts those who want the connection kept. The first one to come while it is down starts an
// attempt at once, with the wait back at its shortest. When the last one leaves, only a pending
// retry is dropped; a connection that stands is left as it is.
void PulseSoundServer::keepConnected(bool keep)
{
    if (keep) {
        if (m_kept++ == 0 && m_state == State::failed) {
            m_retryWait = firstRetry;
            retry();
        }
        return;
    }
    if (m_kept > 0 && --m_kept == 0) {
        // Nobody looks: nothing wakes for the server until someone does.
        m_retry.reset();
    }
}

// Does nothing while nobody keeps the connection or while a wait is already running. The wait
// doubles up to the limit: 250, 500, 1000, 2000, 4000 and then 4000 ms again, until loaded or a
// new first keeper sets it back.
void PulseSoundServer::scheduleRetry()
{
    if (m_kept == 0 || m_retry) {
        return;
    }
    m_retry = m_clock.schedule(m_retryWait, [this] {
        // Cleared before the attempt, because an attempt that fails at once calls scheduleRetry,
        // which returns early while m_retry is set.
        m_retry.reset();
        retry();
    });
    m_retryWait = std::min(m_retryWait * 2, retryLimit);
}

// The state is looked at again because reconnect may have started an attempt during the wait. The
// attempt is quiet: state() goes on showing failed and no stateChanged is sent until it succeeds.
void PulseSoundServer::retry()
{
    if (m_state != State::failed || m_kept == 0) {
        return;
    }
    disconnectFromServer();
    m_quiet = true;
    connectToServer();
}

// Takes the connection down and ends whatever waits on it; without a context only the connect
// limit is dropped. It does not touch m_state, which is left to the callers.
void PulseSoundServer::disconnectFromServer()
{
    m_connectLimit.reset();
    if (!m_context) {
        return;
    }
    // The callbacks come off first: pa_context_disconnect changes the state, and
    // contextStateChanged would take that for a lost connection and call fail.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    for (const auto &[key, write] : m_writes) {
        pa_operation_cancel(write->operation);
    }
    for (const auto &[key, sync] : m_syncs) {
        pa_operation_cancel(sync->operation);
    }
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    endSyncs();
    endMemories();
    // Whoever waits on a write hears that it will not be answered.
    while (!m_writes.empty()) {
        // finishWrite takes the entry out of the map before it calls anyone, so each turn removes
        // the write it started with.
        finishWrite(m_writes.begin()->first, connectionLost);
    }
}

// The attempt the user can see: m_quiet is false here, so state() shows connecting. A retry still
// waiting is left armed and does nothing when it fires, unless the state is failed again by then.
void PulseSoundServer::reconnect()
{
    if (m_state != State::failed) {
        return;
    }
    disconnectFromServer();
    connectToServer();
    Q_EMIT stateChanged();
}

// Ends the connection as far as users can see. What was shown is noted before it is cleared, so
// signals go out only for what changed: a quiet attempt that fails already showed failed and sends
// no stateChanged.
void PulseSoundServer::fail()
{
    const bool hadStreams = !m_streams.isEmpty();
    const bool hadDevices = !m_devices.isEmpty();
    const bool shownFailed = state() == State::failed;
    m_state = State::failed;
    m_quiet = false;
    m_connectLimit.reset();
    m_records.clear();
    m_clients.clear();
    m_streams.clear();
    clearDevices();
    m_cookie = 0;
    // The context is released from the event loop, not from inside its own callback.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // By the time this runs, retry or reconnect may have replaced the context. The state
            // is then no longer failed, and the new connection must not be taken down.
            if (m_state == State::failed) {
                disconnectFromServer();
            }
        },
        Qt::QueuedConnection);
    scheduleRetry();
    if (!shownFailed) {
        Q_EMIT stateChanged();
    }
    if (hadStreams) {
        Q_EMIT streamsChanged();
    }
    if (hadDevices) {
        Q_EMIT devicesChanged();
    }
}

void PulseSoundServer::contextStateChanged()
{
    switch (pa_context_get_state(m_context)) {
    case PA_CONTEXT_READY: {
        // The number of answers due is settled before the requests go out. For the stream mirror
        // it is 3: the server's info, the client list and the stream list.
        unsigned mask = 0;
        // The server's own answer, with its cookie, always comes.
        m_loading = 1;
        if (followsStreams()) {
            mask |= PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_CLIENT;
            m_loading += 2;
        }
        if (followsDevices()) {
            mask |= PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER;
            m_loading += loadDevices();
        }
        // Subscribed ahead of the lists, so a change made while they are being read still brings
        // an event.
        release(pa_context_subscribe(m_context, pa_subscription_mask_t(mask), nullptr, nullptr));
        release(pa_context_get_server_info(
            m_context,
            [](pa_context *, const pa_server_info *info, void *self) {
                auto *server = static_cast<PulseSoundServer *>(self);
                // Without info the cookie is 0, but the answer still counts; otherwise the mirror
                // would wait for it until the connect limit.
                server->m_cookie = info ? info->cookie : 0;
                server->storeDefaults(info);
                server->loaded();
            },
            this));
        if (!followsStreams()) {
            break;
        }
        release(pa_context_get_client_info_list(
            m_context,
            [](pa_context *, const pa_client_info *info, int last, void *self) {
                listed(self, last, [info](PulseSoundServer &server) { server.storeClient(info); });
            },
            this));
        release(pa_context_get_sink_input_info_list(
            m_context,
            [](pa_context *, const pa_sink_input_info *info, int last, void *self) {
                listed(self, last, [info](PulseSoundServer &server) { server.storeStream(info); });
            },
            this));
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        if (!m_quiet) {
            qCInfo(lcPlatform) << "The sound server connection ended:" << pa_strerror(pa_context_errno(m_context));
        }
        fail();
        break;
    default:
        break;
    }
}

// Called once for each answer due. With three due the count goes 3, 2, 1, 0, and only the last
// call goes on. Outside connecting the count is not touched, so a late answer cannot make a failed
// connection ready.
void PulseSoundServer::loaded()
{
    if (m_state != State::connecting || --m_loading > 0) {
        return;
    }
    m_connectLimit.reset();
    // Set before publishing, because publishStreams does nothing in another state.
    m_state = State::ready;
    m_quiet = false;
    m_retry.reset();
    m_retryWait = firstRetry;
    // Each completed connection gets a number of its own, so a caller can tell by connection()
    // that the server was reached anew.
    m_connection = ++m_lastConnection;
    publishStreams();
    publishDevices();
    Q_EMIT stateChanged();
    Q_EMIT streamsChanged();
    Q_EMIT devicesChanged();
}

void PulseSoundServer::listed(void *self, int last, const std::function<void(PulseSoundServer &)> &store)
{
    auto *server = static_cast<PulseSoundServer *>(self);
    // Also true for a negative value, a list that failed: it counts as loaded, with whatever
    // entries came before.
    if (last) {
        server->loaded();
    } else {
        store(*server);
    }
}

// Events carry only an index, so a new or changed entry is read again from the server, and a
// removed one is dropped without asking. Device events are offered to deviceEvent first.
void PulseSoundServer::subscriptionEvent(unsigned event, quint32 index)
{
    const unsigned facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const bool removed = (event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
    if (deviceEvent(facility, removed, index)) {
        return;
    }
    pa_operation *operation = nullptr;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
        if (removed) {
            m_ownLevels.remove(index);
            // A stream that was never recorded changes nothing that is shown, so no signal is sent
            // for it.
            if (m_records.remove(index) > 0) {
                publishStreams();
                Q_EMIT streamsChanged();
            }
            return;
        }
        operation = pa_context_get_sink_input_info(
            m_context, index,
            [](pa_context *, const pa_sink_input_info *info, int last, void *self) {
                // A single entry arrives as one call with info and a second one that only marks
                // the end. If the stream has gone meanwhile, only a failure with a negative `last`
                // comes, and there is no info to read.
                if (!last) {
                    auto *server = static_cast<PulseSoundServer *>(self);
                    server->storeStream(info);
                    server->publishStreams();
                    Q_EMIT server->streamsChanged();
                    server->rememberAgain(info->index);
                }
            },
            this);
    } else if (facility == PA_SUBSCRIPTION_EVENT_CLIENT) {
        if (removed) {
            m_clients.remove(index);
            return;
        }
        operation = pa_context_get_client_info(
            m_context, index,
            [](pa_context *, const pa_client_info *info, int last, void *self) {
                if (!last) {
                    auto *server = static_cast<PulseSoundServer *>(self);
                    server->storeClient(info);
                    // A client may become known after its stream, so the streams are rebuilt to
                    // pick up its process id and name.
                    server->publishStreams();
                    Q_EMIT server->streamsChanged();
                }
            },
            this);
    }
    if (operation) {
        // Gives up only this reference; libpulse keeps the operation until its answer has come.
        pa_operation_unref(operation);
    }
}

void PulseSoundServer::storeStream(const void *data)
{
    StreamRecord record = recordOf(data);
    m_records.insert(record.stream.index, record);
}

// Turns libpulse's entry into a record without touching the mirror, so storeStream and sync can
// share it. The stream's own process id and name are kept apart from the published ones, which
// publishStreams works out anew each time.
PulseSoundServer::StreamRecord PulseSoundServer::recordOf(const void *data)
{
    const auto *info = static_cast<const pa_sink_input_info *>(data);
    StreamRecord record;
    record.stream.index = info->index;
    if (info->client != PA_INVALID_INDEX) {
        record.stream.client = info->client;
    }
    record.stream.corked = info->corked != 0;
    record.stream.muted = info->mute != 0;
    for (quint8 channel = 0; channel < info->volume.channels; ++channel) {
        record.stream.volume.append(info->volume.values[channel]);
    }
    record.ownPid = processId(info->proplist);
    record.ownName = applicationName(info->proplist);
    record.stream.memory = memoryNameOf(info->proplist);
    return record;
}

// Reads all streams again and replaces the mirror in one step. `done` gets true after the new list
// is published, or false when there is no ready connection, the reading fails or the connection
// ends. It is never called from inside this call.
void PulseSoundServer::sync(QObject *context, std::function<void(bool ok)> done)
{
    if (m_state != State::ready) {
        QMetaObject::invokeMethod(context, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    auto sync = std::make_unique<Sync>();
    sync->server = this;
    sync->context = context;
    sync->done = std::move(done);
    Sync *key = sync.get();
    sync->operation = pa_context_get_sink_input_info_list(
        m_context,
        [](pa_context *, const pa_sink_input_info *info, int last, void *data) {
            auto *reading = static_cast<Sync *>(data);
            if (!last) {
                StreamRecord record = recordOf(info);
                reading->records.insert(record.stream.index, record);
                return;
            }
            PulseSoundServer *server = reading->server;
            const auto found = server->m_syncs.find(reading);
            // Compared by address only: an entry no longer in the map was already ended by
            // endSyncs.
            if (found == server->m_syncs.end()) {
                return;
            }
            // Taken out of the map before anyone is told, so `done` may start another sync or take
            // the connection down without meeting this one.
            std::unique_ptr<Sync> finished = std::move(found->second);
            server->m_syncs.erase(found);
            pa_operation_unref(finished->operation);
            const bool ok = last > 0;
            if (ok) {
                server->m_records = std::move(finished->records);
                server->publishStreams();
                Q_EMIT server->streamsChanged();
            }
            // The guarded pointer is null once the caller's object is gone, and then nobody is
            // called.
            if (finished->context) {
                finished->done(ok);
            }
        },
        key);
    if (!sync->operation) {
        QMetaObject::invokeMethod(context, [done = std::move(sync->done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    // The answer comes from the main loop, not from inside the request above, so the entry is in
    // the map before the callback looks for it.
    m_syncs.emplace(key, std::move(sync));
}

// Tells everyone who waits on a reading that it failed. disconnectFromServer has cancelled the
// operations by then, so what is left is to let go of them. Each entry leaves the map before its
// `done` runs.
void PulseSoundServer::endSyncs()
{
    while (!m_syncs.empty()) {
        std::unique_ptr<Sync> ended = std::move(m_syncs.begin()->second);
        m_syncs.erase(m_syncs.begin());
        pa_operation_unref(ended->operation);
        if (ended->context) {
            ended->done(false);
        }
    }
}

void PulseSoundServer::storeClient(const void *data)
{
    const auto *info = static_cast<const pa_client_info *>(data);
    m_clients.insert(info->index, ClientRecord { processId(info->proplist), applicationName(info->proplist) });
}

// Rebuilds the public list in order of stream index. What a stream says of itself wins over what
// its client says: a stream without an id, whose client has 4242, is published with 4242. Until
// the connection is ready the records only gather, and loaded publishes them.
void PulseSoundServer::publishStreams()
{
    if (m_state != State::ready) {
        return;
    }
    m_streams.clear();
    m_streams.reserve(m_records.size());
    for (StreamRecord &record : m_records) {
        const auto client
            = record.stream.client ? m_clients.constFind(*record.stream.client) : m_clients.constEnd();
        const bool known = client != m_clients.constEnd();
        record.stream.pid = record.ownPid ? record.ownPid : known ? client->pid : std::nullopt;
        record.stream.applicationName
            = !record.ownName.isEmpty() ? record.ownName : known ? client->name : QString();
        m_streams.append(record.stream);
    }
}

void PulseSoundServer::setVolume(quint32 stream, const QList<quint32> &volume, QObject *context, Done done)
{
    pa_cvolume levels;
    if (!levelsOf(volume, levels)) {
        refuse(context, std::move(done));
        return;
    }
    send(
        context, std::move(done),
        [this, stream, volume] {
            const auto record = m_records.find(stream);
            // The answer comes later: the stream may have gone or changed its channel count since,
            // and then the levels sent no longer fit the record.
            if (record != m_records.end() && record->stream.volume.size() == volume.size()) {
                record->stream.volume = volume;
                publishStreams();
            }
        },
        [&](pa_context_success_cb_t answer, void *data) {
            // `levels` may be taken by reference because send runs this before it returns; the
            // function above runs after that and so holds copies.
            return pa_context_set_sink_input_volume(m_context, stream, &levels, answer, data);
        });
}

void PulseSoundServer::setMute(quint32 stream, bool muted, QObject *context, Done done)
{
    send(
        context, std::move(done),
        [this, stream, muted] {
            if (const auto record = m_records.find(stream); record != m_records.end()) {
                record->stream.muted = muted;
                publishStreams();
            }
        },
        [&](pa_context_success_cb_t answer, void *data) {
            return pa_context_set_sink_input_mute(m_context, stream, muted ? 1 : 0, answer, data);
        });
}

// Fills `levels` with one value per channel, each cut to PA_VOLUME_MAX. False without a ready
// connection, for an empty list and for more channels than PA_CHANNELS_MAX, which the fixed array
// could not hold.
bool PulseSoundServer::levelsOf(const QList<quint32> &volume, pa_cvolume &levels) const
{
    pa_cvolume_init(&levels);
    if (m_state != State::ready || volume.isEmpty() || volume.size() > PA_CHANNELS_MAX) {
        return false;
    }
    levels.channels = quint8(volume.size());
    for (qsizetype channel = 0; channel < volume.size(); ++channel) {
        levels.values[channel] = std::min<quint32>(volume.at(channel), PA_VOLUME_MAX);
    }
    return true;
}

// Answers a change that was not sent, from the event loop and not from inside the caller's own
// call. The reason is fixed now: an invalid request if the connection is ready, a lost one
// otherwise. Without a context object this server stands in.
void PulseSoundServer::refuse(QObject *context, Done done)
{
    QMetaObject::invokeMethod(
        context ? context : this,
        [done = std::move(done), ready = m_state == State::ready] {
            done(ready ? int(PA_ERR_INVALID) : SoundServer::connectionLost);
        },
        Qt::QueuedConnection);
}

// The common path of the changes. The Write is made first because its address goes to libpulse as
// the callback's data; it enters m_writes only if an operation was started, and from then on
// finishWrite is what ends it.
void PulseSoundServer::send(QObject *context, Done done, std::function<void()> taken,
                            const std::function<pa_operation *(pa_context_success_cb_t, void *)> &issue)
{
    if (m_state != State::ready) {
        refuse(context, std::move(done));
        return;
    }
    auto write = std::make_unique<Write>();
    write->server = this;
    write->taken = std::move(taken);
    write->context = context;
    write->done = std::move(done);
    write->deadline = m_clock.monotonic() + writeLimit;
    Write *key = write.get();
    write->operation = issue(
        [](pa_context *answering, int success, void *data) {
            auto *answered = static_cast<Write *>(data);
            answered->server->finishWrite(answered, success ? 0 : pa_context_errno(answering));
        },
        key);
    // Nothing was sent, so `taken` is dropped and the caller hears the error from the event loop.
    if (!write->operation) {
        const int error = pa_context_errno(m_context);
        QMetaObject::invokeMethod(
            context ? context : this, [done = std::move(write->done), error] { done(error); },
            Qt::QueuedConnection);
        return;
    }
    m_writes.emplace(key, std::move(write));
    armWriteTimer();
}

// The one place where a write ends, reached by the server's answer, by expireWrites and by
// disconnectFromServer. The pointer is only looked up, not followed, so a write that has already
// ended is passed over.
void PulseSoundServer::finishWrite(Write *write, int error)
{
    const auto found = m_writes.find(write);
    if (found == m_writes.end()) {
        return;
    }
    // Held here and out of the map before the callbacks run, so they may send further changes.
    std::unique_ptr<Write> finished = std::move(found->second);
    m_writes.erase(found);
    if (finished->operation) {
        pa_operation_unref(finished->operation);
    }
    if (m_writes.empty() && m_memories.empty()) {
        m_writeLimit.reset();
    }
    // The server's own word on the change follows later; until then the mirror shows what it
    // took, so nobody reads the levels from before.
    if (error == 0 && finished->taken) {
        finished->taken();
    }
    if (finished->context && finished->done) {
        finished->done(error);
    }
}

// A timer already running is kept as it is; when it fires it ends what is due and is armed again
// for the rest.
void PulseSoundServer::armWriteTimer()
{
    if (m_writeLimit || (m_writes.empty() && m_memories.empty())) {
        return;
    }
    // One timer for every write due, armed for the earliest.
    auto earliest = std::chrono::steady_clock::time_point::max();
    for (const auto &[key, write] : m_writes) {
        earliest = std::min(earliest, write->deadline);
    }
    earliest = std::min(earliest, earliestMemory());
    // Rounded up so that the timer does not fire before the deadline: 2.3 ms becomes 3 ms. A
    // deadline already past still waits 1 ms.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(earliest - m_clock.monotonic());
    m_writeLimit = m_clock.schedule(std::max(wait, std::chrono::milliseconds(1)), [this] {
        // Cleared first, because armWriteTimer returns early while a timer is set.
        m_writeLimit.reset();
        expireWrites();
        armWriteTimer();
    });
}

// Ends the writes whose deadline has come, with timedOut. `taken` does not run for them, so the
// mirror keeps the old value until the server reports a change.
void PulseSoundServer::expireWrites()
{
    const auto now = m_clock.monotonic();
    // Gathered first, because finishWrite erases from m_writes and would upset a loop running over
    // it.
    std::vector<Write *> late;
    for (const auto &[key, write] : m_writes) {
        if (write->deadline <= now) {
            late.push_back(key);
        }
    }
    for (Write *write : late) {
        pa_operation_cancel(write->operation);
        finishWrite(write, timedOut);
    }
    expireMemories(now);
}
