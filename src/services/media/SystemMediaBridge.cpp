/*
 * Finds the player that currently plays on the desktop, reads it and sends it simple commands. The
 * blocking bus calls run as jobs on the media worker, and the results return through the context
 * object's event loop. Each job looks for the player afresh, so a command goes to whichever player
 * is in front when the job runs, not to the one last read.
 */
#include "services/media/SystemMediaBridge.h"

#include "platform/Clock.h"
#include "platform/MediaPlayerBus.h"
#include "services/media/MediaWorker.h"
#include "services/media/MprisValues.h"

#include <QObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

struct Chosen
{
    QString player;
    QVariantMap properties;
};

// The first player that plays, else the first that is paused. `silent` tells whether a player
// passed over did not answer in time.
std::optional<Chosen> nowPlaying(MediaPlayerBus &players, bool *silent = nullptr)
{
    const PlayerAnswer<QStringList> names = players.players(SystemMediaBridge::playerTimeout);
    // Answers are matched to names by index, so the order of the names decides between players of
    // the same status.
    const QList<PlayerAnswer<QVariantMap>> reads
        = players.propertiesOfEach(names.value, SystemMediaBridge::playerTimeout);
    std::optional<Chosen> paused;
    for (qsizetype index = 0; index < reads.size(); ++index) {
        const PlayerAnswer<QVariantMap> &read = reads.at(index);
        if (read.failure) {
            // The flag is only ever raised here, so the caller has to start it at false.
            if (silent && read.failure->kind == PlayerFailure::Kind::noAnswer) {
                *silent = true;
            }
            continue;
        }
        const QString status = MprisValues::status(read.value);
        if (status == u"Playing"_s) {
            // Ends the search, so failures of players further down the list do not raise the flag.
            return Chosen { names.value.at(index), read.value };
        }
        if (status == u"Paused"_s && !paused) {
            paused = Chosen { names.value.at(index), read.value };
        }
    }
    return paused;
}

} // namespace

SystemMediaBridge::SystemMediaBridge(MediaPlayerBus *players, MediaWorker &worker, Clock &clock)
    : m_players(players)
    , m_worker(worker)
    , m_clock(clock)
{
}

bool SystemMediaBridge::read(QObject *context,
                             std::function<void(std::optional<PlaybackSnapshot>, bool silent)> completion)
{
    // After false the completion is never called; the caller has to deal with that case itself.
    if (!m_players || !m_players->isConnected()) {
        return false;
    }
    // The job captures these pointers and not the bridge, so the bus and the clock have to live
    // until it has run.
    MediaPlayerBus *players = m_players;
    Clock *clock = &m_clock;
    QPointer<QObject> guard(context);
    m_worker.post([players, clock, guard, completion = std::move(completion)] {
        bool silent = false;
        const std::optional<Chosen> chosen = nowPlaying(*players, &silent);
        if (!guard) {
            return;
        }
        // Queued to the context's thread, so the completion and the clock are not used on the
        // worker.
        QMetaObject::invokeMethod(
            guard.data(),
            [clock, chosen, silent, completion] {
                if (!chosen) {
                    completion(std::nullopt, silent);
                    return;
                }
                completion(PlaybackSnapshot::system(chosen->properties, chosen->player, clock->now()),
                           silent);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void SystemMediaBridge::send(const MediaAction &action, QObject *context, std::function<void(bool sent)> done)
{
    std::optional<MediaPlayerBus::Command> command;
    switch (action.kind) {
    case MediaAction::Kind::toggle:
        command = MediaPlayerBus::Command::playPause;
        break;
    case MediaAction::Kind::next:
        command = MediaPlayerBus::Command::next;
        break;
    case MediaAction::Kind::previous:
        command = MediaPlayerBus::Command::previous;
        break;
    case MediaAction::Kind::seek:
        break;
    }
    // A seek has no command here and ends in this branch. `done` is then called at once, before
    // send() returns, unlike the queued call below.
    if (!command || !m_players || !m_players->isConnected()) {
        done(false);
        return;
    }
    MediaPlayerBus *players = m_players;
    QPointer<QObject> guard(context);
    m_worker.post([players, guard, command = *command, done = std::move(done)] {
        const std::optional<Chosen> chosen = nowPlaying(*players);
        // The bus returns a failure or nothing, so an empty result means that the command was
        // sent.
        const bool sent = chosen && !players->send(chosen->player, command, callTimeout);
        // The command has gone out by now; a vanished context only loses the report.
        if (!guard) {
            return;
        }
        QMetaObject::invokeMethod(
            guard.data(), [done, sent] { done(sent); }, Qt::QueuedConnection);
    });
}
