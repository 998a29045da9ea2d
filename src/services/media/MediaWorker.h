#pragma once

#include <QMutex>
#include <QThread>
#include <functional>

// The one thread on which the media service talks to players and reads artwork files: work
// that may block for seconds never holds up the main thread, and runs one piece at a time, in
// the order it was posted. The thread starts with the first piece of work, so a service that
// never connects starts none. While parked, the thread ends whenever it runs out of work, and
// the next piece starts it again.
class MediaWorker
{
public:
    MediaWorker();
    // Waits for the piece of work that runs, if any; what is still queued is dropped.
    ~MediaWorker();

    MediaWorker(const MediaWorker &) = delete;
    MediaWorker &operator=(const MediaWorker &) = delete;

    void post(std::function<void()> work);
    // Parked, the thread ends as soon as it has no work left. Returns at once, whatever runs.
    void setParked(bool parked);
    // Waits for the piece of work that runs, if any, and drops the rest; nothing runs after.
    void stop();

    bool isStarted() const { return m_thread.isRunning(); }

private:
    void finished();

    QThread m_thread;
    QObject *m_context;
    bool m_stopped = false;
    // Guards the three below, shared with the thread.
    QMutex m_mutex;
    int m_queued = 0;
    bool m_parked = false;
    // The thread was told to end and may still be leaving its loop.
    bool m_ending = false;
};
