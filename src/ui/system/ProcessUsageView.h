#pragma once

#include "ui/tiles/simple/BasicTile.h"

class ProcessMonitor;

// The list of the busiest processes with their CPU share or memory; `compact` leaves out the
// sort picker. It draws again whenever the monitor publishes. Until the list is drawn, it
// shows a processor symbol.
class ProcessUsageView : public BasicTile
{
    Q_OBJECT

public:
    ProcessUsageView(ProcessMonitor &monitor, bool compact, QObject *parent = nullptr);

    bool isCompact() const { return m_compact; }

private:
    bool m_compact;
};
