#pragma once

#include "platform/SystemPower.h"

#include <QDBusConnection>

// Sleep through logind, which lets the user of the active session suspend without privileges.
class LogindPower : public SystemPower
{
public:
    explicit LogindPower(QDBusConnection bus = QDBusConnection::systemBus());

    QCoro::Task<QString> suspend() override;

private:
    QDBusConnection m_bus;
};
