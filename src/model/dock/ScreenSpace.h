#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>

// The dock's geometry is worked out in the window system's y-up space: origin at the bottom-left
// corner of the primary display, y growing upwards, a rectangle's y being its lowest edge. Qt and
// X11 count y downwards from the top of the desktop. Every conversion between the two goes
// through here.
class ScreenSpace
{
public:
    // `primary`: the primary display's geometry in Qt's coordinates.
    explicit ScreenSpace(const QRectF &primary);

    QRectF fromQt(const QRectF &rect) const;
    QRectF toQt(const QRectF &rect) const;
    // A point between pixels, such as a window's corner: the same point in the other space.
    QPointF fromQt(const QPointF &point) const;
    // The pointer's pixel, taken at its centre, so that a band of n points at the top or the
    // bottom edge of a display holds n rows of pixels either way.
    QPointF pointerFromQt(const QPoint &pixel) const;

    // A y-up rectangle inside a container of the given height (origin at its bottom-left), in
    // the container's own Qt coordinates.
    static QRectF toQtLocal(const QRectF &rect, double containerHeight);

private:
    // The primary display's bottom-left corner in Qt's coordinates.
    QPointF m_origin;
};
