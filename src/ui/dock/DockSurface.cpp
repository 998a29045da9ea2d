#include "ui/dock/DockSurface.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace DockSurface {

namespace {

bool isLight(const QString &style)
{
    return style == "white"_L1 || style == "lightGlass"_L1;
}

QColor grey(double level, double alpha)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

// The tint of a frosted surface: thick over the desktop, thinner over the dock's own picture,
// which it should let through. Over the desktop each frost is thick enough that its ink stays
// readable whatever lies behind: the dark one stays dark over a white window, the light one,
// near white, stays light over a dark desktop.
QColor glassTint(bool dark, bool overContent)
{
    if (dark) {
        return QColor::fromRgbF(0.11f, 0.11f, 0.125f, overContent ? 0.5f : 0.9f);
    }
    return grey(0.97, overContent ? 0.72 : 0.88);
}

} // namespace

QColor solidGrey(const QString &style)
{
    return grey(isLight(style) ? 0.88 : 0.13, 1);
}

Theme::Surface tone(const QString &style, bool solid, ColorScheme appearance)
{
    if (isLight(style)) {
        return Theme::Surface::light;
    }
    if (style == "transparent"_L1 && !solid) {
        return appearance == ColorScheme::light ? Theme::Surface::light : Theme::Surface::dark;
    }
    return Theme::Surface::dark;
}

Layer layer(const QString &style, bool solid, bool overPicture)
{
    Layer result;
    if (solid) {
        result.fill = solidGrey(style);
    } else if (style == "white"_L1) {
        result.fill = grey(1, 0.93);
    } else if (style == "black"_L1) {
        result.fill = grey(0, 0.97);
    } else if (style == "transparent"_L1) {
        result.fill = Qt::transparent;
    } else if (style == "liquidGlass"_L1) {
        // The system's newer glass has no counterpart: the dark frost over the desktop.
        result.glass = true;
        result.dark = true;
        result.overContent = false;
    } else {
        result.glass = true;
        result.dark = style != "lightGlass"_L1;
        result.overContent = overPicture;
        result.darken = style == "darkGlass"_L1 ? 0.16 : 0;
    }
    return result;
}

void paint(QPainter &painter, const QRectF &rect, const Layer &layer, const std::optional<QImage> &picture,
           double dim)
{
    if (picture && !picture->isNull() && rect.width() > 0 && rect.height() > 0) {
        // Filled keeping the picture's proportions; what overflows is cut by the caller's clip.
        const QSizeF size = QSizeF(picture->size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2,
                            size.width(), size.height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *picture);
        painter.restore();
        if (std::isfinite(dim) && dim > 0) {
            painter.fillRect(rect, grey(0, std::min(dim, 1.0)));
        }
    }
    if (layer.glass) {
        painter.fillRect(rect, glassTint(layer.dark, layer.overContent));
        if (layer.darken > 0) {
            painter.fillRect(rect, grey(0, layer.darken));
        }
    } else if (layer.fill.alpha() > 0) {
        painter.fillRect(rect, layer.fill);
    }
}

} // namespace DockSurface
