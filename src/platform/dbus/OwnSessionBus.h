#pragma once

#include <QDBusConnection>
#include <QString>

// A session bus connection of its own, for a thread other than the main one that calls and waits
// for the answer. The shared connection (QDBusConnection::sessionBus()) keeps the last blocking
// call's error in one member without a lock, so blocking calls made on it from two threads at
// once free an error text twice and corrupt the heap: the main thread keeps the shared one to
// itself. Closed when this goes.
class OwnSessionBus
{
public:
    // `purpose` tells the connection apart in the process's list ("keyring").
    explicit OwnSessionBus(const QString &purpose);
    ~OwnSessionBus();

    OwnSessionBus(const OwnSessionBus &) = delete;
    OwnSessionBus &operator=(const OwnSessionBus &) = delete;

    // Not connected when the bus cannot be reached.
    const QDBusConnection &connection() const { return m_connection; }

private:
    QString m_name;
    QDBusConnection m_connection;
};
