#include "platform/system/ThermalZones.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace ThermalZones {

namespace {

// A file of the zone holding one whole number (millidegrees), or none.
std::optional<qint64> zoneNumber(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bool read = false;
    const qint64 value = file.read(32).trimmed().toLongLong(&read);
    return read ? std::optional(value) : std::nullopt;
}

QByteArray zoneWord(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(32).trimmed() : QByteArray();
}

// The state of one zone; unknown when it has no temperature or no trip point that tells one.
ThermalState zoneState(const QDir &zone)
{
    const std::optional<qint64> temperature = zoneNumber(zone.filePath(QStringLiteral("temp")));
    if (!temperature) {
        return ThermalState::unknown;
    }
    ThermalState state = ThermalState::unknown;
    const QStringList trips
        = zone.entryList({ QStringLiteral("trip_point_*_type") }, QDir::Files | QDir::System);
    for (const QString &typeFile : trips) {
        const QString stem = typeFile.chopped(int(sizeof("type") - 1));
        const std::optional<qint64> limit = zoneNumber(zone.filePath(stem + QStringLiteral("temp")));
        // Firmware marks a trip point it does not use with 0 or a negative temperature.
        if (!limit || *limit <= 0) {
            continue;
        }
        const QByteArray type = zoneWord(zone.filePath(typeFile));
        ThermalState reached;
        if (type == "passive") {
            reached = ThermalState::fair;
        } else if (type == "hot") {
            reached = ThermalState::serious;
        } else if (type == "critical") {
            reached = ThermalState::critical;
        } else {
            // Active trip points only switch fans on.
            continue;
        }
        const ThermalState now = *temperature >= *limit ? reached : ThermalState::nominal;
        state = state == ThermalState::unknown ? now : std::max(state, now);
    }
    return state;
}

} // namespace

ThermalState state(const QString &sysRoot)
{
    const QDir thermal(sysRoot + QStringLiteral("/class/thermal"));
    ThermalState worst = ThermalState::unknown;
    for (const QString &name :
         thermal.entryList({ QStringLiteral("thermal_zone*") }, QDir::Dirs | QDir::System)) {
        const ThermalState zone = zoneState(QDir(thermal.filePath(name)));
        if (zone != ThermalState::unknown) {
            worst = worst == ThermalState::unknown ? zone : std::max(worst, zone);
        }
    }
    return worst;
}

} // namespace ThermalZones
