#pragma once

#include "platform/ColorSchemePreference.h"
#include "ui/theme/ThemeColor.h"

#include <QList>
#include <QRectF>

class QPainter;

// A line through a series of numbers, oldest first, scaled to the rectangle it is drawn in.
class Sparkline
{
public:
    Sparkline(QList<double> values, ThemeColor color);

    void paint(QPainter &painter, const QRectF &rect, ColorScheme scheme) const;

private:
    QList<double> m_values;
    ThemeColor m_color;
};
