#pragma once

#include <QObject>

// Tells when the machine is about to sleep and when it woke. A listener of `willSleep` is done
// with its work when the signal returns.
class SleepMonitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void willSleep();
    void didWake();
};
