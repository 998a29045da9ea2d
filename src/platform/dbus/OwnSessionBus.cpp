#include "platform/dbus/OwnSessionBus.h"

#include <QUuid>

OwnSessionBus::OwnSessionBus(const QString &purpose)
    // A name reused would hand back another owner's connection.
    : m_name(QStringLiteral("halvorn-%1-%2").arg(purpose, QUuid::createUuid().toString(QUuid::WithoutBraces)))
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name))
{
}

OwnSessionBus::~OwnSessionBus()
{
    QDBusConnection::disconnectFromBus(m_name);
}
