#pragma once

#include "platform/RunningAppsSource.h"

// A running-apps list that tests set by hand.
class MemoryRunningApps : public RunningAppsSource
{
    Q_OBJECT

public:
    using RunningAppsSource::RunningAppsSource;

    QList<RunningApp> list() override { return m_apps; }
    // Replaces the list and announces the change.
    void setApps(QList<RunningApp> apps);

private:
    QList<RunningApp> m_apps;
};
