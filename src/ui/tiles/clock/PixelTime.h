#pragma once

#include "platform/ColorSchemePreference.h"

#include <QRectF>
#include <QString>

class QPainter;

// A short text, the time of the pixel clock, drawn as a dot-matrix display 28 points high in the
// middle of its frame.
class PixelTime
{
public:
    static constexpr double height = 28;

    explicit PixelTime(QString text);

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    QString m_text;
};
