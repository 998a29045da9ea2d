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

// One app's own volume: the levels its streams had when the route started (the originals), and
// the volume the user chose, which every stream of the app plays at as original x volume, so
// the balance between them stays. The sound server mixes each stream at its own level, so
// nothing is tapped or replayed. Main thread only; the controller owns every route.
class AppAudioRoute
{
public:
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
    // Whether a level was ever written for the app, so it needs a recovery record.
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    const QMap<quint32, QList<quint32>> &originals() const { return m_originals; }

    // Notes the levels of the app's streams that the route does not know yet as their originals
    // and forgets streams that are gone; the streams it noted.
    QList<quint32> follow(const QList<SoundStream> &streams);
    // Whether the route still fits: the same run of the process, the same connection.
    bool isValid(const SoundServer &server) const;

    // The levels of a stream at a volume: each channel's original times the volume.
    static QList<quint32> scaled(const QList<quint32> &original, double volume);

    // Takes over the originals another route of the same app noted, while that one is still
    // giving them back.
    void inherit(const AppAudioRoute &earlier);

    // Plays every noted stream (or the given ones) at `volume`; `written` hears each answer with
    // its stream. How many writes went out.
    int apply(SoundServer &server, double volume, QObject *context,
              const std::function<void(quint32 stream, int error)> &written, const QList<quint32> &only = {});
    // Gives every stream that still exists its original levels. `done` hears whether all are
    // back (a stream that went meanwhile counts as back); it may run before this returns.
    void restore(SoundServer &server, QObject *context, std::function<void(bool released)> done);

    // The route as the recovery file keeps it.
    AppVolumeRecovery::App record() const;

private:
    AudioProcessEntry m_process;
    QString m_procRoot;
    std::optional<quint64> m_start;
    quint64 m_connection;
    quint32 m_cookie;
    QMap<quint32, QList<quint32>> m_originals;
    double m_volume = 1.0;
    bool m_changed = false;
    std::unique_ptr<ProcessExitWatch> m_exit;
};
