#pragma once

#include "platform/WifiRadio.h"

#include <QDBusConnection>

// Wi-Fi through NetworkManager: the radio switch is its "WirelessEnabled", the network the
// active access point of its first Wi-Fi device.
class NetworkManagerWifi : public WifiRadio
{
public:
    explicit NetworkManagerWifi(QDBusConnection bus = QDBusConnection::systemBus());

    QCoro::Task<Reading> read() override;
    QCoro::Task<> setPower(bool on) override;

private:
    QDBusConnection m_bus;
};
