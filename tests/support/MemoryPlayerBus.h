/*
 * Answers media player queries and commands from tables that a test fills in. A query or command
 * for a named player goes through failureOf(), which decides between an error and the stored
 * properties, and the commands are written to a log first. Changing the tables emits no signal, so
 * a test that wants listeners to look again calls announce() afterwards. Reads can be held on a
 * wait condition, which gives up the mutex so that the test can keep changing players meanwhile.
 */
#pragma once

#include "platform/MediaPlayerBus.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

// Media players in memory: each a bus name with its MPRIS properties. Commands are recorded
// ("PlayPause org.mpris.MediaPlayer2.spotify", "SetPosition org.mpris.MediaPlayer2.spotify
// /track/1 95000000") and play/pause switches the status. Safe to call from the media worker
// while the test looks on.
class MemoryPlayerBus : public MediaPlayerBus
{
    Q_OBJECT

public:
    using MediaPlayerBus::MediaPlayerBus;

    void setPlayer(const QString &name, const QVariantMap &properties)
    {
        const QMutexLocker lock(&m_mutex);
        m_players.insert(name, properties);
    }
    // A failure set for the name stays, so a player added again under it still fails.
    void removePlayer(const QString &name)
    {
        const QMutexLocker lock(&m_mutex);
        m_players.remove(name);
    }
    // Every call to the player fails so.
    void setFailure(const QString &name, const PlayerFailure &failure)
    {
        const QMutexLocker lock(&m_mutex);
        m_failures.insert(name, failure);
    }
    // Affects isConnected() and players(); reads and commands for a named player go by failureOf()
    // alone.
    void setConnected(bool connected)
    {
        const QMutexLocker lock(&m_mutex);
        m_connected = connected;
    }
    QStringList calls() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // Counts reads as they begin, so those waiting on a hold and those that end in a failure are
    // included.
    int reads() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_reads;
    }
    bool isWatching() const { return m_watching; }
    // While held, property reads wait until release(), like a player that hangs; each then
    // answers what the player held when it was asked.
    void hold()
    {
        const QMutexLocker lock(&m_mutex);
        m_holding = true;
    }
    void release()
    {
        const QMutexLocker lock(&m_mutex);
        m_holding = false;
        m_released.wakeAll();
    }
    // How many reads wait on a hold.
    int waiting() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_waiting;
    }
    // A player announces a change.
    void announce() { Q_EMIT playersChanged(); }

    bool isConnected() const override
    {
        const QMutexLocker lock(&m_mutex);
        return m_connected;
    }
    PlayerAnswer<QStringList> players(std::chrono::milliseconds) override
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_connected) {
            return { {}, PlayerFailure { PlayerFailure::Kind::gone, QStringLiteral("no bus") } };
        }
        QStringList names = m_players.keys();
        // The hash yields its keys in no fixed order; sorting makes the answer the same on every
        // run.
        names.sort();
        return { names, std::nullopt };
    }
    PlayerAnswer<QVariantMap> properties(const QString &player, std::chrono::milliseconds) override
    {
        QMutexLocker lock(&m_mutex);
        ++m_reads;
        // The answer is what the player held when asked, however long it then hangs.
        const std::optional<PlayerFailure> failure = failureOf(player);
        // Copied before the wait: if the player is Playing now and the test sets it to Paused
        // during the hold, this read still answers Playing.
        const QVariantMap properties = m_players.value(player);
        ++m_waiting;
        // Checked again after each wake, so a hold() renewed before this thread gets the mutex
        // back keeps it waiting.
        while (m_holding) {
            m_released.wait(&m_mutex);
        }
        --m_waiting;
        if (failure) {
            return { {}, failure };
        }
        return { properties, std::nullopt };
    }
    // Asks the players one after another, so during a hold a batch of three shows as one waiting
    // read and stops at its first player. The mutex must not be taken here: properties() locks it
    // itself, and it is not recursive.
    QList<PlayerAnswer<QVariantMap>> propertiesOfEach(const QStringList &players,
                                                      std::chrono::milliseconds timeout) override
    {
        QList<PlayerAnswer<QVariantMap>> answers;
        for (const QString &player : players) {
            answers.append(properties(player, timeout));
        }
        return answers;
    }
    std::optional<PlayerFailure> send(const QString &player, Command command,
                                      std::chrono::milliseconds) override
    {
        const QMutexLocker lock(&m_mutex);
        // Indexed by the value of the command, so the order here has to follow that of the Command
        // enum.
        static const char *const names[] = { "PlayPause", "Next", "Previous" };
        // Logged before the failure check, so calls() also shows commands that the player refused.
        m_calls.append(QString::fromLatin1(names[int(command)]) + u' ' + player);
        if (const std::optional<PlayerFailure> failure = failureOf(player)) {
            return failure;
        }
        // Next and Previous are only logged. PlayPause turns Playing into Paused and anything
        // else, a missing status included, into Playing.
        if (command == Command::playPause) {
            // The subscript would add an empty player for an unknown name; failureOf() has already
            // ruled that out.
            QVariantMap &properties = m_players[player];
            const bool playing
                = properties.value(QStringLiteral("PlaybackStatus")) == QStringLiteral("Playing");
            properties.insert(QStringLiteral("PlaybackStatus"),
                              playing ? QStringLiteral("Paused") : QStringLiteral("Playing"));
        }
        return std::nullopt;
    }
    std::optional<PlayerFailure> setPosition(const QString &player, const QString &trackId,
                                             qint64 microseconds, std::chrono::milliseconds) override
    {
        const QMutexLocker lock(&m_mutex);
        m_calls.append(QStringLiteral("SetPosition %1 %2 %3").arg(player, trackId).arg(microseconds));
        if (const std::optional<PlayerFailure> failure = failureOf(player)) {
            return failure;
        }
        // Stored as a 64-bit integer in microseconds, replacing the old position. The track id
        // goes into the log only and is not compared with the player's properties.
        m_players[player].insert(QStringLiteral("Position"), QVariant::fromValue(microseconds));
        return std::nullopt;
    }
    // Logs the offset and reports a failure if there is one; the stored Position does not move.
    std::optional<PlayerFailure> seek(const QString &player, qint64 microseconds,
                                      std::chrono::milliseconds) override
    {
        const QMutexLocker lock(&m_mutex);
        m_calls.append(QStringLiteral("Seek %1 %2").arg(player).arg(microseconds));
        return failureOf(player);
    }
    void setWatching(bool watching) override { m_watching = watching; }

private:
    // Call with the mutex held. A failure set by the test comes before the check for existence, so
    // it also applies to a name that was never added; any other unknown name answers as gone.
    std::optional<PlayerFailure> failureOf(const QString &player) const
    {
        if (m_failures.contains(player)) {
            return m_failures.value(player);
        }
        if (!m_players.contains(player)) {
            return PlayerFailure { PlayerFailure::Kind::gone, QString() };
        }
        return std::nullopt;
    }

    mutable QMutex m_mutex;
    QWaitCondition m_released;
    bool m_holding = false;
    int m_waiting = 0;
    bool m_connected = true;
    QHash<QString, QVariantMap> m_players;
    QHash<QString, PlayerFailure> m_failures;
    QStringList m_calls;
    int m_reads = 0;
    bool m_watching = false;
};
