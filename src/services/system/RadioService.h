#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class BluetoothRadio;
class Clock;
class ScheduledWork;
class WifiRadio;

// Wi-Fi and Bluetooth state for the quick toggles tile and panel. Nothing polls it: readings are
// taken when a view asks, when Bluetooth reports a change once it is followed, and after each
// power change. Main thread only; the radios answer later, so nothing here waits on the bus.
class RadioService : public QObject
{
    Q_OBJECT

public:
    // NetworkManager and BlueZ on the system bus. Reads nothing yet.
    explicit RadioService(Clock &clock, QObject *parent = nullptr);
    RadioService(std::unique_ptr<WifiRadio> wifi, std::unique_ptr<BluetoothRadio> bluetooth, Clock &clock,
                 QObject *parent = nullptr);
    ~RadioService() override;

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
    // Bluetooth is followed, its state is on or off, and its adapter's power can be switched.
    bool canSetBluetooth() const;
    // Read and found missing: no Wi-Fi interface.
    bool isWifiMissing() const { return m_wifiRead && !m_wifi; }

    // Reads Wi-Fi again, and Bluetooth: followed from the first call on, since Bluetooth here
    // needs no permission to be read.
    void refresh();
    // Starts following Bluetooth the first time; refreshes after that.
    void enableBluetoothAccess();
    // Refreshes unless that was done before: what a view showing the radios' state asks for
    // each time it is made.
    void follow();
    // Switches Wi-Fi power; does nothing while a change runs. The outcome shows in error().
    void setWiFi(bool on);
    // Switches Bluetooth power and checks a second later that the adapter followed.
    void setBluetooth(bool on);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> readWifi();
    QCoro::Task<> changeWifi(bool on);
    QCoro::Task<> checkBluetooth(bool on);
    void bluetoothChanged();

    std::unique_ptr<WifiRadio> m_wifiRadio;
    std::unique_ptr<BluetoothRadio> m_bluetoothRadio;
    Clock &m_clock;
    std::optional<bool> m_wifi;
    bool m_wifiRead = false;
    bool m_followed = false;
    QString m_network;
    QString m_bluetooth;
    bool m_bluetoothOn = false;
    QStringList m_devices;
    QString m_error;
    bool m_changing = false;
    // Only the latest Wi-Fi reading is published.
    quint64 m_wifiGeneration = 0;
    quint64 m_checkCount = 0;
    std::map<quint64, std::unique_ptr<ScheduledWork>> m_checks;
};
