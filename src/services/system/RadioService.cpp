/*
 * Publishes the state of two radios as plain members and announces each update through changed().
 * Wi-Fi is pulled: readWifi() awaits a reading and stores it. Bluetooth is pushed: once the radio
 * is started, its signal leads to bluetoothChanged(), which copies its state. Power changes take a
 * request, then read the radios again, and both kinds report failure through the one m_error. The
 * coroutines may resume after the service is gone, so each checks a QPointer before touching a
 * member.
 */
#include "services/system/RadioService.h"

#include "model/common/DomainError.h"
#include "platform/BluetoothRadio.h"
#include "platform/Clock.h"
#include "platform/WifiRadio.h"
#include "platform/dbus/BluezBluetooth.h"
#include "platform/dbus/NetworkManagerWifi.h"
#include "services/ServicesLog.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString stateText(BluetoothRadio::State state)
{
    switch (state) {
    case BluetoothRadio::State::resetting:
        return u"Restarting…"_s;
    case BluetoothRadio::State::unsupported:
        return u"Unavailable on this computer"_s;
    case BluetoothRadio::State::unauthorized:
        return u"Access not granted"_s;
    case BluetoothRadio::State::poweredOff:
        return u"Off"_s;
    case BluetoothRadio::State::poweredOn:
        return u"On"_s;
    case BluetoothRadio::State::unknown:
        break;
    }
    // Reached by unknown and by a value outside the enum; without a default label, compilers can
    // warn when a new state lacks a case.
    return u"Checking…"_s;
}

// A failure that carries no sentence of ours: logged, and told in one.
QString wifiUnexpected(const std::exception &failure)
{
    qCWarning(lcSystem) << "The Wi-Fi change failed:" << failure.what();
    return u"The Wi-Fi change could not be made."_s;
}

} // namespace

RadioService::RadioService(Clock &clock, QObject *parent)
    : RadioService(std::make_unique<NetworkManagerWifi>(), std::make_unique<BluezBluetooth>(), clock, parent)
{
}

RadioService::RadioService(std::unique_ptr<WifiRadio> wifi, std::unique_ptr<BluetoothRadio> bluetooth,
                           Clock &clock, QObject *parent)
    : QObject(parent)
    , m_wifiRadio(std::move(wifi))
    , m_bluetoothRadio(std::move(bluetooth))
    , m_clock(clock)
    , m_bluetooth(u"Not connected"_s)
{
    connect(m_bluetoothRadio.get(), &BluetoothRadio::changed, this, &RadioService::bluetoothChanged);
}

// Defined here because the header only forward-declares the classes its unique_ptrs delete.
RadioService::~RadioService() = default;

bool RadioService::canSetBluetooth() const
{
    if (!m_bluetoothRadio->isStarted()) {
        return false;
    }
    const BluetoothRadio::State state = m_bluetoothRadio->state();
    // A radio that is resetting, unsupported or unauthorized has no power state to switch from, so
    // both on and off qualify and nothing else does.
    return (state == BluetoothRadio::State::poweredOn || state == BluetoothRadio::State::poweredOff)
        && m_bluetoothRadio->canSetPower();
}

void RadioService::follow()
{
    if (!m_followed) {
        refresh();
    }
}

void RadioService::refresh()
{
    // Set here rather than in follow(), so a direct refresh() also spares the next view its first
    // reading.
    m_followed = true;
    readWifi();
    if (m_bluetoothRadio->isStarted()) {
        m_bluetoothRadio->reload();
        return;
    }
    // Checking until the first reading, which a radio may give at once.
    m_bluetooth = u"Checking…"_s;
    m_bluetoothRadio->start();
    Q_EMIT changed();
}

QCoro::Task<> RadioService::readWifi()
{
    const QPointer<RadioService> self(this);
    const quint64 generation = ++m_wifiGeneration;
    const WifiRadio::Reading reading = co_await m_wifiRadio->read();
    // With two reads under way, numbered 1 and 2, the first finds the counter at 2 and drops its
    // result, even if it finishes last. The pointer is tested first, since the counter is itself a
    // member.
    if (!self || generation != m_wifiGeneration) {
        co_return;
    }
    m_wifi = reading.power;
    m_wifiRead = true;
    m_network = reading.power ? reading.network : QString();
    Q_EMIT changed();
}

void RadioService::bluetoothChanged()
{
    const BluetoothRadio::State state = m_bluetoothRadio->state();
    m_bluetoothOn = state == BluetoothRadio::State::poweredOn;
    m_bluetooth = stateText(state);
    // Rebuilt from nothing on each signal, so no device outlives the power going off. Two nameless
    // devices give two equal entries.
    m_devices.clear();
    if (m_bluetoothOn) {
        for (const std::optional<QString> &name : m_bluetoothRadio->connectedDevices()) {
            m_devices.append(name.value_or(u"Bluetooth device"_s));
        }
    }
    Q_EMIT changed();
}

void RadioService::enableBluetoothAccess()
{
    if (!m_bluetoothRadio->isStarted()) {
        m_bluetoothRadio->start();
        // The first call reads no Wi-Fi and leaves m_followed unset, so a later follow() still
        // refreshes.
        return;
    }
    refresh();
}

void RadioService::setWiFi(bool on)
{
    if (m_changing) {
        return;
    }
    // Raised before the coroutine starts, so a second call is turned away until changeWifi()
    // lowers it.
    m_changing = true;
    Q_EMIT changed();
    changeWifi(on);
}

QCoro::Task<> RadioService::changeWifi(bool on)
{
    const QPointer<RadioService> self(this);
    // Kept in a local until the service is known to be alive; still empty after a success, which
    // then clears the previous error.
    QString outcome;
    try {
        co_await m_wifiRadio->setPower(on);
    } catch (const DomainError &failure) {
        outcome = failure.message();
    } catch (const std::exception &failure) {
        outcome = wifiUnexpected(failure);
    }
    if (!self) {
        co_return;
    }
    m_changing = false;
    m_error = outcome;
    Q_EMIT changed();
    // Runs after a failure too, so the state shown comes from the radio and not from the request.
    refresh();
}

void RadioService::setBluetooth(bool on)
{
    if (!canSetBluetooth()) {
        m_error = u"Bluetooth power control is unavailable. Open Bluetooth Settings."_s;
        Q_EMIT changed();
        return;
    }
    m_bluetoothRadio->setPower(on);
    // Each change checks against its own request, however many are pending.
    const quint64 check = ++m_checkCount;
    m_checks[check] = m_clock.schedule(1s, [this, on, check] {
        checkBluetooth(on);
        // The handle goes once its work has returned.
        QTimer::singleShot(0, this, [this, check] { m_checks.erase(check); });
    });
}

QCoro::Task<> RadioService::checkBluetooth(bool on)
{
    const QPointer<RadioService> self(this);
    // A full refresh: a Bluetooth change can take Wi-Fi along on a shared chip.
    readWifi();
    co_await m_bluetoothRadio->reload();
    if (!self) {
        co_return;
    }
    // Compares the request with what bluetoothChanged() last stored: asked for on and still off
    // gives the message, while a match clears any earlier error, a Wi-Fi one included.
    m_error = m_bluetoothOn == on
        ? QString()
        : u"The system did not apply the Bluetooth change. Open Bluetooth Settings."_s;
    Q_EMIT changed();
}
