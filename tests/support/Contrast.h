#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>

// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black on white).
inline double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &color) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
            + 0.0722 * channel(color.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The fill of a button as drawn in `picture` of `window`: a pixel just inside its left edge, half
// way down, clear of its label and its rounded corners.
inline QColor fillOf(const QImage &picture, const QWidget &window, const QAbstractButton &button)
{
    const QPoint at = button.mapTo(&window, QPoint(4, button.height() / 2));
    const double ratio = picture.devicePixelRatio();
    return picture.pixelColor(int(at.x() * ratio), int(at.y() * ratio));
}
