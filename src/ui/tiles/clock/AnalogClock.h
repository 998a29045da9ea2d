#pragma once

#include "platform/ColorSchemePreference.h"

#include <QDateTime>
#include <QRectF>
#include <QTimeZone>

class QPainter;

// A small dial with hour marks and three hands, dark or light, with or without minute marks,
// showing the instant in a zone. It takes whatever frame it is given.
class AnalogClock
{
public:
    AnalogClock(QDateTime date, bool dark, bool minimal, QTimeZone zone);

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    QDateTime m_date;
    bool m_dark;
    bool m_minimal;
    QTimeZone m_zone;
};
