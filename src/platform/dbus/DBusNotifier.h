#pragma once

#include "platform/Notifier.h"

#include <QDBusConnection>

// Notifications through the desktop's notification server (org.freedesktop.Notifications).
class DBusNotifier : public Notifier
{
    Q_OBJECT

public:
    explicit DBusNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                          QObject *parent = nullptr);

    // Sends the notification without waiting for the server's answer.
    void post(const QString &title, const QString &body) override;
    QCoro::Task<bool> deliver(const QString &title, const QString &body) override;
    // True when a notification server answers; throws a DomainError when there is no session
    // bus to ask.
    QCoro::Task<bool> requestPermission() override;

private:
    QDBusConnection m_bus;
};
