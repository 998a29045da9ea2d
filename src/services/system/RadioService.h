#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// Wi-Fi and Bluetooth state for the quick toggles panel. Nothing polls it; the panel asks.
// Main thread only.
class RadioService : public QObject
{
    Q_OBJECT

public:
    // Reads no radio state and starts no Bluetooth manager.
    explicit RadioService(QObject *parent = nullptr);

    // Wi-Fi power; none when the machine has no Wi-Fi interface.
    const std::optional<bool> &wifi() const { return m_wifi; }
    // The joined network's name; empty when there is none.
    const QString &network() const { return m_network; }
    // The Bluetooth state as shown to the user.
    const QString &bluetooth() const { return m_bluetooth; }
    bool isBluetoothOn() const { return m_bluetoothOn; }
    // Names of the connected paired devices; empty while Bluetooth is off.
    const QStringList &devices() const { return m_devices; }
    // The last failed power change; empty after a success.
    const QString &error() const { return m_error; }
    // A Wi-Fi power change is under way.
    bool isChanging() const { return m_changing; }

Q_SIGNALS:
    void changed();

private:
    std::optional<bool> m_wifi;
    QString m_network;
    QString m_bluetooth;
    bool m_bluetoothOn = false;
    QStringList m_devices;
    QString m_error;
    bool m_changing = false;
};
