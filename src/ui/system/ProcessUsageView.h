#pragma once

#include "services/system/ProcessUsage.h"
#include "ui/tiles/host/TileView.h"

#include <QString>

class ProcessMonitor;

// The tile of the busiest processes: the three with the highest CPU share, or the monitor's
// message while there are none. It never asks for a sample itself (the heartbeat does) and
// draws again whenever the monitor publishes.
class ProcessUsageView : public TileView
{
    Q_OBJECT

public:
    // Rows the tile shows.
    static constexpr int compactRows = 3;
    // The least room between a process's name and its value, in both forms: 6 points, a space of
    // at least 2 that pushes the value to the trailing edge, and 6 more.
    static constexpr double nameValueGap = 6 + 2 + 6;

    explicit ProcessUsageView(ProcessMonitor &monitor, QObject *parent = nullptr);

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

    // A row's value: its memory as a byte count, or its CPU share with one decimal ("12.3%"),
    // "—" when it has none.
    static QString valueText(const ProcessUsage &row, bool memory);

private:
    // The monitor's sentence, while there are no rows.
    void drawMessage(QPainter &painter, const QRectF &frame, const QColor &ink) const;

    ProcessMonitor &m_monitor;
};
