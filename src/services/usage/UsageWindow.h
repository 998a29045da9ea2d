#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct RemoteValue;

// One quota period of an AI tool's allowance (a five-hour window, a week, a monthly token
// allowance): how much of it is used and when it starts again.
struct UsageWindow
{
    // Unique within one list, and the same from one refresh to the next for the same quota.
    QString id;
    QString label;
    // Percent used; above 100 when the allowance is overdrawn.
    double used = 0;
    std::optional<double> durationMinutes;
    std::optional<QDateTime> resetsAt;

    // Field by field; a NaN share makes a window unequal even to itself.
    bool operator==(const UsageWindow &) const = default;

    // Percent left, 0 to 100; 0 for a share that is not a number.
    double remaining() const;
    // "5 hours · 42% used · resets Jan 1, 2027, 10:00 AM", or "… · reset unavailable".
    QString detailLine() const;

    // The value of a usage widget from its windows, in display order: the first window's share
    // left as the headline and its label in the subtitle, one detail line and one figure per
    // window, and the windows themselves for the gauges. `windows` must not be empty.
    static RemoteValue summary(const QList<UsageWindow> &windows, const QDateTime &now);
};
