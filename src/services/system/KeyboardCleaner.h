#pragma once

#include <QObject>
#include <QString>

// Locks the keyboard for a while so it can be wiped. Main thread only.
class KeyboardCleaner : public QObject
{
    Q_OBJECT

public:
    // Length of one lock in seconds.
    static constexpr int lockSeconds = 45;

    // Installs nothing.
    explicit KeyboardCleaner(QObject *parent = nullptr);

    // A lock is running.
    bool isActive() const { return m_active; }
    // Whole seconds left in the lock; keeps its last value after a lock ends.
    int remaining() const { return m_remaining; }
    // Why the last start failed; empty after a successful start.
    const QString &error() const { return m_error; }

    // Ends a running lock and publishes that none runs; harmless when idle.
    void stop();

Q_SIGNALS:
    void changed();

private:
    bool m_active = false;
    int m_remaining = lockSeconds;
    QString m_error;
};
