/*
 * Decides whether a dock shows, from the pointer's place, full-screen windows and two delays. The
 * pointer is first sorted into zones(), and decide() then turns these and the previous state into
 * the next one. Nothing is stored here: the caller must pass each returned state back in as
 * previous, or the delays never run out.
 */
#include "model/dock/DockReveal.h"

#include <algorithm>

namespace DockReveal {

namespace {

// How far around a dock's window the pointer still counts as near it.
constexpr double nearX = 10;
constexpr double nearY = 12;
constexpr double coverTolerance = 3;
// Times are differences of clock readings in seconds; a delay counts as passed within a
// microsecond, so that 10.12 - 10 is at least 0.12.
constexpr double timeTolerance = 1e-6;

// Unlike QRectF::contains, leaves out the far edges, so a point exactly at x + width is outside.
bool containsHalfOpen(const QRectF &rect, const QPointF &point)
{
    return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y()
        && point.y() < rect.y() + rect.height();
}

} // namespace

PointerZones zones(const QRectF &panelFrame, const QRectF &screenFrame, const QPointF &pointer,
                   double triggerSize)
{
    PointerZones z;
    z.near = containsHalfOpen(panelFrame.adjusted(-nearX, -nearY, nearX, nearY), pointer);
    const double minX = screenFrame.x();
    const double maxX = screenFrame.x() + screenFrame.width();
    const double minY = screenFrame.y();
    const double maxY = screenFrame.y() + screenFrame.height();
    // Both ends count here, so a pointer resting exactly on the display's border is still in a
    // band.
    const bool inX = minX <= pointer.x() && pointer.x() <= maxX;
    z.bottomBand = inX && minY <= pointer.y() && pointer.y() <= minY + triggerSize;
    z.topBand = inX && maxY - triggerSize <= pointer.y() && pointer.y() <= maxY;
    return z;
}

bool covered(const QRectF &screenFrame, const QList<QRectF> &fullScreenWindows)
{
    const double minX = screenFrame.x();
    const double maxX = screenFrame.x() + screenFrame.width();
    const double minY = screenFrame.y();
    const double maxY = screenFrame.y() + screenFrame.height();
    return std::any_of(fullScreenWindows.cbegin(), fullScreenWindows.cend(), [&](const QRectF &f) {
        return f.x() <= minX + coverTolerance && f.x() + f.width() >= maxX - coverTolerance
            && f.y() <= minY + coverTolerance && f.y() + f.height() >= maxY - coverTolerance;
    });
}

Decision decide(DockLayout layout, const DockVisibility &previous, const PointerZones &zones, bool covered,
                bool engaged, double now, double showDelay, double hideDelay)
{
    const double show = std::max(showDelay, 0.0);
    const double hide = std::max(hideDelay, 0.0);
    // Comes before the layouts, so even a fixed dock hides. The empty state also forgets both
    // times, and a show delay starts afresh once the display is uncovered.
    if (covered) {
        return { {}, false };
    }
    switch (layout) {
    case DockLayout::swap:
        // Makes way while the pointer is where the system's dock shows itself.
        return { { !zones.bottomBand, previous.edgeSince, previous.lastInteraction }, false };
    case DockLayout::fixed:
    case DockLayout::replace:
    case DockLayout::floating:
        return { { true, previous.edgeSince, previous.lastInteraction }, false };
    case DockLayout::revealBottom:
    case DockLayout::revealTop:
    case DockLayout::replaceAutoHide:
        break;
    }

    const bool edge = layout == DockLayout::revealTop ? zones.topBand : zones.bottomBand;
    if (edge) {
        // The first sighting in the band starts the clock. With a delay of 0.12 and a sighting at
        // 10, the dock shows from 10.12 on; with no delay it shows in this same call.
        const double since = previous.edgeSince.value_or(now);
        if (now - since >= show - timeTolerance) {
            return { { true, since, now }, false };
        }
        // The pointer came back to the band while the dock was still lingering: it stays shown
        // instead of waiting out the show delay again.
        if (previous.visible) {
            return { { true, since, engaged ? std::optional(now) : previous.lastInteraction }, false };
        }
        return { { false, since, previous.lastInteraction }, true };
    }
    // Outside the band edgeSince is cleared, so a dwell broken off early does not count towards
    // the next one.
    if (!previous.visible) {
        return { { false, std::nullopt, previous.lastInteraction }, false };
    }
    if (engaged) {
        return { { true, std::nullopt, now }, false };
    }
    // Without a recorded interaction there is no moment to measure the hide delay from, so the
    // dock hides at once.
    if (!previous.lastInteraction) {
        return { {}, false };
    }
    // With a last interaction at 20 and a delay of 0.5, the dock still shows at 20.3 and is gone
    // at 20.5. The timer is wanted only while it lingers.
    const bool lingering = now - *previous.lastInteraction < hide - timeTolerance;
    return { { lingering, std::nullopt, previous.lastInteraction }, lingering };
}

// For the layouts left out, decide() gives the same answer wherever the pointer is.
bool watchesPointer(DockLayout layout)
{
    return layout == DockLayout::swap || layout == DockLayout::revealBottom || layout == DockLayout::revealTop
        || layout == DockLayout::replaceAutoHide;
}

// For swap the band is what hides the dock, so visible plays no part. A hidden reveal dock gives
// false even with the pointer in its band.
bool restsOnPointer(DockLayout layout, bool visible, const PointerZones &zones)
{
    switch (layout) {
    case DockLayout::swap:
        return zones.bottomBand;
    case DockLayout::revealTop:
        return visible && (zones.near || zones.topBand);
    case DockLayout::revealBottom:
    case DockLayout::replaceAutoHide:
        return visible && (zones.near || zones.bottomBand);
    case DockLayout::fixed:
    case DockLayout::replace:
    case DockLayout::floating:
        break;
    }
    return false;
}

} // namespace DockReveal
