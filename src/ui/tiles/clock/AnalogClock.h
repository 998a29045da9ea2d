#pragma once

#include "platform/ColorSchemePreference.h"

#include <QDateTime>
#include <QRectF>
#include <QTimeZone>
#include <optional>

class QPainter;

// A small dial with hour marks and three hands, dark or light, with or without minute marks,
// showing the instant in a zone (none: this computer's time). It takes whatever frame it is given. The dial
// without its hands is drawn once per size, pixel scale, scheme and place within a pixel and kept (see
// IdlePaint), so a seconds tick draws only the hands and copies the rest.
class AnalogClock
{
public:
    AnalogClock(QDateTime date, bool dark, bool minimal, std::optional<QTimeZone> zone);

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    // The disc, its outline and the marks, in a frame at the origin.
    void paintFace(QPainter &painter, const QSizeF &size, ColorScheme scheme) const;

    QDateTime m_date;
    bool m_dark;
    bool m_minimal;
    std::optional<QTimeZone> m_zone;
};
