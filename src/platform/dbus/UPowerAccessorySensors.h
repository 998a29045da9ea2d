#pragma once

#include "platform/AccessorySensors.h"

#include <QDBusConnection>

// Accessory batteries through UPower: every power device that does not power this computer.
class UPowerAccessorySensors : public AccessorySensors
{
public:
    explicit UPowerAccessorySensors(QDBusConnection bus = QDBusConnection::systemBus());

    QCoro::Task<QList<AccessoryBattery>> batteries() override;

    // A reading's identity from its device's object path, the same in every run.
    static quint64 identity(const QString &path);

private:
    QDBusConnection m_bus;
};
