#pragma once

#include "platform/AccessoryBattery.h"

#include <QList>
#include <qcoro/qcorotask.h>

// Reads the battery levels of the connected accessories on demand.
class AccessorySensors
{
public:
    virtual ~AccessorySensors() = default;

    // The readings sorted by name; empty when there are none or they cannot be read. Never
    // fails, and answers later so the caller never waits on a slow bus.
    virtual QCoro::Task<QList<AccessoryBattery>> batteries() = 0;
};
