#pragma once

#include "ui/tiles/host/TileView.h"

#include <QString>

struct WidgetContext;

// The tile of a day, month or year progress widget: the widget's name, the elapsed share of
// the current day, month or year as a whole percent, and a bar.
class ProgressTile : public TileView
{
    Q_OBJECT

public:
    explicit ProgressTile(const WidgetContext &context, QObject *parent = nullptr);

    double fraction() const { return m_fraction; }
    // "37%": the share cut toward zero.
    const QString &percent() const { return m_percent; }

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;

private:
    QString m_title;
    double m_fraction;
    QString m_percent;
};
