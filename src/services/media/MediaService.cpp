#include "services/media/MediaService.h"

#include "model/common/DomainError.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "platform/MediaPlayerBus.h"
#include "services/media/MediaScripts.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A burst of announcements (a new track changes several properties) leads to one reading.
constexpr auto changeGathering = 100ms;

QString wrapped(const QString &script, std::chrono::seconds timeout)
{
    return u"with timeout of %1 seconds\n"_s.arg(timeout.count()) + script + u"\nend timeout"_s;
}

} // namespace

// What the worker found for a script: the application not running, a script that could not be
// built, or what running it gave.
struct MediaService::ScriptAnswer
{
    bool running = true;
    std::optional<QString> buildError;
    ScriptOutcome outcome;
};

MediaService::MediaService(Clock &clock, MediaPlayerBus *players, WindowCapture *windows,
                           ArtworkPolicy artwork, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_players(players)
    , m_scripts(std::make_unique<ScriptEngine>(players))
    , m_bridge(players, m_worker, clock)
    , m_artwork(clock, m_worker, std::move(artwork))
    , m_snapshot(PlaybackSnapshot::idle(clock.now()))
    , m_announcedSnapshot(m_snapshot)
    , m_video(clock, windows)
{
    // No now-playing widget is shown yet.
    m_worker.setParked(true);
    if (m_players) {
        connect(m_players, &MediaPlayerBus::playersChanged, this, &MediaService::playersChanged);
    }
}

MediaService::~MediaService()
{
    m_worker.stop();
    if (m_players) {
        m_players->setWatching(false);
    }
}

PlaybackSnapshot MediaService::idle() const
{
    return PlaybackSnapshot::idle(m_clock.now());
}

void MediaService::setSource(MediaSource source)
{
    m_source = source;
    announce();
}

void MediaService::setConnected(bool connected)
{
    m_connected = connected;
    updateWatching();
    announce();
}

bool MediaService::canSeek() const
{
    return m_source != MediaSource::system && m_snapshot.duration > 0;
}

void MediaService::connectTo(MediaSource source)
{
    disconnectSource(false);
    m_source = source;
    m_connected = true;
    updateWatching();
    announce();
    Q_EMIT rememberedSourceChanged(source);
    refresh();
}

void MediaService::poll()
{
    if (!m_quietUntilAnnounced) {
        refresh();
    }
}

void MediaService::refresh()
{
    if (!m_connected || m_loading) {
        return;
    }
    m_quietUntilAnnounced = false;
    const quint64 generation = m_generation;
    const quint64 request = ++m_requestID;
    m_loading = true;
    announce();

    if (m_source != MediaSource::system) {
        execute(std::nullopt, generation);
        return;
    }

    const bool asked = m_bridge.read(
        this, [this, generation, request](std::optional<PlaybackSnapshot> answer, bool silent) {
            systemAnswered(generation, request, answer, silent);
        });
    if (!asked) {
        m_loading = false;
        m_error = u"System media is unavailable on this computer. Connect a player directly."_s;
        announce();
    }
    // A system that never answers must not keep the service busy: the next refresh tries again.
    m_watchdog = m_clock.schedule(systemAnswerLimit, [this, generation, request] {
        if (m_generation != generation || m_requestID != request || !m_loading) {
            return;
        }
        ++m_generation;
        m_loading = false;
        m_error = u"System media did not respond. Connect a player directly."_s;
        announce();
        requestEnded();
    });
}

void MediaService::systemAnswered(quint64 generation, quint64 request,
                                  const std::optional<PlaybackSnapshot> &answer, bool silent)
{
    if (m_generation != generation || m_requestID != request) {
        return;
    }
    m_loading = false;
    if (answer) {
        publish(*answer, generation);
    } else {
        m_snapshot = idle();
        m_error = u"No system media metadata is available. You can connect a player directly."_s;
        // A player that comes, or one that starts or pauses, announces itself on the watched bus;
        // one that hung and goes on says nothing, so while one is silent the beat asks again.
        m_quietUntilAnnounced = m_connected && m_needed && !silent;
        announce();
    }
    requestEnded();
}

void MediaService::control(const MediaAction &action)
{
    if (!m_connected || m_loading) {
        return;
    }
    if (m_source != MediaSource::system) {
        m_loading = true;
        announce();
        execute(action, m_generation);
        return;
    }
    const quint64 generation = m_generation;
    m_bridge.send(action, this, [this, generation](bool sent) {
        if (m_generation != generation) {
            return;
        }
        if (!sent) {
            // Shown until the reading that follows answers.
            m_error = u"This playback command is unavailable."_s;
            announce();
        }
        refresh();
    });
}

void MediaService::execute(const std::optional<MediaAction> &action, quint64 generation)
{
    const MediaSource source = m_source;
    std::optional<QString> script;
    std::optional<QString> buildError;
    try {
        script = wrapped(MediaScripts::source(source, action, m_snapshot.duration), scriptTimeout);
    } catch (const DomainError &refusal) {
        buildError = refusal.message();
    }

    ScriptEngine *engine = m_scripts.get();
    QPointer<MediaService> self(this);
    m_worker.post([self, engine, source, script, buildError, generation] {
        ScriptAnswer answer;
        // Whether the application runs is asked before the script is even looked at.
        answer.running = engine->isRunning(source, scriptTimeout);
        if (answer.running && buildError) {
            answer.buildError = buildError;
        } else if (answer.running) {
            ProbeCounters::bump(Probe::appleScriptRun);
            answer.outcome = engine->run(*script);
        }
        // The worker stops before the service goes, so the service is there to be told.
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, source, answer] {
                if (self) {
                    self->scriptAnswered(generation, source, answer);
                }
            },
            Qt::QueuedConnection);
    });
}

void MediaService::scriptAnswered(quint64 generation, MediaSource source, const ScriptAnswer &answer)
{
    // Whoever replaced the generation has already reset `loading`.
    if (m_generation != generation || m_source != source) {
        return;
    }
    m_loading = false;
    if (!answer.running) {
        m_snapshot = idle();
        m_error = u"Open "_s + MediaSources::title(source) + u", then refresh."_s;
    } else if (answer.buildError) {
        m_error = *answer.buildError;
    } else if (answer.outcome.message) {
        m_error = *answer.outcome.message;
        m_snapshot = idle();
        m_video.clear();
    } else if (!answer.outcome.result) {
        m_error = u"The player returned no metadata."_s;
    } else {
        try {
            publish(MediaScripts::decode(*answer.outcome.result, source, m_clock.now()), generation);
            // The preview follows every reading; it passes over those it cannot use.
            m_video.refresh(m_snapshot, source);
            requestEnded();
            return;
        } catch (const DomainError &refusal) {
            m_error = refusal.message();
            m_snapshot = idle();
            m_video.clear();
        }
    }
    announce();
    requestEnded();
}

void MediaService::publish(PlaybackSnapshot reading, quint64 generation)
{
    // The picture fetched for this address stays on screen while the same item plays, also
    // when a reading that showed nothing came between: the address is not fetched again.
    if (reading.artworkURL && reading.artworkURL == m_artworkKey && !reading.artwork) {
        reading.artwork = m_artworkImage;
    }
    m_snapshot = std::move(reading);
    m_error.clear();
    announce();
    loadArtwork(m_snapshot.artworkURL, generation);
}

void MediaService::loadArtwork(const std::optional<QUrl> &url, quint64 stamp)
{
    // An address is fetched once: not again while it stays the same, even after a failure.
    if (url == m_artworkKey) {
        return;
    }
    m_artwork.cancel();
    m_artworkKey = url;
    m_artworkImage.reset();
    if (!url) {
        return;
    }
    m_artwork.load(*url, [this, stamp, url](const QByteArray &image) {
        if (m_generation != stamp || m_artworkKey != url) {
            return;
        }
        m_artworkImage = image;
        m_snapshot.artwork = image;
        announce();
    });
}

void MediaService::disconnectSource(bool remember)
{
    ++m_generation;
    m_connected = false;
    m_loading = false;
    m_snapshot = idle();
    m_error.clear();
    m_artwork.cancel();
    m_artworkKey.reset();
    m_artworkImage.reset();
    m_watchdog.reset();
    m_changeDue.reset();
    m_changePending = false;
    m_changeWaiting = false;
    updateWatching();
    announce();

    m_video.clear();
    m_video.setEnabled(false);
    m_video.setError(QString());

    if (remember) {
        Q_EMIT rememberedSourceChanged(std::nullopt);
    }
}

void MediaService::announce()
{
    Q_EMIT changed();
    if (m_connected != m_announcedConnected || !m_snapshot.showsTheSameAs(m_announcedSnapshot)) {
        m_announcedConnected = m_connected;
        m_announcedSnapshot = m_snapshot;
        Q_EMIT readingChanged();
    }
}

void MediaService::showReading(const PlaybackSnapshot &reading)
{
    m_connected = true;
    m_snapshot = reading;
    announce();
}

void MediaService::setNeeded(bool needed)
{
    if (needed == m_needed) {
        return;
    }
    m_needed = needed;
    // Players are asked only for a shown widget; meanwhile the worker's thread need not exist.
    m_worker.setParked(!needed);
    if (!needed) {
        m_changeDue.reset();
        m_changePending = false;
        m_changeWaiting = false;
    }
    updateWatching();
}

void MediaService::updateWatching()
{
    // Whatever came while the bus was not watched went unheard: the next beat asks again.
    m_quietUntilAnnounced = false;
    if (m_players) {
        m_players->setWatching(m_connected && m_needed);
    }
}

void MediaService::playersChanged()
{
    if (!m_connected || !m_needed || m_changePending) {
        return;
    }
    m_changePending = true;
    m_changeDue = m_clock.schedule(changeGathering, [this] {
        m_changePending = false;
        if (m_loading) {
            m_changeWaiting = true;
            return;
        }
        refresh();
    });
}

void MediaService::requestEnded()
{
    if (!m_changeWaiting) {
        return;
    }
    m_changeWaiting = false;
    // After the answer's own work, as a job of its own.
    QTimer::singleShot(0, this, &MediaService::refresh);
}
