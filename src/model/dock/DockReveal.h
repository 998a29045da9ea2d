#pragma once

#include "model/dock/DockLayout.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

// Whether one display's dock is shown, and since when the pointer has been at its edge. Times
// are seconds on one clock.
struct DockVisibility
{
    bool visible = false;
    // When the pointer was first seen in the trigger band.
    std::optional<double> edgeSince;
    // The last evaluation at which the dock was shown by the band or was in use.
    std::optional<double> lastInteraction;

    bool operator==(const DockVisibility &) const = default;
};

// Where the pointer is relative to one dock.
struct PointerZones
{
    // Over the dock's window or close to it.
    bool near = false;
    bool bottomBand = false;
    bool topBand = false;

    bool operator==(const PointerZones &) const = default;
};

// The reveal's decisions, in the y-up space of ScreenSpace.
namespace DockReveal {

struct Decision
{
    DockVisibility state;
    // A show or hide delay is being waited for: evaluate again shortly.
    bool timerNeeded = false;
};

// panelFrame includes the room the hidden content slides into, so the place where a hidden dock
// would be counts as near.
PointerZones zones(const QRectF &panelFrame, const QRectF &screenFrame, const QPointF &pointer,
                   double triggerSize);

// Some full-screen window covers the display, within 3 points on every side.
bool covered(const QRectF &screenFrame, const QList<QRectF> &fullScreenWindows);

// The next state of one display's dock. engaged: the pointer is near the dock or a widget panel,
// the widget editor or the library is open. Negative delays count as none.
Decision decide(DockLayout layout, const DockVisibility &previous, const PointerZones &zones, bool covered,
                bool engaged, double now, double showDelay, double hideDelay);

// The layouts that watch the pointer: the edge reveals and swap.
bool watchesPointer(DockLayout layout);

// The dock is shown (or, for swap, kept away) only because the pointer is in these zones: it
// changes once the pointer has left them.
bool restsOnPointer(DockLayout layout, bool visible, const PointerZones &zones);

} // namespace DockReveal
