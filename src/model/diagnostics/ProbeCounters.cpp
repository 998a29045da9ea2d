/*
 * Keeps one process-wide count for each probe. Counting sites go through bump(), which tests the
 * atomic flag before add() takes the mutex; reset() and snapshot() take the same mutex, so they
 * may run beside counting threads.
 */
#include "model/diagnostics/ProbeCounters.h"

std::atomic<bool> ProbeCounters::s_enabled { false };

QString toString(Probe probe)
{
    // Indexed by the enum's value, so the names must keep the order of Probe.
    static const char *const names[probeCount] = {
        "dockBody",        "widgetBody",    "panelBody",          "libraryBody",      "settingsBody",
        "heartbeat",       "layoutPanels",  "edgeCheck",          "configMutation",   "configSave",
        "revealFrame",     "catalogLookup", "dateFormatterBuild", "installedAppScan", "iconLoad",
        "commandBarQuery", "axWindowRead",  "diskCapacityRead",   "powerSourceRead",  "appleScriptRun",
        "networkRequest",
    };
    return QString::fromLatin1(names[static_cast<int>(probe)]);
}

ProbeCounters &ProbeCounters::shared()
{
    static ProbeCounters instance;
    return instance;
}

void ProbeCounters::add(Probe probe)
{
    const std::lock_guard guard(m_lock);
    ++m_counts[static_cast<std::size_t>(probe)];
}

void ProbeCounters::reset()
{
    const std::lock_guard guard(m_lock);
    m_counts.fill(0);
}

QHash<QString, qint64> ProbeCounters::snapshot() const
{
    // Copied under the lock and turned into names after it, so counting threads do not wait for
    // the hash to be built.
    std::array<qint64, probeCount> copy;
    {
        const std::lock_guard guard(m_lock);
        copy = m_counts;
    }
    QHash<QString, qint64> result;
    result.reserve(probeCount);
    for (int i = 0; i < probeCount; ++i) {
        result.insert(toString(static_cast<Probe>(i)), copy[static_cast<std::size_t>(i)]);
    }
    return result;
}
