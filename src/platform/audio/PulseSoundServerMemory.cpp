// The server's memory of apps: PulseAudio's stream restore (PipeWire's pulse server has one too)
// keeps the level last set on an app's stream and gives it to the app's next stream. A level
// written for App Volume must not stay there, so the app's own level is written back after it.
#include "platform/audio/PulseSoundServer.h"

#include "platform/Clock.h"

#include <QPointer>
#include <pulse/context.h>
#include <pulse/ext-stream-restore.h>
#include <pulse/proplist.h>
#include <vector>

struct PulseSoundServer::Memory
{
    PulseSoundServer *server;
    QByteArray name;
    QList<quint32> own;
    // Written only where the entry holds this level.
    std::optional<QList<quint32>> written;
    pa_operation *operation = nullptr;
    // The read and the write are answered by then, or given up.
    std::chrono::steady_clock::time_point deadline;
    // Set once the write went out; until then a later request for the same name joins this one.
    bool writing = false;
    // The entry as the server holds it, once read.
    bool found = false;
    QList<quint32> held;
    pa_channel_map map {};
    QByteArray device;
    bool muted = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

QString PulseSoundServer::memoryNameOf(const void *data)
{
    const auto *properties = static_cast<const pa_proplist *>(data);
    if (!properties) {
        return {};
    }
    // The server notes the name it files the stream under; otherwise it is chosen as it would be.
    if (const char *name = pa_proplist_gets(properties, "module-stream-restore.id")) {
        return QString::fromUtf8(name);
    }
    static const std::pair<const char *, const char *> kinds[] = {
        { PA_PROP_MEDIA_ROLE, "sink-input-by-media-role:" },
        { PA_PROP_APPLICATION_ID, "sink-input-by-application-id:" },
        { PA_PROP_APPLICATION_NAME, "sink-input-by-application-name:" },
        { PA_PROP_MEDIA_NAME, "sink-input-by-media-name:" },
    };
    for (const auto &[property, prefix] : kinds) {
        if (const char *value = pa_proplist_gets(properties, property)) {
            return QString::fromUtf8(QByteArray(prefix) + value);
        }
    }
    return {};
}

void PulseSoundServer::rememberOwnVolume(quint32 stream, const QList<quint32> &own, QObject *context,
                                         std::function<void()> done)
{
    const auto record = m_records.constFind(stream);
    const QByteArray name = record == m_records.constEnd() ? QByteArray() : record->stream.memory.toUtf8();
    if (!name.isEmpty()) {
        m_ownLevels.insert(stream, own);
    }
    remember(name, own, std::nullopt, context, std::move(done));
}

void PulseSoundServer::putBackOwnVolume(const QString &memory, const QList<quint32> &written,
                                        const QList<quint32> &own, QObject *context,
                                        std::function<void()> done)
{
    remember(memory.toUtf8(), own, written, context, std::move(done));
}

void PulseSoundServer::remember(const QByteArray &name, const QList<quint32> &own,
                                const std::optional<QList<quint32>> &written, QObject *context,
                                std::function<void()> done)
{
    pa_cvolume levels;
    if (name.isEmpty() || !levelsOf(own, levels)) {
        QMetaObject::invokeMethod(context ? context : this, std::move(done), Qt::QueuedConnection);
        return;
    }
    for (const auto &[key, memory] : m_memories) {
        // Its write goes out after this level's write was answered, so it may as well carry this.
        if (memory->name == name && !memory->writing && !memory->written && !written) {
            memory->own = own;
            memory->waiting.append({ context, std::move(done) });
            return;
        }
    }
    auto memory = std::make_shared<Memory>();
    memory->server = this;
    memory->name = name;
    memory->own = own;
    memory->written = written;
    memory->deadline = m_clock.monotonic() + writeLimit;
    memory->waiting.append({ context, std::move(done) });
    Memory *key = memory.get();
    memory->operation = pa_ext_stream_restore_read(
        m_context,
        [](pa_context *, const pa_ext_stream_restore_info *info, int eol, void *data) {
            auto *reading = static_cast<Memory *>(data);
            reading->server->memoryRead(reading, info, eol);
        },
        key);
    m_memories.emplace(key, std::move(memory));
    if (!key->operation) {
        finishMemory(key);
        return;
    }
    armWriteTimer();
}

void PulseSoundServer::forgetOwnVolume(quint32 stream)
{
    m_ownLevels.remove(stream);
}

void PulseSoundServer::rememberAgain(quint32 stream)
{
    if (const auto own = m_ownLevels.constFind(stream); own != m_ownLevels.constEnd()) {
        rememberOwnVolume(stream, *own, this, [] {});
    }
}

void PulseSoundServer::memoryRead(Memory *memory, const void *data, int eol)
{
    if (eol == 0) {
        const auto *entry = static_cast<const pa_ext_stream_restore_info *>(data);
        if (entry && entry->name && memory->name == entry->name) {
            memory->found = true;
            memory->held.clear();
            for (quint8 channel = 0; channel < entry->volume.channels; ++channel) {
                memory->held.append(entry->volume.values[channel]);
            }
            memory->map = entry->channel_map;
            memory->device = entry->device ? QByteArray(entry->device) : QByteArray();
            memory->muted = entry->mute != 0;
        }
        return;
    }
    // No memory on this server, or none of this app: nothing holds a level of ours. Nor does one
    // set since by someone else.
    if (eol < 0 || !memory->found || (memory->written && memory->held != *memory->written)) {
        finishMemory(memory);
        return;
    }
    pa_operation_unref(memory->operation);
    memory->operation = nullptr;
    memory->writing = true;
    pa_ext_stream_restore_info entry {};
    entry.name = memory->name.constData();
    if (!levelsOf(memory->own, entry.volume)) {
        finishMemory(memory);
        return;
    }
    entry.channel_map = memory->map;
    if (entry.channel_map.channels != entry.volume.channels) {
        pa_channel_map_init_auto(&entry.channel_map, entry.volume.channels, PA_CHANNEL_MAP_DEFAULT);
    }
    // Its device and mute stay as the server has them.
    entry.device = memory->device.isEmpty() ? nullptr : memory->device.constData();
    entry.mute = memory->muted ? 1 : 0;
    memory->operation = pa_ext_stream_restore_write(
        m_context, PA_UPDATE_REPLACE, &entry, 1, 0,
        [](pa_context *, int, void *answered) {
            auto *written = static_cast<Memory *>(answered);
            written->server->finishMemory(written);
        },
        memory);
    if (!memory->operation) {
        finishMemory(memory);
    }
}

void PulseSoundServer::finishMemory(Memory *memory)
{
    const auto found = m_memories.find(memory);
    if (found == m_memories.end()) {
        return;
    }
    const std::shared_ptr<Memory> finished = std::move(found->second);
    m_memories.erase(found);
    if (finished->operation) {
        pa_operation_unref(finished->operation);
    }
    if (m_writes.empty() && m_memories.empty()) {
        m_writeLimit.reset();
    }
    for (const auto &[context, done] : finished->waiting) {
        if (context) {
            done();
        }
    }
}

std::chrono::steady_clock::time_point PulseSoundServer::earliestMemory() const
{
    auto earliest = std::chrono::steady_clock::time_point::max();
    for (const auto &[key, memory] : m_memories) {
        earliest = std::min(earliest, memory->deadline);
    }
    return earliest;
}

void PulseSoundServer::expireMemories(std::chrono::steady_clock::time_point now)
{
    std::vector<Memory *> late;
    for (const auto &[key, memory] : m_memories) {
        if (memory->deadline <= now) {
            late.push_back(key);
        }
    }
    for (Memory *memory : late) {
        if (memory->operation) {
            pa_operation_cancel(memory->operation);
        }
        finishMemory(memory);
    }
}

void PulseSoundServer::endMemories()
{
    m_ownLevels.clear();
    while (!m_memories.empty()) {
        finishMemory(m_memories.begin()->first);
    }
}
