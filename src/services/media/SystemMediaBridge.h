#pragma once

#include "services/media/MediaAction.h"
#include "services/media/PlaybackSnapshot.h"

#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>

class Clock;
class MediaPlayerBus;
class MediaWorker;
class QObject;

// The desktop's own now-playing information: of the players on the session bus, the first
// (by bus name) that plays, else the first that is paused. The players are asked side by side,
// each with a short time allowed, and one that does not answer in time is passed over for that
// reading, so a hung player never blanks the others. Readings and commands go out on the media
// worker and their answers come back on the main thread.
class SystemMediaBridge
{
public:
    // How long the bus and each player may take to answer a reading, well within the time the
    // service waits for the whole reading.
    static constexpr std::chrono::milliseconds playerTimeout { 1500 };
    // How long the chosen player may take to take a command.
    static constexpr std::chrono::seconds callTimeout { 10 };

    // Without players, or without a session bus, nothing can be read or sent.
    SystemMediaBridge(MediaPlayerBus *players, MediaWorker &worker, Clock &clock);

    // Asks for a reading and returns at once: true when the question went out, and
    // `completion` then runs once on the main thread with the reading stamped at its arrival,
    // or with none when no player plays or is paused, and with whether a player was passed over
    // for not answering in time; it does not run once `context` is gone. False when there is no
    // bus to ask; `completion` never runs then.
    bool read(QObject *context, std::function<void(std::optional<PlaybackSnapshot>, bool silent)> completion);

    // Sends play/pause, next or previous to the player a reading would pick; a seek is never
    // sent. `done` runs on the main thread with whether the player took the command (at once
    // for what cannot be sent), unless `context` is gone.
    void send(const MediaAction &action, QObject *context, std::function<void(bool sent)> done);

private:
    MediaPlayerBus *m_players;
    MediaWorker &m_worker;
    Clock &m_clock;
};
