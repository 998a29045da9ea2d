#pragma once

#include "platform/ColorSchemePreference.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// The view of one widget family for one evaluation of a tile: it draws into the frame the tile
// host gives it, with no background of its own. A view that observes a service emits
// changed() when the service publishes, and the tile draws again.
class TileView : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const = 0;
    // The tile's beat moved on to `date`. A view that reads its instant only when it draws takes
    // it and returns true, which spares the tile making the view afresh every second; any other
    // returns false and is made afresh.
    virtual bool advance(const QDateTime &date)
    {
        Q_UNUSED(date);
        return false;
    }
    // A press at a point of the frame: a view with controls of its own acts and returns true;
    // otherwise the press belongs to whoever shows the tile.
    virtual bool press(const QPointF &point, const QRectF &frame)
    {
        Q_UNUSED(point);
        Q_UNUSED(frame);
        return false;
    }

    // The tip of a control of the view at a point of the frame; empty where there is none, and
    // the tile's own name shows.
    virtual QString toolTip(const QPointF &point, const QRectF &frame) const
    {
        Q_UNUSED(point);
        Q_UNUSED(frame);
        return {};
    }

    // What a screen reader says of what the view draws as a picture (a chart, a grid, a gauge, a
    // dial); the words it draws are read off its drawing, except those this already says.
    virtual QString accessibleLabel() const { return {}; }

Q_SIGNALS:
    void changed();
};
