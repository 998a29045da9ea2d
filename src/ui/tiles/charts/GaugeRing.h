#pragma once

#include "platform/ColorSchemePreference.h"
#include "ui/theme/ThemeColor.h"

#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// A 44 point ring that fills clockwise from twelve o'clock with a percentage, a symbol and the
// rounded figure in its centre. Callers choose the colour and the reading.
class GaugeRing
{
public:
    static constexpr double side = 44;

    // value: a percentage where 100 is full; absent without a reading.
    GaugeRing(std::optional<double> value, ThemeColor color, QString symbol);

    // Draws the ring centred in the frame.
    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    std::optional<double> m_value;
    ThemeColor m_color;
    QString m_symbol;
};
