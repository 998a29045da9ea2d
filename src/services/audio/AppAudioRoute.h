#pragma once

#include "services/audio/AppVolumeRecovery.h"
#include "services/audio/AudioProcessEntry.h"

#include <QMap>
#include <functional>
#include <memory>
#include <optional>

class ProcessExitWatch;
class QObject;
class SoundServer;

// One app's own volume: the levels its streams play at by themselves (the originals), and the
// volume the user chose, which every stream of the app plays at as original x volume, so the
// balance between them stays. The sound server mixes each stream at its own level, so nothing
// is tapped or replayed. Main thread only; the controller owns every route.
//
// The sound server remembers an app's last level and gives it to the app's next stream
// (PulseAudio's and PipeWire's stream restore), also in the app's next run: after each level
// this route writes, the server is told the app's own level again. A stream that starts in
// between may still start at a level this route wrote: its original is then the one that level
// was made from, never the level itself.
class AppAudioRoute
{
public:
    // A level the route wrote (or saw another mixer set) and the original it stands for.
    struct Echo
    {
        QList<quint32> level;
        QList<quint32> original;
    };

    // Notes nothing yet; the route holds for one run of the process (its start time from
    // `procRoot`) on the server's present connection.
    AppAudioRoute(const AudioProcessEntry &process, const SoundServer &server, const QString &procRoot);
    ~AppAudioRoute();
    AppAudioRoute(const AppAudioRoute &) = delete;
    AppAudioRoute &operator=(const AppAudioRoute &) = delete;

    const AudioProcessEntry &process() const { return m_process; }
    // Ends when the app's process does; null for an app without a process.
    ProcessExitWatch *exitWatch() const { return m_exit.get(); }
    double volume() const { return m_volume; }
    // The run of the sound server the route's levels were written on.
    quint32 cookie() const { return m_cookie; }
    // Whether a level was ever written for the app, so it needs a recovery record.
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    // The app's own levels of each stream the route knows.
    QMap<quint32, QList<quint32>> originals() const;

    // Notes the app's streams that the route does not know yet, with their originals, and
    // forgets streams that are gone; the streams it noted.
    QList<quint32> follow(const QList<SoundStream> &streams);
    // Takes in what another mixer set on the app's streams since the route's own writes were
    // answered: the volume becomes that stream's level over its original, and an original below
    // the level is raised to it (the route never plays an app louder than its own level). True
    // when the volume or an original changed.
    bool followOutside(const QList<SoundStream> &streams);
    // Has the server remember each stream's original as the app's own level again, after another
    // mixer changed one (which may have raised it).
    void rememberOriginals(SoundServer &server, QObject *context) const;
    // Whether every stream the app has is muted by its own switch, which only other mixers set.
    bool isMutedElsewhere(const QList<SoundStream> &streams) const;
    // Whether the route still fits: the same run of the process, the same connection.
    bool isValid(const SoundServer &server) const;

    // The levels of a stream at a volume: each channel's original times the volume.
    static QList<quint32> scaled(const QList<quint32> &original, double volume);
    // The original behind a stream that starts at `level`: that of the first echo with exactly
    // that level (the most recent come first), or none when the level is the app's own.
    static std::optional<QList<quint32>> originalOf(const QList<quint32> &level, const QList<Echo> &echoes);

    // Takes over the originals another route of the same app noted, while that one is still
    // giving them back.
    void inherit(const AppAudioRoute &earlier);

    // Plays every noted stream (or the given ones) at `volume`; `written` hears each answer with
    // its stream, once the server remembers the app's own level again. How many writes went out.
    int apply(SoundServer &server, double volume, QObject *context,
              const std::function<void(quint32 stream, int error)> &written, const QList<quint32> &only = {});
    // Gives every stream that still exists its original levels, and from then on lets the server
    // remember what they play at. `done` hears whether all are
    // back (a stream that went meanwhile counts as back); it may run before this returns.
    void restore(SoundServer &server, QObject *context, std::function<void(bool released)> done);

    // The route as the recovery file keeps it.
    AppVolumeRecovery::App record() const;

private:
    struct Stream
    {
        QList<quint32> original;
        // The level the server last took from the route; empty before the first.
        QList<quint32> written;
        // The route's writes still unanswered: until then the server's word may be older.
        int pending = 0;
        // Where the server remembers the app's level (SoundStream::memory).
        QString memory = QString();
    };
    using Streams = QMap<quint32, Stream>;

    void remember(const QList<quint32> &level, const QList<quint32> &original);

    AudioProcessEntry m_process;
    QString m_procRoot;
    std::optional<quint64> m_start;
    quint64 m_connection;
    quint32 m_cookie;
    // Shared with the answers of writes still under way, which may outlive the route.
    std::shared_ptr<Streams> m_streams;
    // Most recent first, a few at most.
    QList<Echo> m_echoes;
    double m_volume = 1.0;
    bool m_changed = false;
    std::unique_ptr<ProcessExitWatch> m_exit;
};
