#pragma once

#include "platform/ColorSchemePreference.h"
#include "ui/tiles/host/WidgetContext.h"

#include <QRectF>
#include <QStringList>

class QPainter;

// The default clock face: the time in one large line and, for "digitalClock", the date below it
// or, for "worldClockCity", a place label.
class DigitalClock
{
public:
    explicit DigitalClock(WidgetContext context);

    // The lines drawn, top to bottom.
    QStringList lines() const;
    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    WidgetContext m_context;
};
