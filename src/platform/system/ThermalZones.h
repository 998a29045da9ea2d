#pragma once

#include <QString>

// How hot this computer runs, from its thermal zones: each zone's temperature against the trip
// points its firmware set. The worst zone decides.
enum class ThermalState
{
    // Below every passive trip point.
    nominal,
    // At or past a passive trip point: the kernel slows the processor down to cool it.
    fair,
    // At or past a hot trip point.
    serious,
    // At or past a critical trip point: the machine is about to shut down.
    critical,
    // No zone with a temperature and a passive, hot or critical trip point.
    unknown,
};

namespace ThermalZones {

// Reads "class/thermal/thermal_zone*" under the folder ("/sys" on a running system).
ThermalState state(const QString &sysRoot = QStringLiteral("/sys"));

} // namespace ThermalZones
