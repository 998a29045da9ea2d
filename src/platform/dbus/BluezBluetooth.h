#pragma once

#include "platform/BluetoothRadio.h"

#include <QDBusConnection>
#include <QDBusMessage>

class QDBusServiceWatcher;

// Bluetooth through BlueZ: the first adapter's power and the devices paired with it that are
// connected. Once started it follows BlueZ's change signals; nothing polls.
class BluezBluetooth : public BluetoothRadio
{
    Q_OBJECT

public:
    explicit BluezBluetooth(QDBusConnection bus = QDBusConnection::systemBus(), QObject *parent = nullptr);

    void start() override;
    bool isStarted() const override { return m_started; }
    State state() const override { return m_state; }
    QList<std::optional<QString>> connectedDevices() const override { return m_devices; }
    bool canSetPower() const override { return !m_adapter.isEmpty(); }
    QCoro::Task<> reload() override;
    void setPower(bool on) override;

private Q_SLOTS:
    void somethingChanged();

private:
    QDBusConnection m_bus;
    bool m_started = false;
    State m_state = State::unknown;
    QList<std::optional<QString>> m_devices;
    QString m_adapter;
    quint64 m_generation = 0;
    bool m_reloadQueued = false;
    QDBusServiceWatcher *m_watcher = nullptr;
};
