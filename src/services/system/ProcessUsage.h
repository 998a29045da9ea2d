#pragma once

#include "services/system/ProcessReading.h"

#include <optional>

// One row of the process list; its identity is the pid.
struct ProcessUsage
{
    ProcessReading reading;
    // Percent of one core used since the previous sample (a process busy on two cores shows
    // 200); none when it cannot be computed.
    std::optional<double> cpu;
};
