/*
 * Reads and switches the Wi-Fi radio over D-Bus, as coroutines that leave the thread free while an
 * answer is pending. Both operations first walk the device list for a Wi-Fi device and go no
 * further without one. Reading then goes from the manager's switch to the device's active access
 * point and on to its name, and gives an empty result when the switch cannot be read. Switching
 * writes the manager's property and reports trouble by throwing DomainError. No result is kept
 * between calls, so each call looks the device up again.
 */
#include "platform/dbus/NetworkManagerWifi.h"

#include "model/common/DomainError.h"
#include "platform/dbus/DBusCalls.h"

#include <QDBusObjectPath>

using namespace Qt::StringLiterals;

namespace {

const QString networkManagerService = u"org.freedesktop.NetworkManager"_s;
const QString managerPath = u"/org/freedesktop/NetworkManager"_s;
const QString managerInterface = u"org.freedesktop.NetworkManager"_s;
const QString networkDeviceInterface = u"org.freedesktop.NetworkManager.Device"_s;
const QString wirelessInterface = u"org.freedesktop.NetworkManager.Device.Wireless"_s;
const QString accessPointInterface = u"org.freedesktop.NetworkManager.AccessPoint"_s;

constexpr uint wifiDeviceType = 2;
// Switching the radio can take NetworkManager a moment, and may wait for the user's
// authorisation.
constexpr int powerTimeout = 25'000;

// The object path of the first Wi-Fi device; empty when there is none.
QCoro::Task<QString> wifiDevice(QDBusConnection bus)
{
    // Literals stay out of co_await expressions, which GCC 12 miscompiles.
    const QString getDevices = u"GetDevices"_s;
    const QString deviceType = u"DeviceType"_s;
    const QDBusMessage answer
        = co_await DBusCalls::call(bus, networkManagerService, managerPath, managerInterface, getDevices);
    // A failed call ends like an empty device list, so callers see "no Wi-Fi device" in both
    // cases.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        co_return QString();
    }
    const QStringList devices = DBusCalls::plain(answer.arguments().constFirst()).toStringList();
    for (const QString &device : devices) {
        // Devices are asked one after another, so the search stops at the first match. An invalid
        // answer converts to 0, which is not the Wi-Fi type, and the device is passed over.
        const QVariant type = co_await DBusCalls::property(bus, networkManagerService, device,
                                                           networkDeviceInterface, deviceType);
        if (type.toUInt() == wifiDeviceType) {
            co_return device;
        }
    }
    co_return QString();
}

} // namespace

NetworkManagerWifi::NetworkManagerWifi(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

QCoro::Task<WifiRadio::Reading> NetworkManagerWifi::read()
{
    // Only copies are used across the awaits: the radio may go before the answers come.
    const QDBusConnection bus = m_bus;
    const QString enabledName = u"WirelessEnabled"_s;
    const QString activeName = u"ActiveAccessPoint"_s;
    const QString ssidName = u"Ssid"_s;
    const QString device = co_await wifiDevice(bus);
    if (device.isEmpty()) {
        co_return Reading {};
    }
    Reading reading;
    const QVariant enabled = co_await DBusCalls::property(bus, networkManagerService, managerPath,
                                                          managerInterface, enabledName);
    if (!enabled.isValid()) {
        co_return Reading {};
    }
    // From here the power state is set, so a radio that is off differs from the empty reading
    // returned above. The dereference below relies on this.
    reading.power = enabled.toBool();
    // With the radio off no network is joined, whatever access point the device still names.
    if (!*reading.power) {
        co_return reading;
    }
    const QVariant active
        = co_await DBusCalls::property(bus, networkManagerService, device, wirelessInterface, activeName);
    const QString accessPoint = active.toString();
    // "/" is the D-Bus way of writing "no object": no access point is active, and the reading
    // keeps its power state without a network name.
    if (!accessPoint.isEmpty() && accessPoint != "/"_L1) {
        const QVariant ssid = co_await DBusCalls::property(bus, networkManagerService, accessPoint,
                                                           accessPointInterface, ssidName);
        // An SSID travels as raw bytes, not text. Bytes that are not valid UTF-8 become
        // replacement characters, so the result is for showing rather than for matching a network
        // exactly.
        reading.network = QString::fromUtf8(ssid.toByteArray());
    }
    co_return reading;
}

QCoro::Task<> NetworkManagerWifi::setPower(bool on)
{
    const QDBusConnection bus = m_bus;
    const QString enabledName = u"WirelessEnabled"_s;
    const QString device = co_await wifiDevice(bus);
    // The switch belongs to the manager, not to a device, so the path found is needed only for
    // this check: without a device the request is refused before anything is written.
    if (device.isEmpty()) {
        throw DomainError(u"No Wi-Fi interface is available."_s);
    }
    const QDBusMessage answer = co_await DBusCalls::setProperty(
        bus, networkManagerService, managerPath, managerInterface, enabledName, on, powerTimeout);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        const QString action = u"Turning Wi-Fi on or off"_s;
        const QString service = u"NetworkManager"_s;
        throw DomainError(DBusCalls::failure(answer, action, service));
    }
}
