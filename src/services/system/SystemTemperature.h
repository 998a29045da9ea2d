#pragma once

#include "platform/system/ThermalZones.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The CPU temperature the temperature widgets show: the mean of the sensors that answered, how
// many answered, and a short history of means. The sensors and thermal zones are read off the
// main thread; everything else happens on it.
class SystemTemperature : public QObject
{
    Q_OBJECT

public:
    // Most means the history keeps.
    static constexpr int depth = 40;
    // Most sensor values one reading takes.
    static constexpr int capacity = 12;

    // Reads no sensor yet. Reads the hardware monitors and thermal zones under the folder
    // ("/sys" on a running system).
    explicit SystemTemperature(QString sysRoot = QStringLiteral("/sys"), QObject *parent = nullptr);

    // Degrees Celsius; none when the last reading found no sensor.
    const std::optional<double> &celsius() const { return m_celsius; }
    int sensorCount() const { return m_sensorCount; }
    // Past means, oldest first, at most `depth`.
    const QList<double> &history() const { return m_history; }
    // A reading is under way.
    bool isBusy() const { return m_busy; }

    // Starts one reading and publishes it when it is in; a call while one is under way is
    // dropped, not queued. A reading that finds no sensor leaves the history as it was.
    void refresh();

    // Publishes fixed means as if each had been one reading of that many sensors, the last one
    // current, without touching a sensor (the widget library's previews).
    void showReadings(const QList<double> &means, int sensors);

    // The raw sensor values of one reading in degrees Celsius, in the order the reader gives
    // them, at most `capacity`. May block briefly on the kernel's files.
    static QList<double> read(const QString &sysRoot);
    // How hot the machine runs as its thermal zones told at the last reading, which asks them
    // only when no sensor gave a figure; unknown until then.
    ThermalState thermalState() const { return m_thermalState; }

Q_SIGNALS:
    void changed();

private:
    void publish(const QList<double> &values, ThermalState state);

    QString m_root;
    std::optional<double> m_celsius;
    int m_sensorCount = 0;
    QList<double> m_history;
    ThermalState m_thermalState = ThermalState::unknown;
    bool m_busy = false;
};
