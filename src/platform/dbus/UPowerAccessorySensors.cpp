#include "platform/dbus/UPowerAccessorySensors.h"

#include "model/common/BackgroundPool.h"
#include "platform/dbus/DBusCalls.h"

#include <QDBusMessage>
#include <qcoro/qcorofuture.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString upowerService = u"org.freedesktop.UPower"_s;

} // namespace

UPowerAccessorySensors::UPowerAccessorySensors(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

quint64 UPowerAccessorySensors::identity(const QString &path)
{
    // FNV-1a over the path's bytes.
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : path.toUtf8()) {
        hash = (hash ^ quint8(byte)) * 1099511628211ULL;
    }
    return hash;
}

QCoro::Task<QList<AccessoryBattery>> UPowerAccessorySensors::batteries()
{
    // Nothing of this object is touched once the first answer is awaited: the reader may go
    // before the answers come.
    const QDBusConnection bus = m_bus;
    // Literals stay out of co_await expressions, which GCC 12 miscompiles.
    const QString path = u"/org/freedesktop/UPower"_s;
    const QString interface = u"org.freedesktop.UPower"_s;
    const QString method = u"EnumerateDevices"_s;
    const QString deviceInterface = u"org.freedesktop.UPower.Device"_s;
    const QDBusMessage answer = co_await DBusCalls::call(bus, upowerService, path, interface, method);
    QList<AccessoryBattery> readings;
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        co_return readings;
    }
    const QStringList devices = DBusCalls::plain(answer.arguments().constFirst()).toStringList();
    // Ask for every device at once and collect the answers in the service's order.
    std::vector<QCoro::Task<QVariantMap>> asked;
    for (const QString &device : devices) {
        asked.push_back(DBusCalls::properties(bus, upowerService, device, deviceInterface));
    }
    for (size_t index = 0; index < asked.size(); ++index) {
        const QVariantMap properties = co_await asked[index];
        if (const auto reading = AccessoryBattery::from(identity(devices.at(qsizetype(index))), properties)) {
            readings.append(*reading);
        }
    }
    // Sorted away from the caller's thread: the first collation loads its tables.
    QFuture<QList<AccessoryBattery>> sorting = BackgroundPool::run([readings]() mutable {
        AccessoryBattery::sort(readings);
        return readings;
    });
    co_return co_await sorting;
}
