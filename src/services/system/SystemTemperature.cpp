#include "services/system/SystemTemperature.h"

#include "model/common/BlockingPool.h"
#include "platform/native/Temperatures.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>

namespace {

// What one reading off the main thread found.
struct Reading
{
    QList<double> values;
    ThermalState state = ThermalState::unknown;
};

} // namespace

SystemTemperature::SystemTemperature(QString sysRoot, QObject *parent)
    : QObject(parent)
    , m_root(std::move(sysRoot))
{
}

QList<double> SystemTemperature::read(const QString &sysRoot)
{
    std::array<double, capacity> values {};
    const uint32_t count = hv_smc_temperatures_at(sysRoot.toLocal8Bit().constData(), values.data(), capacity);
    return QList<double>(values.begin(), values.begin() + std::min<uint32_t>(count, capacity));
}

void SystemTemperature::refresh()
{
    if (m_busy) {
        return;
    }
    m_busy = true;
    // The watcher reports through the event loop, so the reading is published after refresh()
    // returns, never inside it; it goes with this object, and a reading that ends after that is
    // dropped.
    auto *watcher = new QFutureWatcher<Reading>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        const Reading reading = watcher->result();
        publish(reading.values, reading.state);
    });
    // A sensor's driver can keep its reader waiting on a slow bus.
    static QThreadPool &sensors = BlockingPool::make(1);
    watcher->setFuture(QtConcurrent::run(&sensors, [root = m_root] {
        Reading reading { read(root), ThermalState::unknown };
        // The zones only stand in for a figure no sensor gave.
        if (reading.values.isEmpty()) {
            reading.state = ThermalZones::state(root);
        }
        return reading;
    }));
}

void SystemTemperature::showReadings(const QList<double> &means, int sensors)
{
    // Each mean as the same value from every sensor, which has that mean.
    for (const double mean : means) {
        publish(QList<double>(std::max(sensors, 1), mean), ThermalState::unknown);
    }
}

void SystemTemperature::publish(const QList<double> &values, ThermalState state)
{
    m_thermalState = state;
    m_sensorCount = int(values.size());
    if (values.isEmpty()) {
        m_celsius.reset();
    } else {
        double sum = 0;
        for (const double value : values) {
            sum += value;
        }
        m_celsius = sum / double(values.size());
        m_history.append(*m_celsius);
        if (m_history.size() > depth) {
            m_history.remove(0, m_history.size() - depth);
        }
    }
    m_busy = false;
    Q_EMIT changed();
}
