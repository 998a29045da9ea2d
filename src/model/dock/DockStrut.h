#pragma once

#include <QList>
#include <QRect>
#include <array>
#include <cstdint>
#include <optional>

// Room a window keeps other windows out of, measured inward from the edges of the whole desktop
// (the X screen), each edge over a range of rows or columns; the ranges' ends are included. All
// in the desktop's pixels, y down, as the window manager reads them.
struct DockStrut
{
    uint32_t left = 0;
    uint32_t right = 0;
    uint32_t top = 0;
    uint32_t bottom = 0;
    uint32_t leftStartY = 0;
    uint32_t leftEndY = 0;
    uint32_t rightStartY = 0;
    uint32_t rightEndY = 0;
    uint32_t topStartX = 0;
    uint32_t topEndX = 0;
    uint32_t bottomStartX = 0;
    uint32_t bottomEndX = 0;

    bool operator==(const DockStrut &) const = default;

    // The room from the desktop's top or bottom edge to the far side of a dock's band (the dock
    // and the gap other windows keep from it). None when that room would also take space from
    // another display (one below a dock at the bottom, or above a dock at the top), as the
    // reservation counts for the whole desktop.
    static std::optional<DockStrut> forDock(const QRect &band, bool top, const QRect &desktop,
                                            const QList<QRect> &otherDisplays);

    // The part of a display that the windows' reservations leave free.
    static QRect available(const QRect &display, const QRect &desktop, const QList<DockStrut> &struts);

    // The twelve numbers of _NET_WM_STRUT_PARTIAL, and back.
    std::array<uint32_t, 12> partial() const;
    static DockStrut fromPartial(const std::array<uint32_t, 12> &values);
    // The older four-number form, reserving each edge along its whole length.
    static DockStrut fromEdges(uint32_t left, uint32_t right, uint32_t top, uint32_t bottom,
                               const QRect &desktop);
};
