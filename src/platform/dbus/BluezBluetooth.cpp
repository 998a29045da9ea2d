/*
 * Keeps a snapshot of the Bluetooth adapter's power state and its connected devices, read from
 * BlueZ over D-Bus. start() subscribes to changes and takes the first reading; each later signal
 * queues one reload() for the next turn of the event loop. reload() fetches all of BlueZ's objects
 * in one call, picks an adapter, collects its devices, replaces the snapshot and emits changed().
 * setPower() sends a request to the adapter of the last reading and leaves the snapshot alone.
 */
#include "platform/dbus/BluezBluetooth.h"

#include "platform/PlatformLog.h"
#include "platform/dbus/DBusCalls.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString bluezService = u"org.bluez"_s;
const QString adapterInterface = u"org.bluez.Adapter1"_s;
const QString bluezDeviceInterface = u"org.bluez.Device1"_s;

using Interfaces = QMap<QString, QVariantMap>;
using Objects = QMap<QDBusObjectPath, Interfaces>;

// When PowerState is missing its text is empty, no comparison matches, and the plain Powered
// switch decides. The same happens with a text not listed here.
BluetoothRadio::State adapterState(const QVariantMap &adapter)
{
    // Newer BlueZ tells switching and a blocked radio apart.
    const QString power = DBusCalls::plain(adapter.value(u"PowerState"_s)).toString();
    if (power == "on"_L1) {
        return BluetoothRadio::State::poweredOn;
    }
    if (power == "off"_L1 || power == "off-blocked"_L1) {
        return BluetoothRadio::State::poweredOff;
    }
    if (power == "off-enabling"_L1 || power == "on-disabling"_L1) {
        return BluetoothRadio::State::resetting;
    }
    return DBusCalls::plain(adapter.value(u"Powered"_s)).toBool() ? BluetoothRadio::State::poweredOn
                                                                  : BluetoothRadio::State::poweredOff;
}

} // namespace

BluezBluetooth::BluezBluetooth(QDBusConnection bus, QObject *parent)
    : BluetoothRadio(parent)
    , m_bus(std::move(bus))
{
}

void BluezBluetooth::start()
{
    // A second call would add another service watcher and another reading.
    if (m_started) {
        return;
    }
    m_started = true;
    // Any change under BlueZ (power, a device connecting, an adapter coming or going) reads
    // everything again; changes arrive seldom and a reading is one call.
    m_bus.connect(bluezService, QString(), u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s, this,
                  SLOT(somethingChanged()));
    m_bus.connect(bluezService, u"/"_s, u"org.freedesktop.DBus.ObjectManager"_s, u"InterfacesAdded"_s, this,
                  SLOT(somethingChanged()));
    m_bus.connect(bluezService, u"/"_s, u"org.freedesktop.DBus.ObjectManager"_s, u"InterfacesRemoved"_s, this,
                  SLOT(somethingChanged()));
    // BlueZ stopping or starting may come without any signal from its objects, so its name on the
    // bus is watched too. After a stop the next reading finds no service and reports unsupported.
    m_watcher = new QDBusServiceWatcher(
        bluezService, m_bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &BluezBluetooth::somethingChanged);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &BluezBluetooth::somethingChanged);
    reload();
}

void BluezBluetooth::somethingChanged()
{
    // A burst of signals (a device connecting changes several properties) reads once.
    if (m_reloadQueued) {
        return;
    }
    m_reloadQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the reading starts, so a signal that arrives while the answer is awaited
        // queues another reading instead of being lost.
        m_reloadQueued = false;
        reload();
    });
}

// Readings can overlap, because each waits for its answer without blocking. The generation number
// lets the newest win: if reading 4 starts while 3 is waiting, the answer to 3 is dropped whenever
// it comes.
QCoro::Task<> BluezBluetooth::reload()
{
    // The object may be destroyed during the wait, so this guard is tested before any member is
    // touched, m_generation included.
    const QPointer<BluezBluetooth> self(this);
    const quint64 generation = ++m_generation;
    // Literals stay out of co_await expressions, which GCC 12 miscompiles.
    const QString root = u"/"_s;
    const QString objectManager = u"org.freedesktop.DBus.ObjectManager"_s;
    const QString method = u"GetManagedObjects"_s;
    const QDBusMessage answer = co_await DBusCalls::call(m_bus, bluezService, root, objectManager, method);
    if (!self || generation != m_generation) {
        co_return;
    }
    // Stays so when BlueZ isn't running, when it has no adapter, and after errors other than a
    // denied access.
    State state = State::unsupported;
    QString adapter;
    QList<std::optional<QString>> devices;
    if (answer.type() == QDBusMessage::ErrorMessage) {
        // errorString() returns the D-Bus error name, not a message for people, so it can be
        // compared with errorName().
        if (answer.errorName() == QDBusError::errorString(QDBusError::AccessDenied)) {
            state = State::unauthorized;
        } else if (answer.errorName() != QDBusError::errorString(QDBusError::ServiceUnknown)) {
            qCInfo(lcPlatform) << "Bluetooth state unreadable:" << answer.errorMessage();
        }
    } else if (!answer.arguments().isEmpty()) {
        const Objects objects = qdbus_cast<Objects>(answer.arguments().constFirst());
        // The map is sorted by object path and the loop stops at the first adapter, so with hci0
        // and hci1 under the same parent the choice is hci0 on every reading.
        for (auto it = objects.cbegin(); it != objects.cend() && adapter.isEmpty(); ++it) {
            if (it.value().contains(adapterInterface)) {
                adapter = it.key().path();
                state = adapterState(it.value().value(adapterInterface));
            }
        }
        // A second pass, because devices are matched against the adapter chosen above. Without an
        // adapter it does not run.
        for (auto it = objects.cbegin(); it != objects.cend() && !adapter.isEmpty(); ++it) {
            if (!it.value().contains(bluezDeviceInterface)) {
                continue;
            }
            const QVariantMap device = it.value().value(bluezDeviceInterface);
            if (DBusCalls::plain(device.value(u"Adapter"_s)).toString() != adapter
                || !DBusCalls::plain(device.value(u"Paired"_s)).toBool()
                || !DBusCalls::plain(device.value(u"Connected"_s)).toBool()) {
                continue;
            }
            const QVariant name = DBusCalls::plain(device.value(u"Name"_s));
            // A connected device without a name keeps its place as an empty entry, so the list's
            // length still counts it.
            devices.append(name.isValid() ? std::optional(name.toString()) : std::nullopt);
        }
    }
    m_state = state;
    m_adapter = adapter;
    // Devices are listed for a powered adapter alone; while it is switching or off the list is
    // empty, whatever BlueZ still reports.
    m_devices = state == State::poweredOn ? devices : QList<std::optional<QString>> {};
    Q_EMIT changed();
}

void BluezBluetooth::setPower(bool on)
{
    // The path is empty until a reading has found an adapter, and again once one finds none; there
    // is then nothing to address.
    if (m_adapter.isEmpty()) {
        return;
    }
    // The outcome shows in the next reading; a refusal is only worth a log line.
    [](QDBusConnection bus, QString adapter, bool power) -> QCoro::Task<> {
        // The bus, path and value come in as parameters because those are copied into the
        // coroutine and outlive the wait. Captures would belong to the temporary lambda, which is
        // gone once this statement ends.
        const QString powered = u"Powered"_s;
        const QDBusMessage answer
            = co_await DBusCalls::setProperty(bus, bluezService, adapter, adapterInterface, powered, power);
        if (answer.type() == QDBusMessage::ErrorMessage) {
            qCInfo(lcPlatform) << "Bluetooth power change refused:" << answer.errorMessage();
        }
    }(m_bus, m_adapter, on);
}
