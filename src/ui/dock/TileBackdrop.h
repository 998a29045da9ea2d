#pragma once

#include "ui/dock/DockSurface.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <functional>

class QPainter;

// What the dock shows of a tile at rest that the tile's content does not draw, kept at the
// window's own pixels: beneath the content the dock's surface and the tile's card, over it the
// tile's border and the dock's outline. A tile whose content alone changed (a clock's seconds
// hand) is drawn again as two copies around its content. The surface and the card are large
// antialiased fills, which Qt's raster engine spreads over its thread pool: drawn on every tick,
// they would wake the pool's threads every second.
class TileBackdrop
{
public:
    // Everything the layers are drawn from; layers drawn from other values are drawn again.
    struct Look
    {
        // The window's pixels the tile may touch.
        QRect pixels;
        // From points of the view to the window's pixels.
        QTransform toDevice;
        // The tile at rest and the dock's surface, in points of the view.
        QRectF frame;
        QRectF surface;
        // Beneath a window that cannot be see-through; transparent otherwise.
        QColor windowFill;
        DockSurface::Layer layer;
        // The dock's picture (its cache key; 0 without one) and how far it is dimmed.
        qint64 picture = 0;
        double dim = 0;
        QColor tileFill;
        QColor border;
        double borderWidth = 0;
        QColor outline;
        double outlineWidth = 0;

        bool operator==(const Look &) const = default;
    };

    // Draws in points of the view.
    using Layer = std::function<void(QPainter &)>;

    // Draws the layers again unless they were drawn from `look`.
    void prepare(const Look &look, const Layer &under, const Layer &over);
    bool isPrepared() const { return !m_under.isNull(); }
    const Look &look() const { return m_look; }

    // Copy the layers to their pixels; the painter draws in the window's pixels.
    void paintUnder(QPainter &painter) const;
    void paintOver(QPainter &painter) const;

private:
    Look m_look;
    QImage m_under;
    // Null when nothing lies over the content.
    QImage m_over;
};
