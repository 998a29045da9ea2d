#pragma once

#include <QString>

// One row of the command bar's results.
struct CommandItem
{
    // Stable across searches; what the usage memory counts by.
    QString id;
    QString title;
    QString subtitle;
    // The file or application entry the item stands for; empty for other items.
    QString path;

    bool operator==(const CommandItem &) const = default;
};
