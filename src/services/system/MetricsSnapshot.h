#pragma once

#include <optional>

// One reading of the machine's load. Percentages run 0 to 100; sizes are bytes and rates bytes
// per second. A reading that failed leaves its field at 0 (the battery at none).
struct MetricsSnapshot
{
    double cpu = 0;
    double memory = 0;
    double memoryUsed = 0;
    double memoryTotal = 0;
    std::optional<double> battery;
    // Disk values are those of the last slow reading.
    double disk = 0;
    double diskFree = 0;
    double download = 0;
    double upload = 0;
};
