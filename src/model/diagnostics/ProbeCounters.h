#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

// The operations whose cost a benchmark run reports. The order is the index of each counter.
enum class Probe : int
{
    dockBody,
    widgetBody,
    panelBody,
    libraryBody,
    settingsBody,
    heartbeat,
    layoutPanels,
    edgeCheck,
    configMutation,
    configSave,
    revealFrame,
    catalogLookup,
    dateFormatterBuild,
    installedAppScan,
    iconLoad,
    commandBarQuery,
    axWindowRead,
    diskCapacityRead,
    powerSourceRead,
    appleScriptRun,
    networkRequest,
};

constexpr int probeCount = 21;

QString toString(Probe probe);

// Process-wide operation counters. Counting is off unless a benchmark switches it on; a
// counting site then costs one relaxed load and a branch.
class ProbeCounters
{
public:
    static ProbeCounters &shared();

    // Switched on only by benchmark preparation, never back off.
    static bool enabled() { return s_enabled.load(std::memory_order_relaxed); }
    static void setEnabled(bool on) { s_enabled.store(on, std::memory_order_relaxed); }

    // Adds one to the probe's counter while counting is on.
    static void bump(Probe probe)
    {
        if (!enabled()) {
            return;
        }
        shared().add(probe);
    }

    void reset();
    // Every probe name with its count, zero counts included.
    QHash<QString, qint64> snapshot() const;

private:
    ProbeCounters() = default;
    void add(Probe probe);

    static std::atomic<bool> s_enabled;
    mutable std::mutex m_lock;
    std::array<qint64, probeCount> m_counts {};
};
