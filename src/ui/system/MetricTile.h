#pragma once

#include "model/catalog/WidgetDefinition.h"
#include "model/configuration/DockWidget.h"
#include "services/system/MetricsSnapshot.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/TileView.h"

#include <optional>

class SystemMetrics;

// The tile of a system reading: CPU, memory, storage and battery as gauges, the CPU and memory
// histories as charts, and the network rates as text. It reads the metrics each time it draws
// and draws again when a reading they publish changes what it shows.
class MetricTile : public TileView
{
    Q_OBJECT

public:
    enum class Layout
    {
        gauge,
        chart,
        network,
    };

    MetricTile(const DockWidget &widget, const ThemeColor &accent, SystemMetrics &system,
               QObject *parent = nullptr);

    // The colour of the gauges, charts and symbols the dispatcher chose.
    const ThemeColor &accent() const { return m_accent; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;
    // A gauge's reading with its unit; the charts and rates are read off their words.
    QString accessibleLabel() const override;

    // How a kind draws: network kinds as rates, charts as histories, the rest as gauges.
    static Layout layout(const QString &kind);
    // The percentage a kind shows, none for the network kinds and for a battery not reported.
    static std::optional<double> value(const QString &kind, const MetricsSnapshot &snapshot);
    // The ring's colour: orange for memory, which runs high, whatever the accent.
    static ThemeColor gaugeColor(const QString &kind, const ThemeColor &accent);
    // A rate as the network lines write it.
    static QString rateText(double bytesPerSecond);

private:
    // What the tile shows, as text: it draws again only when this changes, so a reading that
    // moves no figure, arc or line costs the dock nothing.
    QString face() const;
    void paintChart(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintNetwork(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

    DockWidget m_widget;
    // The kind's entry in the catalog, looked up once rather than on every drawing.
    WidgetDefinition m_definition;
    ThemeColor m_accent;
    SystemMetrics &m_system;
    QString m_face;
};
