// The device half of the PulseAudio connection: sinks, sources, the default of each and their
// writes. The stream half is in PulseSoundServer.cpp.
#include "platform/audio/PulseSoundServer.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

namespace {

// Keeps a local copy of the server's sinks and sources in two maps keyed by index. The list
// requests of loadDevices fill them, and deviceEvent then updates them one device at a time by
// asking the server again. publishDevices joins both maps into m_devices, which has to happen
// before devicesChanged is emitted for a changed device. Each write hands send two callables, one
// that changes the local copy and one that issues the libpulse call.
template <typename Info>
SoundDevice soundDeviceOf(const Info *info, bool source)
{
    SoundDevice device;
    device.index = info->index;
    device.source = source;
    device.name = QString::fromUtf8(info->name ? info->name : "");
    device.description = QString::fromUtf8(info->description ? info->description : "");
    // Only the first `channels` entries of the fixed array are in use: a stereo device gives a
    // list of two levels.
    for (quint8 channel = 0; channel < info->volume.channels; ++channel) {
        device.volume.append(info->volume.values[channel]);
    }
    device.muted = info->mute != 0;
    return device;
}

} // namespace

int PulseSoundServer::loadDevices()
{
    // The answer comes later, through the callback. A C callback can't capture, so `this` travels
    // as its user data.
    release(pa_context_get_sink_info_list(
        m_context,
        [](pa_context *, const pa_sink_info *info, int last, void *self) {
            // The device is built inside the inner lambda because info is null in the call that
            // closes the list.
            listed(self, last,
                   [info](PulseSoundServer &server) { server.storeDevice(soundDeviceOf(info, false)); });
        },
        this));
    release(pa_context_get_source_info_list(
        m_context,
        [](pa_context *, const pa_source_info *info, int last, void *self) {
            listed(self, last, [info](PulseSoundServer &server) {
                SoundDevice device = soundDeviceOf(info, true);
                // A monitor source names the sink it listens to; other sources carry
                // PA_INVALID_INDEX here.
                device.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
                server.storeDevice(device);
            });
        },
        this));
    // Stands for the two list requests above, sinks and sources.
    return 2;
}

void PulseSoundServer::storeDefaults(const void *data)
{
    // A null info or a null name empties the stored default, so an old one doesn't linger.
    const auto *info = static_cast<const pa_server_info *>(data);
    m_defaultSink = info && info->default_sink_name ? QString::fromUtf8(info->default_sink_name) : QString();
    m_defaultSource = info && info->default_source_name ? QString::fromUtf8(info->default_source_name) : QString();
}

// Sinks and sources are numbered apart, so sink 3 and source 3 can both exist, hence two maps.
// Inserting a known index replaces its entry.
void PulseSoundServer::storeDevice(const SoundDevice &device)
{
    (device.source ? m_sources : m_sinks).insert(device.index, device);
}

// Returns true when the facility is the server, a sink or a source, even if nothing changed. An
// event carries just an index, so the new values have to be queried.
bool PulseSoundServer::deviceEvent(unsigned facility, bool removed, quint32 index)
{
    const auto changed = [](PulseSoundServer *server) {
        server->publishDevices();
        Q_EMIT server->devicesChanged();
    };
    pa_operation *operation = nullptr;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        operation = pa_context_get_server_info(
            m_context,
            [](pa_context *, const pa_server_info *info, void *self) {
                auto *server = static_cast<PulseSoundServer *>(self);
                if (info) {
                    server->storeDefaults(info);
                    // m_devices doesn't hold the defaults, so it needs no rebuilding here.
                    Q_EMIT server->devicesChanged();
                }
            },
            this);
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
        const bool source = facility == PA_SUBSCRIPTION_EVENT_SOURCE;
        if (removed) {
            // An index that was not stored removes nothing and so raises no signal.
            if ((source ? m_sources : m_sinks).remove(index) > 0) {
                changed(this);
            }
            return true;
        }
        if (source) {
            operation = pa_context_get_source_info_by_index(
                m_context, index,
                [](pa_context *, const pa_source_info *info, int last, void *self) {
                    // Non-zero marks the end of the answer or an error, such as a device that
                    // vanished before the query arrived; info is null then.
                    if (!last) {
                        auto *server = static_cast<PulseSoundServer *>(self);
                        SoundDevice device = soundDeviceOf(info, true);
                        device.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
                        server->storeDevice(device);
                        server->publishDevices();
                        Q_EMIT server->devicesChanged();
                    }
                },
                this);
        } else {
            operation = pa_context_get_sink_info_by_index(
                m_context, index,
                [](pa_context *, const pa_sink_info *info, int last, void *self) {
                    if (!last) {
                        auto *server = static_cast<PulseSoundServer *>(self);
                        server->storeDevice(soundDeviceOf(info, false));
                        server->publishDevices();
                        Q_EMIT server->devicesChanged();
                    }
                },
                this);
        }
    } else {
        return false;
    }
    release(operation);
    return true;
}

void PulseSoundServer::publishDevices()
{
    // Until the state is ready the maps fill quietly, so a half-loaded list is not published.
    if (m_state != State::ready) {
        return;
    }
    // Rebuilt whole, sinks first and each map in rising index: sinks 4 and 1 with source 0 come
    // out as sink 1, sink 4, source 0.
    m_devices.clear();
    m_devices.reserve(m_sinks.size() + m_sources.size());
    for (const SoundDevice &sink : std::as_const(m_sinks)) {
        m_devices.append(sink);
    }
    for (const SoundDevice &source : std::as_const(m_sources)) {
        m_devices.append(source);
    }
}

// Empties m_devices directly, since publishDevices would leave it alone in a state other than
// ready. It emits nothing itself.
void PulseSoundServer::clearDevices()
{
    m_sinks.clear();
    m_sources.clear();
    m_devices.clear();
    m_defaultSink.clear();
    m_defaultSource.clear();
}

// The pointer leads into the map, so use it before that entry is removed or the map cleared. A
// change made through it reaches m_devices only after publishDevices.
SoundDevice *PulseSoundServer::deviceAt(bool source, quint32 index)
{
    QMap<quint32, SoundDevice> &devices = source ? m_sources : m_sinks;
    const auto found = devices.find(index);
    return found == devices.end() ? nullptr : &*found;
}

void PulseSoundServer::setDefaultDevice(bool source, const QString &name, QObject *context, Done done)
{
    const QByteArray utf8 = name.toUtf8();
    // The first callable copies what it needs and may run after this method returns; the second
    // captures by reference, locals included, so it must run before that.
    send(
        context, std::move(done),
        [this, source, name] {
            (source ? m_defaultSource : m_defaultSink) = name;
            Q_EMIT devicesChanged();
        },
        [&](pa_context_success_cb_t answer, void *data) {
            return source ? pa_context_set_default_source(m_context, utf8.constData(), answer, data)
                          : pa_context_set_default_sink(m_context, utf8.constData(), answer, data);
        });
}

void PulseSoundServer::setDeviceVolume(bool source, quint32 index, const QList<quint32> &volume, QObject *context,
                                       Done done)
{
    pa_cvolume levels;
    // Levels that don't convert are refused here, and no request goes out.
    if (!levelsOf(volume, levels)) {
        refuse(context, std::move(done));
        return;
    }
    send(
        context, std::move(done),
        [this, source, index, volume] {
            // The device may have gone, or have another channel count, by the time this runs: two
            // levels are not stored over a six-channel entry.
            if (SoundDevice *device = deviceAt(source, index); device && device->volume.size() == volume.size()) {
                device->volume = volume;
                publishDevices();
                Q_EMIT devicesChanged();
            }
        },
        [&](pa_context_success_cb_t answer, void *data) {
            return source ? pa_context_set_source_volume_by_index(m_context, index, &levels, answer, data)
                          : pa_context_set_sink_volume_by_index(m_context, index, &levels, answer, data);
        });
}

void PulseSoundServer::setDeviceMute(bool source, quint32 index, bool muted, QObject *context, Done done)
{
    send(
        context, std::move(done),
        [this, source, index, muted] {
            // Null if the device was removed in the meantime; there is then nothing to update.
            if (SoundDevice *device = deviceAt(source, index)) {
                device->muted = muted;
                publishDevices();
                Q_EMIT devicesChanged();
            }
        },
        [&](pa_context_success_cb_t answer, void *data) {
            return source ? pa_context_set_source_mute_by_index(m_context, index, muted ? 1 : 0, answer, data)
                          : pa_context_set_sink_mute_by_index(m_context, index, muted ? 1 : 0, answer, data);
        });
}

void PulseSoundServer::release(pa_operation *operation)
{
    // The operation is null when libpulse could not issue the request. Dropping the reference does
    // not cancel a running one, so its callback still comes.
    if (operation) {
        pa_operation_unref(operation);
    }
}
