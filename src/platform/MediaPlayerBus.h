#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <optional>

// Why a call to a media player gave no answer.
struct PlayerFailure
{
    enum class Kind
    {
        // Nothing came back within the time allowed.
        noAnswer,
        // The player is no longer there.
        gone,
        // The player or the bus answered with an error.
        refused,
    };

    Kind kind = Kind::refused;
    // The bus's own text; may be empty.
    QString message;
};

// An answer of a media player: its value, or why there is none.
template<typename Value>
struct PlayerAnswer
{
    Value value {};
    std::optional<PlayerFailure> failure;
};

// The media players of the desktop session, each known by its bus name
// ("org.mpris.MediaPlayer2.spotify", "org.mpris.MediaPlayer2.chromium.instance4711"), with the
// commands every player understands. The calls block until the player answers or the time
// allowed runs out, so they belong on a worker thread; they may be made from any one thread
// at a time. While a call waits, the calling thread's event loop runs, and telling the thread
// to end (QThread::quit) gives the call up at once with no answer, so a thread that talks to a
// hung player can still be stopped without waiting for it. playersChanged() arrives on the
// thread the object lives on.
class MediaPlayerBus : public QObject
{
    Q_OBJECT

public:
    enum class Command
    {
        playPause,
        next,
        previous,
    };

    using QObject::QObject;

    // Whether there is a session bus to ask at all.
    virtual bool isConnected() const = 0;

    // The bus names of the players running now, sorted.
    virtual PlayerAnswer<QStringList> players(std::chrono::milliseconds timeout) = 0;

    // The player's properties as MPRIS names them ("PlaybackStatus", "Position" in
    // microseconds, "Rate", "Metadata"), in plain Qt values: "Metadata" is a map, lists of
    // text are string lists and object paths are text.
    virtual PlayerAnswer<QVariantMap> properties(const QString &player, std::chrono::milliseconds timeout)
        = 0;
    // The properties of each player, in the same order, asked of all at once: a player that
    // hangs costs its own time allowed, never the others'.
    virtual QList<PlayerAnswer<QVariantMap>> propertiesOfEach(const QStringList &players,
                                                              std::chrono::milliseconds timeout)
        = 0;

    virtual std::optional<PlayerFailure> send(const QString &player, Command command,
                                              std::chrono::milliseconds timeout)
        = 0;
    // Moves the track `trackId` to the position, in microseconds from its start.
    virtual std::optional<PlayerFailure> setPosition(const QString &player, const QString &trackId,
                                                     qint64 microseconds, std::chrono::milliseconds timeout)
        = 0;
    // Moves the playing track by the offset, in microseconds; for players whose track has no id.
    virtual std::optional<PlayerFailure> seek(const QString &player, qint64 microseconds,
                                              std::chrono::milliseconds timeout)
        = 0;

    // While watching, every change a player announces, and a player that comes or goes, is told
    // through playersChanged().
    virtual void setWatching(bool watching) = 0;

Q_SIGNALS:
    void playersChanged();
};
