#pragma once

#include "model/common/UserLocale.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariantMap>
#include <optional>

// The battery level of one connected accessory (keyboard, mouse, trackpad, headset...).
struct AccessoryBattery
{
    // Identifies the reading's source; rows are keyed by it.
    quint64 id = 0;
    // Never empty.
    QString name;
    // 0 to 100.
    int percent = 0;

    bool operator==(const AccessoryBattery &) const = default;

    // A reading from a power device's properties as UPower names them: "Model" a non-empty
    // text, "Percentage" a number whose whole part lies in 0 to 100, and not "PowerSupply"
    // (this computer's own batteries and mains). None otherwise.
    static std::optional<AccessoryBattery> from(quint64 id, const QVariantMap &properties);
    // Ordered by name as people of the locale order names: by its collation, case aside, runs
    // of digits by their value ("Mouse 2" before "Mouse 10", "Émile Mouse" before "Zebra
    // Keyboard"); equal names keep their order. The first call loads the collation tables,
    // tens of milliseconds when the disk cache is cold. By default the user's collation (LC_COLLATE).
    static void sort(QList<AccessoryBattery> &batteries,
                     const QLocale &locale = UserLocale::of(UserLocale::Category::collate));
};
