#pragma once

#include "model/configuration/DockConfiguration.h"
#include "model/configuration/DockWidget.h"

#include <QList>
#include <QRectF>
#include <QString>

// Where one display's dock goes: its size and scale, its resting place, how far its content slides
// out of view when hidden, and the frame of its window. All rectangles are in the y-up space of
// ScreenSpace; a rectangle's y is its lowest edge.
struct DockGeometry
{
    double scale = 1;
    double width = 0;
    double height = 0;
    // The dock's resting rectangle starts here.
    double x = 0;
    double y = 0;
    // The dock stands on the top edge rather than the bottom.
    bool top = false;
    // How far the content moves away when hidden: one dock height for the sliding layouts.
    double travel = 0;
    // The window: the resting rectangle plus the room the content slides into.
    QRectF panelFrame;
    // The content's place inside the window when fully shown, y-up from the window's bottom-left.
    QRectF restingFrame;

    // Other windows keep this far clear of a dock that reserves its space.
    static constexpr double windowGap = 8;

    bool operator==(const DockGeometry &) const = default;

    // The band "Reserve Dock Space" keeps other windows out of: the dock's resting rectangle and
    // windowGap beyond it towards the middle of the display, y-up like the other rectangles.
    QRectF reservedFrame() const;

    // frame and visibleFrame are the display's whole area and the part other panels leave free.
    // runningApps counts the running apps that are not pinned; it matters only with liveApps on.
    // leastWidth, unscaled, is what the content above the row needs (the profile tabs): the dock
    // is never narrower, so that all of it shows.
    static DockGeometry compute(const DockConfiguration &configuration, const QRectF &frame,
                                const QRectF &visibleFrame, const QString &display,
                                const QList<DockWidget> &widgets, int runningApps, double leastWidth = 0);

    // The same dock with its window cut to the display's frame, so that the room for the slide
    // never reaches onto a neighbouring display; the content keeps its place on screen.
    DockGeometry clippedTo(const QRectF &frame) const;
};
