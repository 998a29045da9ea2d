#pragma once

#include "services/media/ArtworkLoader.h"
#include "services/media/BrowserVideoPreview.h"
#include "services/media/MediaAction.h"
#include "services/media/MediaSource.h"
#include "services/media/MediaWorker.h"
#include "services/media/PlaybackSnapshot.h"
#include "services/media/ScriptEngine.h"
#include "services/media/SystemMediaBridge.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class Clock;
class MediaPlayerBus;
class ScheduledWork;
class WindowCapture;

// The one observable object behind every now-playing widget: follows one source at a time,
// keeps its latest reading, sends the user's playback commands to it and fetches the artwork a
// reading names. At most one reading or command is in flight (`loading`); every answer is
// checked against the connection's generation (and, for the system source, the request) before
// it may change anything, so the answers of an earlier connection, an earlier request or one
// given up on are dropped. Main thread only; players are talked to on the media worker.
class MediaService : public QObject
{
    Q_OBJECT

public:
    using Action = MediaAction;

    // How long the system source may take to answer before the request is given up.
    static constexpr std::chrono::seconds systemAnswerLimit { 5 };
    // How long each call of a script to a player may take.
    static constexpr std::chrono::seconds scriptTimeout { 10 };

    // Disconnected, following the system source, nothing playing; starts nothing. Without
    // players (a test-mode store) no source can be read; without a window capture no browser
    // video can be shown.
    MediaService(Clock &clock, MediaPlayerBus *players, WindowCapture *windows = nullptr,
                 ArtworkPolicy artwork = ArtworkPolicy::standard(), QObject *parent = nullptr);
    ~MediaService() override;

    const PlaybackSnapshot &snapshot() const { return m_snapshot; }
    // The source followed, or last followed.
    MediaSource source() const { return m_source; }
    void setSource(MediaSource source);
    // Whether the service follows `source`.
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected);
    // A reading or a command is in flight.
    bool isLoading() const { return m_loading; }
    // The message to show; empty when there is none.
    const QString &error() const { return m_error; }
    // Whether the reading can be moved: a source other than the system's, with a timeline.
    bool canSeek() const;

    BrowserVideoPreview &video() { return m_video; }

    // Follows `source` from now on: drops the previous connection silently, announces the
    // source to remember and asks for a first reading.
    void connectTo(MediaSource source);
    // Asks the followed source for a fresh reading, unless disconnected or busy.
    void refresh();
    // The heartbeat's reading: as refresh(), except while the system source had no player that
    // plays or pauses and a shown widget has the bus watched, which tells when a player comes
    // or changes; the reading waits for that news instead of asking every beat.
    void poll();
    // Sends the command to the followed source, unless disconnected or busy.
    void control(const MediaAction &action);
    // Stops following the source: not connected, not loading, nothing playing, no error, the
    // video preview cleared and switched off, every answer still under way dropped. `source`
    // is kept. With `remember` true the remembered source is forgotten
    // (rememberedSourceChanged with none).
    void disconnectSource(bool remember);

    // Shows a fixed reading as if a player were connected and played it, without asking any
    // player: the widget library's previews.
    void showReading(const PlaybackSnapshot &reading);

    // Whether a now-playing widget is shown. Only then does a change a player announces lead
    // to a fresh reading (after a short pause that gathers a burst of announcements).
    void setNeeded(bool needed);
    bool isNeeded() const { return m_needed; }

    // The engine that runs the scripts; it belongs to the worker, so look only while idle.
    const ScriptEngine &scripts() const { return *m_scripts; }

Q_SIGNALS:
    // Anything published changed: the state, the error, the reading or the connection.
    void changed();
    // What the tiles show changed: the connection, or a reading that shows something else (a
    // paused player read again does not).
    void readingChanged();
    // The source to remember for the next start changed: the chosen one, or none.
    void rememberedSourceChanged(std::optional<MediaSource> source);

private:
    struct ScriptAnswer;

    void execute(const std::optional<MediaAction> &action, quint64 generation);
    void scriptAnswered(quint64 generation, MediaSource source, const ScriptAnswer &answer);
    void systemAnswered(quint64 generation, quint64 request, const std::optional<PlaybackSnapshot> &answer,
                        bool silent);
    void publish(PlaybackSnapshot reading, quint64 generation);
    void loadArtwork(const std::optional<QUrl> &url, quint64 stamp);
    void requestEnded();
    void playersChanged();
    void updateWatching();
    // Tells the observers: changed(), and readingChanged() when that is due.
    void announce();
    PlaybackSnapshot idle() const;

    Clock &m_clock;
    MediaPlayerBus *m_players;
    // Declared first so that it is there for the parts below; stopped first of all when the
    // service goes, so no work runs on a part that is gone.
    MediaWorker m_worker;
    std::unique_ptr<ScriptEngine> m_scripts;
    SystemMediaBridge m_bridge;
    ArtworkLoader m_artwork;

    PlaybackSnapshot m_snapshot;
    // What readingChanged() last told.
    PlaybackSnapshot m_announcedSnapshot;
    bool m_announcedConnected = false;
    MediaSource m_source = MediaSource::system;
    bool m_connected = false;
    bool m_loading = false;
    QString m_error;
    BrowserVideoPreview m_video;

    quint64 m_generation = 1;
    quint64 m_requestID = 1;
    std::optional<QUrl> m_artworkKey;
    // The picture fetched for that address, once it came.
    std::optional<QByteArray> m_artworkImage;
    std::unique_ptr<ScheduledWork> m_watchdog;

    bool m_needed = false;
    // The last system reading found no player that plays or pauses, while the bus was watched.
    bool m_quietUntilAnnounced = false;
    // A player announced a change: a reading follows shortly, or after the one under way.
    std::unique_ptr<ScheduledWork> m_changeDue;
    bool m_changePending = false;
    bool m_changeWaiting = false;
};
