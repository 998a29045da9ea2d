// The server's memory of apps: PulseAudio's stream restore (PipeWire's pulse server has one too)
// keeps the level last set on an app's stream and gives it to the app's next stream. A level
// written for App Volume must not stay there, so the app's own level is written back after it.
#include "platform/audio/PulseSoundServer.h"

#include <QPointer>
#include <pulse/context.h>
#include <pulse/ext-stream-restore.h>
#include <pulse/proplist.h>

struct PulseSoundServer::Memory
{
    PulseSoundServer *server;
    QByteArray name;
    QList<quint32> own;
    pa_operation *operation = nullptr;
    // Set once the write went out; until then a later request for the same name joins this one.
    bool writing = false;
    // The entry as the server holds it, once read.
    bool found = false;
    pa_channel_map map {};
    QByteArray device;
    bool muted = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

QByteArray PulseSoundServer::memoryNameOf(const void *data)
{
    const auto *properties = static_cast<const pa_proplist *>(data);
    if (!properties) {
        return {};
    }
    // The server notes the name it files the stream under; otherwise it is chosen as it would be.
    if (const char *name = pa_proplist_gets(properties, "module-stream-restore.id")) {
        return name;
    }
    static const std::pair<const char *, const char *> kinds[] = {
        { PA_PROP_MEDIA_ROLE, "sink-input-by-media-role:" },
        { PA_PROP_APPLICATION_ID, "sink-input-by-application-id:" },
        { PA_PROP_APPLICATION_NAME, "sink-input-by-application-name:" },
        { PA_PROP_MEDIA_NAME, "sink-input-by-media-name:" },
    };
    for (const auto &[property, prefix] : kinds) {
        if (const char *value = pa_proplist_gets(properties, property)) {
            return QByteArray(prefix) + value;
        }
    }
    return {};
}

void PulseSoundServer::rememberOwnVolume(quint32 stream, const QList<quint32> &own, QObject *context,
                                         std::function<void()> done)
{
    const auto record = m_records.constFind(stream);
    pa_cvolume levels;
    if (record == m_records.constEnd() || record->memoryName.isEmpty() || !levelsOf(own, levels)) {
        QMetaObject::invokeMethod(context ? context : this, std::move(done), Qt::QueuedConnection);
        return;
    }
    m_ownLevels.insert(stream, own);
    for (const auto &[key, memory] : m_memories) {
        // Its write goes out after this level's write was answered, so it may as well carry this.
        if (memory->name == record->memoryName && !memory->writing) {
            memory->own = own;
            memory->waiting.append({ context, std::move(done) });
            return;
        }
    }
    auto memory = std::make_shared<Memory>();
    memory->server = this;
    memory->name = record->memoryName;
    memory->own = own;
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
    }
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
            memory->map = entry->channel_map;
            memory->device = entry->device ? QByteArray(entry->device) : QByteArray();
            memory->muted = entry->mute != 0;
        }
        return;
    }
    // No memory on this server, or none of this app: nothing holds a level of ours.
    if (eol < 0 || !memory->found) {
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
    for (const auto &[context, done] : finished->waiting) {
        if (context) {
            done();
        }
    }
}

void PulseSoundServer::endMemories()
{
    m_ownLevels.clear();
    while (!m_memories.empty()) {
        finishMemory(m_memories.begin()->first);
    }
}
