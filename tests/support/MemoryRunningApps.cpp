/*
 * Stores the new list before emitting changed, so a slot that calls list() already reads it.
 */
#include "support/MemoryRunningApps.h"

void MemoryRunningApps::setApps(QList<RunningApp> apps)
{
    m_apps = std::move(apps);
    Q_EMIT changed();
}
