/*
 * Sets one app's volume by rewriting the levels of its streams on the sound server, keeping each
 * stream's own level to give back later. follow() takes up the app's streams, apply() scales them
 * from their own levels, followOutside() adopts levels set elsewhere, and restore() writes the own
 * levels back. Levels written are also kept as echoes, because the server may start the app's next
 * stream at one of them. Answers arrive later and find the stream table through a weak pointer.
 */
#include "services/audio/AppAudioRoute.h"

#include "platform/ProcessExitWatch.h"
#include "platform/system/ProcStatLine.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Echoes kept per route: more than the streams an app plays at once.
constexpr qsizetype echoLimit = 16;

quint32 loudest(const QList<quint32> &levels)
{
    return levels.isEmpty() ? 0 : *std::max_element(levels.cbegin(), levels.cend());
}

} // namespace

AppAudioRoute::AppAudioRoute(const AudioProcessEntry &process, const SoundServer &server, const QString &procRoot)
    : m_process(process)
    , m_procRoot(procRoot)
    , m_start(ProcStatLine::startTicks(procRoot, process.pid))
    , m_connection(server.connection())
    , m_cookie(server.cookie())
    , m_streams(std::make_shared<Streams>())
{
    if (process.pid > 0) {
        m_exit = std::make_unique<ProcessExitWatch>(process.pid);
    }
}

AppAudioRoute::~AppAudioRoute() = default;

QMap<quint32, QList<quint32>> AppAudioRoute::originals() const
{
    QMap<quint32, QList<quint32>> originals;
    for (auto it = m_streams->cbegin(); it != m_streams->cend(); ++it) {
        originals.insert(it.key(), it->original);
    }
    return originals;
}

std::optional<QList<quint32>> AppAudioRoute::originalOf(const QList<quint32> &level, const QList<Echo> &echoes)
{
    for (const Echo &echo : echoes) {
        if (echo.level == level) {
            return echo.original;
        }
    }
    return std::nullopt;
}

void AppAudioRoute::remember(const QList<quint32> &level, const QList<quint32> &original)
{
    // One echo per level, newest first, so originalOf() finds the own level last tied to it and
    // the oldest drop off the end.
    m_echoes.removeIf([&level](const Echo &echo) { return echo.level == level; });
    m_echoes.prepend({ level, original });
    if (m_echoes.size() > echoLimit) {
        m_echoes.resize(echoLimit);
    }
}

QList<quint32> AppAudioRoute::follow(const QList<SoundStream> &streams)
{
    QList<quint32> added;
    QSet<quint32> present;
    for (const SoundStream &stream : streams) {
        if (!m_process.owns(stream)) {
            continue;
        }
        present.insert(stream.index);
        if (!m_streams->contains(stream.index)) {
            // A stream that starts at an echoed level would be scaled twice if that level were
            // taken as its own. After 65536 was written down to 32768, a new stream at 32768 gets
            // 65536 as its own, so half volume stays 32768 instead of becoming 16384.
            const QList<quint32> original = originalOf(stream.volume, m_echoes).value_or(stream.volume);
            m_streams->insert(stream.index, Stream { original, {}, 0, stream.memory });
            added.append(stream.index);
        }
    }
    m_streams->removeIf([&present](const auto &entry) { return !present.contains(entry.key()); });
    return added;
}

bool AppAudioRoute::followOutside(const QList<SoundStream> &streams)
{
    bool changed = false;
    for (const SoundStream &stream : streams) {
        const auto known = m_streams->find(stream.index);
        // While a write is unanswered, the level seen may be from before or after it and says
        // nothing about another mixer.
        if (known == m_streams->end() || known->pending > 0 || stream.volume.isEmpty()) {
            continue;
        }
        const QList<quint32> &expected = known->written.isEmpty() ? known->original : known->written;
        if (stream.volume == expected) {
            continue;
        }
        // Another mixer set this level: the app's volume is now what it plays at.
        const quint32 level = loudest(stream.volume);
        const quint32 own = loudest(known->original);
        // The volume goes no higher than 1, so a louder level becomes the own level. With an own
        // level of 40000, 50000 becomes the own level at volume 1.0, while 10000 leaves it at
        // 40000 and gives 0.25.
        if (level > own) {
            known->original = stream.volume;
            m_volume = 1.0;
        } else {
            // To a thousandth: the mixer's 70 % is 45875 of 65536, which is not quite 0.7.
            m_volume = own == 0 ? 1.0 : std::round(double(level) / double(own) * 1000.0) / 1000.0;
        }
        known->written = stream.volume;
        remember(stream.volume, known->original);
        changed = true;
    }
    return changed;
}

void AppAudioRoute::rememberOriginals(SoundServer &server, QObject *context) const
{
    for (auto it = m_streams->cbegin(); it != m_streams->cend(); ++it) {
        // A stream with a write under way is passed over: apply() makes this request itself once
        // the level is set.
        if (!it->written.isEmpty() && it->pending == 0) {
            server.rememberOwnVolume(it.key(), it->original, context, [] {});
        }
    }
}

// An app without streams here does not count as muted.
bool AppAudioRoute::isMutedElsewhere(const QList<SoundStream> &streams) const
{
    bool any = false;
    for (const SoundStream &stream : streams) {
        if (m_process.owns(stream)) {
            if (!stream.muted) {
                return false;
            }
            any = true;
        }
    }
    return any;
}

// A pid can be given to another process, which then shows other start ticks. Without a pid only
// the connection is compared.
bool AppAudioRoute::isValid(const SoundServer &server) const
{
    if (server.connection() != m_connection) {
        return false;
    }
    return m_process.pid <= 0 || ProcStatLine::startTicks(m_procRoot, m_process.pid) == m_start;
}

// Each channel is scaled by itself, which keeps the balance: 65536 and 32768 at 0.7 give 45875 and
// 22938.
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
    for (auto it = earlier.m_streams->cbegin(); it != earlier.m_streams->cend(); ++it) {
        m_streams->insert(it.key(), Stream { it->original, {}, 0, it->memory });
    }
    // Oldest first, since remember() puts each in front: the newest ends up first again.
    for (auto echo = earlier.m_echoes.crbegin(); echo != earlier.m_echoes.crend(); ++echo) {
        remember(echo->level, echo->original);
    }
}

// Scales from the own level rather than the current one, so repeated calls do not add up. An empty
// `only` means every stream, so passing on an empty result of follow() writes them all. Returns
// the number of writes started.
int AppAudioRoute::apply(SoundServer &server, double volume, QObject *context,
                         const std::function<void(quint32, int)> &written, const QList<quint32> &only)
{
    m_volume = volume;
    int writes = 0;
    for (auto it = m_streams->begin(); it != m_streams->end(); ++it) {
        if (!only.isEmpty() && !only.contains(it.key())) {
            continue;
        }
        const quint32 stream = it.key();
        const QList<quint32> levels = scaled(it->original, volume);
        // Raised before the request, so that followOutside() does not take this change for another
        // mixer's.
        ++it->pending;
        // A server that remembers the level for the app's next stream may pass it on before it
        // remembers the app's own again.
        remember(levels, it->original);
        // The route may be gone by the time of the answer; `written` is called even then.
        auto answered = [written, stream, levels, table = std::weak_ptr<Streams>(m_streams)](int error) {
            if (const std::shared_ptr<Streams> streams = table.lock()) {
                if (const auto known = streams->find(stream); known != streams->end()) {
                    --known->pending;
                    if (error == 0) {
                        known->written = levels;
                    }
                }
            }
            written(stream, error);
        };
        server.setVolume(stream, levels, context,
                         [&server, context, stream, original = it->original, answered](int error) {
                             if (error != 0) {
                                 answered(error);
                                 return;
                             }
                             // The app's next stream, also in its next run, starts at its own level.
                             server.rememberOwnVolume(stream, original, context, [answered] { answered(0); });
                         });
        ++writes;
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
        if (m_streams->contains(stream.index)) {
            existing.append(stream.index);
        }
    }
    if (existing.isEmpty()) {
        progress->done(true);
        return;
    }
    // Set in full before the first request, so that an answer given at once cannot end the count
    // early.
    progress->left = int(existing.size());
    for (const quint32 index : existing) {
        server.setVolume(index, m_streams->value(index).original, context, [progress, index, &server](int error) {
            if (error == 0) {
                // Back at its own level, which the server remembers by itself from here on.
                server.forgetOwnVolume(index);
            } else {
                // A stream that ended meanwhile needs nothing back.
                const bool gone = std::none_of(server.streams().cbegin(), server.streams().cend(),
                                               [index](const SoundStream &stream) { return stream.index == index; });
                // Only a ready server's list shows that a stream has ended; otherwise its level
                // counts as not given back.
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
    // A start time that could not be read is recorded as 0.
    app.start = m_start.value_or(0);
    app.cookie = m_cookie;
    app.volume = m_volume;
    for (auto it = m_streams->cbegin(); it != m_streams->cend(); ++it) {
        app.streams.append({ it.key(), it->original, it->memory });
    }
    return app;
}
