#pragma once

#include "platform/ColorSchemePreference.h"
#include "ui/tiles/integration/IntegrationHeading.h"
#include "services/usage/UsageWindow.h"

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// The plan quotas of an AI tool on its tile: the share left of the first two usage windows,
// as rings for the gauge kinds (orange once less than a fifth is left) and as thin bars under
// the heading for every other kind.
class QuotaGauges
{
public:
    static constexpr int shownWindows = 2;

    QuotaGauges(const QString &kind, QList<UsageWindow> windows, IntegrationHeading heading);

    // Rings for kinds ending in "Gauge", bars otherwise.
    bool isGauge() const { return m_gauge; }
    const QList<UsageWindow> &windows() const { return m_windows; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    void paintGauges(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;
    void paintBars(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

    bool m_gauge;
    QList<UsageWindow> m_windows;
    IntegrationHeading m_heading;
};
