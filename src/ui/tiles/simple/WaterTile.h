#pragma once

#include "ui/tiles/host/TileView.h"

#include <QString>

struct WidgetContext;

// The tile of a water widget: the glasses drunk today against the day's goal. A count made on
// another day reads as 0.
class WaterTile : public TileView
{
    Q_OBJECT

public:
    explicit WaterTile(const WidgetContext &context, QObject *parent = nullptr);

    // "3 / 8".
    const QString &line() const { return m_line; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    QString m_line;
};
