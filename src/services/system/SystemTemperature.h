#pragma once

#include <QList>
#include <QObject>
#include <optional>

// The CPU temperature the temperature widgets show: the mean of the sensors that answered, how
// many answered, and a short history of means. Main thread only.
class SystemTemperature : public QObject
{
    Q_OBJECT

public:
    // Reads no sensor.
    explicit SystemTemperature(QObject *parent = nullptr);

    // Degrees Celsius; none when the last reading found no sensor.
    const std::optional<double> &celsius() const { return m_celsius; }
    int sensorCount() const { return m_sensorCount; }
    // Past means, oldest first, at most 40.
    const QList<double> &history() const { return m_history; }

    // Returns at once. The sensors are not read yet, so nothing new is published.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    std::optional<double> m_celsius;
    int m_sensorCount = 0;
    QList<double> m_history;
};
