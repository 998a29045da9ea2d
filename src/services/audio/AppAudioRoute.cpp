#include "services/audio/AppAudioRoute.h"

#include "platform/ProcessExitWatch.h"
#include "platform/system/ProcStatLine.h"

#include <QSet>
#include <cmath>

AppAudioRoute::AppAudioRoute(const AudioProcessEntry &process, const SoundServer &server, const QString &procRoot)
    : m_process(process)
    , m_procRoot(procRoot)
    , m_start(ProcStatLine::startTicks(procRoot, process.pid))
    , m_connection(server.connection())
    , m_cookie(server.cookie())
{
    if (process.pid > 0) {
        m_exit = std::make_unique<ProcessExitWatch>(process.pid);
    }
}

AppAudioRoute::~AppAudioRoute() = default;

QList<quint32> AppAudioRoute::follow(const QList<SoundStream> &streams)
{
    QList<quint32> added;
    QSet<quint32> present;
    for (const SoundStream &stream : streams) {
        if (!m_process.owns(stream)) {
            continue;
        }
        present.insert(stream.index);
        if (!m_originals.contains(stream.index)) {
            m_originals.insert(stream.index, stream.volume);
            added.append(stream.index);
        }
    }
    m_originals.removeIf([&present](const auto &entry) { return !present.contains(entry.key()); });
    return added;
}

bool AppAudioRoute::isValid(const SoundServer &server) const
{
    if (server.connection() != m_connection) {
        return false;
    }
    return m_process.pid <= 0 || ProcStatLine::startTicks(m_procRoot, m_process.pid) == m_start;
}

QList<quint32> AppAudioRoute::scaled(const QList<quint32> &original, double volume)
{
    QList<quint32> levels;
    levels.reserve(original.size());
    for (const quint32 level : original) {
        levels.append(quint32(std::lround(double(level) * std::clamp(volume, 0.0, 1.0))));
    }
    return levels;
}

void AppAudioRoute::inherit(const AppAudioRoute &earlier)
{
    m_originals.insert(earlier.m_originals);
}

int AppAudioRoute::apply(SoundServer &server, double volume, QObject *context,
                         const std::function<void(quint32, int)> &written, const QList<quint32> &only)
{
    m_volume = volume;
    int writes = 0;
    for (auto it = m_originals.cbegin(); it != m_originals.cend(); ++it) {
        if (only.isEmpty() || only.contains(it.key())) {
            const quint32 stream = it.key();
            server.setVolume(stream, scaled(it.value(), volume), context,
                             [written, stream](int error) { written(stream, error); });
            ++writes;
        }
    }
    return writes;
}

void AppAudioRoute::restore(SoundServer &server, QObject *context, std::function<void(bool released)> done)
{
    struct Progress
    {
        int left = 0;
        bool released = true;
        std::function<void(bool)> done;
    };
    auto progress = std::make_shared<Progress>();
    progress->done = std::move(done);
    QList<quint32> existing;
    for (const SoundStream &stream : server.streams()) {
        if (m_originals.contains(stream.index)) {
            existing.append(stream.index);
        }
    }
    if (existing.isEmpty()) {
        progress->done(true);
        return;
    }
    progress->left = int(existing.size());
    for (const quint32 index : existing) {
        server.setVolume(index, m_originals.value(index), context, [progress, index, &server](int error) {
            if (error != 0) {
                // A stream that ended meanwhile needs nothing back.
                const bool gone = std::none_of(server.streams().cbegin(), server.streams().cend(),
                                               [index](const SoundStream &stream) { return stream.index == index; });
                if (!gone || server.state() != SoundServer::State::ready) {
                    progress->released = false;
                }
            }
            if (--progress->left == 0) {
                progress->done(progress->released);
            }
        });
    }
}

AppVolumeRecovery::App AppAudioRoute::record() const
{
    AppVolumeRecovery::App app;
    app.pid = m_process.pid;
    app.start = m_start.value_or(0);
    app.cookie = m_cookie;
    for (auto it = m_originals.cbegin(); it != m_originals.cend(); ++it) {
        app.streams.append({ it.key(), it.value() });
    }
    return app;
}
