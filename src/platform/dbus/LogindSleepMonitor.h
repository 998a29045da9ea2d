#pragma once

#include "platform/SleepMonitor.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

// Sleep and wake from logind: a delay inhibitor is held while awake, so that listeners of
// willSleep() finish (the configuration is saved) before the machine sleeps.
class LogindSleepMonitor : public SleepMonitor
{
    Q_OBJECT

public:
    explicit LogindSleepMonitor(QDBusConnection bus = QDBusConnection::systemBus(),
                                QObject *parent = nullptr);

private Q_SLOTS:
    void prepareForSleep(bool start);

private:
    void takeInhibitor();

    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_inhibitor;
    // The latest request for an inhibitor; only its answer is kept.
    quint64 m_request = 0;
    bool m_awake = true;
};
