#pragma once

#include <QMutex>
#include <QThread>
#include <deque>
#include <functional>

// A thread on which work that may block for seconds runs without holding up the main thread:
// the media service's talk to players and artwork reads, the Mail and Notes reads. Work runs one
// piece at a time, in the order it was posted, also while a piece waits for a player in a local event loop.
// The thread starts with the first piece of work, so a service that never connects starts none. While parked,
// the thread ends whenever it runs out of work, and the next piece starts it again.
class MediaWorker
{
public:
    // name: the thread's, as debuggers and process lists show it.
    explicit MediaWorker(const QString &name = QStringLiteral("Halvorn.media"));
    // Stops, as stop() does.
    ~MediaWorker();

    MediaWorker(const MediaWorker &) = delete;
    MediaWorker &operator=(const MediaWorker &) = delete;

    void post(std::function<void()> work);
    // Parked, the thread ends as soon as it has no work left. Returns at once, whatever runs.
    void setParked(bool parked);
    // Ends the thread and drops the work still queued; nothing runs after. The piece that runs
    // gives up the player call it waits on (see MediaPlayerBus), so this never waits for a
    // player's time-out.
    void stop();

    bool isStarted() const { return m_thread.isRunning(); }

private:
    // Runs the queued work on the thread, unless a piece already runs further up its stack.
    void drain();

    QThread m_thread;
    QObject *m_context;
    bool m_stopped = false;
    // Thread only: a piece of work runs.
    bool m_draining = false;
    // Guards the four below, shared with the thread.
    QMutex m_mutex;
    std::deque<std::function<void()>> m_work;
    // Work queued or running.
    int m_queued = 0;
    bool m_parked = false;
    // The thread was told to end and may still be leaving its loop.
    bool m_ending = false;
};
