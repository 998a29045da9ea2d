#pragma once

#include "platform/ColorSchemePreference.h"
#include "ui/theme/Theme.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// What lies behind a dock's tiles: the surface of its style, over the user's blurred and dimmed
// picture when there is one. The desktop draws no blur behind windows, so the frosted styles are
// translucent tints here; a translucent tint over the picture lets more of it through.
namespace DockSurface {

struct Layer
{
    // A flat fill; transparent draws nothing.
    QColor fill = Qt::transparent;
    // A frosted tint, dark or light; over the dock's own picture rather than the desktop.
    bool glass = false;
    bool dark = true;
    bool overContent = false;
    // Black laid over the tint.
    double darken = 0;

    bool operator==(const Layer &) const = default;
};

// The surface of a style. solid: transparency is reduced or contrast increased, which gives a
// flat grey; overPicture: the dock's picture is drawn beneath.
Layer layer(const QString &style, bool solid, bool overPicture);

// The flat grey of a solid surface: 0.88 for the light styles, 0.13 for the others.
QColor solidGrey(const QString &style);

// How light the dock's surface is, and so which ink its tiles, icons and outline take: light for
// "white" and "lightGlass", dark for the other styles and for every solid grey but the light
// one. A dock without a surface of its own ("transparent") stands on the desktop and takes the
// appearance's tone.
Theme::Surface tone(const QString &style, bool solid, ColorScheme appearance);

// Draws the picture (filling the rectangle, cut at its overflow, under black at `dim`) and the
// layer over it. The caller clips to the dock's shape.
void paint(QPainter &painter, const QRectF &rect, const Layer &layer, const std::optional<QImage> &picture,
           double dim);

} // namespace DockSurface
