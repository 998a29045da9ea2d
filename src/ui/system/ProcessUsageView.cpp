#include "ui/system/ProcessUsageView.h"

#include "services/system/ProcessMonitor.h"

ProcessUsageView::ProcessUsageView(ProcessMonitor &monitor, bool compact, QObject *parent)
    : BasicTile(QStringLiteral("Top Apps"), QStringLiteral("cpu"), ThemeColor::hue(ThemeColor::Hue::cyan),
                parent)
    , m_compact(compact)
{
    connect(&monitor, &ProcessMonitor::changed, this, &TileView::changed);
}
