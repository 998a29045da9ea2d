#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class Clock;
class KeyboardGrab;
class ScheduledWork;

// Locks the keyboard for a while so it can be wiped: every key goes nowhere until the time is
// up, Escape is pressed or stop() is called. The views cover each display while isActive().
// Main thread only.
class KeyboardCleaner : public QObject
{
    Q_OBJECT

public:
    // Length of one lock in seconds.
    static constexpr int lockSeconds = 45;

    // Holds the keyboard through `grab`, which outlives the cleaner; without one (no X11 session)
    // every start fails with the reason. Installs nothing yet.
    KeyboardCleaner(KeyboardGrab *grab, Clock &clock, QObject *parent = nullptr);
    ~KeyboardCleaner() override;

    // A lock is running.
    bool isActive() const { return m_active; }
    // Whole seconds left in the lock; keeps its last value after a lock ends.
    int remaining() const { return m_remaining; }
    // Why the last start failed; empty after a successful start.
    const QString &error() const { return m_error; }

    // Begins a lock, or says in error() why it cannot. Does nothing while one runs.
    void start();
    // Ends a running lock and gives the keyboard back; harmless when idle.
    void stop();

Q_SIGNALS:
    void changed();

private:
    void countDown();

    KeyboardGrab *m_grab;
    Clock &m_clock;
    std::unique_ptr<ScheduledWork> m_tick;
    // Time since boot at which the lock ends.
    std::chrono::milliseconds m_deadline {};
    bool m_active = false;
    int m_remaining = lockSeconds;
    QString m_error;
};
