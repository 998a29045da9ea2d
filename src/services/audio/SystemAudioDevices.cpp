/*
 * Turns the sound server's devices into endpoints and sends default, volume and mute changes back
 * to it. Reads go through devices() and defaultName(), which choose between the connection and the
 * copy saved when it was let go. Changes go through server(), which opens a connection when none
 * is held, then find the device by its id and report through done. setWatched() decides how long a
 * connection that was not given at creation is kept.
 */
#include "services/audio/SystemAudioDevices.h"

#include "platform/audio/SoundServerModule.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

// The server's highest level.
constexpr qint64 maxLevel = 0x7fffffff;

// Sums in double, so that adding several large 32-bit levels cannot wrap. An empty list gives 0
// instead of a division by zero.
float meanOf(const QList<quint32> &levels)
{
    double sum = 0;
    for (quint32 level : levels) {
        sum += level;
    }
    return levels.isEmpty() ? 0.0F : float(sum / double(levels.size()));
}

// The first device of the direction with the name, or null.
const SoundDevice *named(const QList<SoundDevice> &devices, bool source, const QString &name)
{
    for (const SoundDevice &device : devices) {
        if (device.source == source && !device.monitor && device.name == name) {
            return &device;
        }
    }
    return nullptr;
}

// Ids are one above the server's index, so id 1 finds index 0. The result points into the list
// passed in, so it is good only while that list stays unchanged.
const SoundDevice *withId(const QList<SoundDevice> &devices, bool source, quint32 id)
{
    for (const SoundDevice &device : devices) {
        if (device.source == source && !device.monitor && device.index + 1 == id) {
            return &device;
        }
    }
    return nullptr;
}

} // namespace

SystemAudioDevices::SystemAudioDevices(std::shared_ptr<SoundServer> server, QObject *parent)
    : AudioDeviceAccess(parent)
    , m_server(std::move(server))
    , m_given(m_server != nullptr)
{
    // A given server is connected here because hold() does nothing once m_server is set.
    if (m_server) {
        connect(m_server.get(), &SoundServer::devicesChanged, this, &AudioDeviceAccess::changed);
    }
}

SystemAudioDevices::~SystemAudioDevices()
{
    // Takes back keepConnected(true) if the devices are still watched, and lets go of a connection
    // that was not given.
    setWatched(false);
}

void SystemAudioDevices::hold()
{
    if (!m_server) {
        m_server = SoundServerModule::shared(SoundServer::Mirror::devices);
        connect(m_server.get(), &SoundServer::devicesChanged, this, &AudioDeviceAccess::changed);
        // Reads leave what the connection last had once it is ready, or has failed.
        connect(m_server.get(), &SoundServer::stateChanged, this, &AudioDeviceAccess::changed);
    }
}

SoundServer &SystemAudioDevices::server()
{
    hold();
    return *m_server;
}

void SystemAudioDevices::setWatched(bool watched)
{
    if (watched) {
        if (!m_watched) {
            m_watched = true;
            hold();
            // A connection lost while the devices are shown is tried again by itself.
            m_server->keepConnected(true);
        }
        return;
    }
    if (m_watched) {
        m_watched = false;
        m_server->keepConnected(false);
    }
    // A given server stays connected and readable, so nothing needs saving for it.
    if (m_given || !m_server) {
        return;
    }
    // Saved only from a ready connection: one that failed or is still connecting would overwrite
    // the last good devices with nothing useful.
    if (m_server->state() == SoundServer::State::ready) {
        m_lastDevices = m_server->devices();
        m_lastSink = m_server->defaultSink();
        m_lastSource = m_server->defaultSource();
    }
    // The connection is shared and may live on with other users, so its signals must be cut before
    // the pointer is dropped, or they would still reach this object.
    disconnect(m_server.get(), nullptr, this, nullptr);
    // The last user's release closes the connection.
    m_server.reset();
}

const QList<SoundDevice> &SystemAudioDevices::devices() const
{
    // A connection that failed has none; one let go or still connecting shows what it last had.
    if (m_server && m_server->state() != SoundServer::State::connecting) {
        return m_server->devices();
    }
    return m_lastDevices;
}

QString SystemAudioDevices::defaultName(bool input) const
{
    if (m_server && m_server->state() != SoundServer::State::connecting) {
        return input ? m_server->defaultSource() : m_server->defaultSink();
    }
    return input ? m_lastSource : m_lastSink;
}

// Walks both names together, comparing digit runs as numbers and other characters without case.
// For "Mic 2" and "Mic 10" the first four characters match, then the runs "2" and "10" have
// lengths 1 and 2, so "Mic 2" goes first. Comparing lengths before digits avoids converting to an
// integer, so a run of any length works.
bool SystemAudioDevices::namedBefore(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA].isDigit()) {
                ++endA;
            }
            while (endB < b.size() && b[endB].isDigit()) {
                ++endB;
            }
            // Compare by value: without leading zeros, the longer run is the larger number.
            QStringView runA = QStringView(a).sliced(i, endA - i);
            QStringView runB = QStringView(b).sliced(j, endB - j);
            // Stops at one digit, so "000" becomes "0" and not an empty run.
            while (runA.size() > 1 && runA.front() == u'0') {
                runA = runA.sliced(1);
            }
            while (runB.size() > 1 && runB.front() == u'0') {
                runB = runB.sliced(1);
            }
            if (runA.size() != runB.size()) {
                return runA.size() < runB.size();
            }
            if (const int order = runA.compare(runB); order != 0) {
                return order < 0;
            }
            // Equal numbers may differ in length, so each index moves past its own run: after "07"
            // and "7", i has moved by 2 and j by 1.
            i = endA;
            j = endB;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb) {
            return ca < cb;
        }
        ++i;
        ++j;
    }
    // One name has run out, so the one with less left goes first: "Mic" before "Mic 2". When both
    // are used up the answer is false, as a sort needs for equal items.
    return a.size() - i < b.size() - j;
}

QList<AudioEndpoint> SystemAudioDevices::endpoints(bool input) const
{
    QList<AudioEndpoint> list;
    for (const SoundDevice &device : devices()) {
        if (device.source != input || device.monitor) {
            continue;
        }
        AudioEndpoint endpoint;
        endpoint.id = device.index + 1;
        endpoint.uid = device.name;
        endpoint.name = device.description;
        endpoint.input = input;
        if (!device.volume.isEmpty()) {
            // The channels' mean as a share of the normal level: channels at 100% and 50% show
            // 0.75. A device amplified above normal shows 1.
            endpoint.volume = std::min(1.0F, meanOf(device.volume) / float(SoundServer::normalVolume));
        }
        endpoint.muted = device.muted;
        // A device without channel levels keeps the endpoint's default volume and is marked as not
        // adjustable; volume() refuses it too.
        endpoint.volumeWritable = !device.volume.isEmpty();
        endpoint.muteWritable = true;
        list.append(endpoint);
    }
    // Names that compare equal, such as "Mic" and "mic", keep the server's order, so they do not
    // swap places between reads.
    std::stable_sort(list.begin(), list.end(),
                     [](const AudioEndpoint &a, const AudioEndpoint &b) { return namedBefore(a.name, b.name); });
    return list;
}

quint32 SystemAudioDevices::defaultDevice(bool input) const
{
    // A default that is a monitor, or whose name is not in the list, is not found and gives 0, the
    // id for none.
    const SoundDevice *device = named(devices(), input, defaultName(input));
    return device ? device->index + 1 : 0;
}

// Queued, so that done does not run inside the call that asked, even when the failure is known at
// once. Qt drops the call if the context is destroyed first.
void SystemAudioDevices::answer(QObject *context, Done done, const QString &error)
{
    QMetaObject::invokeMethod(context, [done = std::move(done), error] { done(error); }, Qt::QueuedConnection);
}

void SystemAudioDevices::select(quint32 id, bool input, QObject *context, Done done)
{
    SoundServer &sound = server();
    const SoundDevice *device = withId(sound.devices(), input, id);
    if (!device) {
        answer(context, std::move(done), disconnectedSentence);
        return;
    }
    sound.setDefaultDevice(input, device->name, context, [done = std::move(done)](int error) {
        // A device can vanish between the lookup and the server's reply; noEntity then gives the
        // same sentence as a failed lookup.
        done(error == 0 ? QString() : error == SoundServer::noEntity ? disconnectedSentence : rejectedSentence);
    });
}

void SystemAudioDevices::volume(float volume, const AudioEndpoint &endpoint, QObject *context, Done done)
{
    // This must come before the clamp: NaN passes through std::clamp unchanged, as every
    // comparison with it is false.
    if (!std::isfinite(volume)) {
        answer(context, std::move(done), invalidVolumeSentence);
        return;
    }
    SoundServer &sound = server();
    const SoundDevice *device = withId(sound.devices(), endpoint.input, endpoint.id);
    // The endpoint is a copy the caller took earlier, so its device may be gone by now.
    if (!device) {
        answer(context, std::move(done), rejectedSentence);
        return;
    }
    if (device->volume.isEmpty()) {
        answer(context, std::move(done), noSoftwareVolumeSentence);
        return;
    }
    const double target = double(std::clamp(volume, 0.0F, 1.0F)) * SoundServer::normalVolume;
    const double mean = meanOf(device->volume);
    QList<quint32> levels;
    for (quint32 level : device->volume) {
        // With channels at 100% and 50% the mean is 75%; a volume of 0.375 halves both, to 50% and
        // 25%. When all channels are at 0 there is no balance to keep and no mean to divide by, so
        // each gets the target itself.
        const double scaled = mean > 0 ? double(level) * target / mean : target;
        // The cap is applied in 64 bits, before narrowing, so the conversion to quint32 cannot
        // wrap.
        levels.append(quint32(std::min<qint64>(std::llround(scaled), maxLevel)));
    }
    sound.setDeviceVolume(endpoint.input, device->index, levels, context, [done = std::move(done)](int error) {
        done(error == 0 ? QString() : rejectedSentence);
    });
}

void SystemAudioDevices::mute(bool muted, const AudioEndpoint &endpoint, QObject *context, Done done)
{
    SoundServer &sound = server();
    const SoundDevice *device = withId(sound.devices(), endpoint.input, endpoint.id);
    if (!device) {
        answer(context, std::move(done), rejectedSentence);
        return;
    }
    sound.setDeviceMute(endpoint.input, device->index, muted, context, [done = std::move(done)](int error) {
        done(error == 0 ? QString() : rejectedSentence);
    });
}
