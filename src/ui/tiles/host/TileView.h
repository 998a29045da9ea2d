#pragma once

#include "platform/ColorSchemePreference.h"

#include <QObject>
#include <QRectF>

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

Q_SIGNALS:
    void changed();
};
