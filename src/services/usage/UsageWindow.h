#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One quota window of a usage gauge.
struct UsageWindow
{
    QString id;
    QString label;
    // Percent used.
    double used = 0;
    std::optional<double> durationMinutes;
    std::optional<QDateTime> resetsAt;

    bool operator==(const UsageWindow &) const = default;
};
