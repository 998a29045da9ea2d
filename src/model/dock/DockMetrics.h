#pragma once

#include <QtGlobal>

// The sizes of the dock's content, in points of the unscaled dock. The dock view lays itself out
// with them, the geometry sizes the dock's window from them, and the rendering check, the
// benchmarks and the tests measure with them, so a size changed here changes everywhere.
namespace DockMetrics {

// The tile row: tiles of the catalog's widths, all this high, in a row padded on every side;
// the padding is also where the row's first item starts.
inline constexpr double tileHeight = 64;
inline constexpr double rowPadding = 10;
inline constexpr double tileRadius = 14;
// A tile's content keeps this clear on its left and right.
inline constexpr double tileInset = 8;

// The rounded surface that holds the row.
inline constexpr double surfaceHeight = tileHeight + 2 * rowPadding;
inline constexpr double surfaceRadius = 24;

// The shadow the dock's window casts where a compositor shows it: a Gaussian of this deviation,
// this far below the dock, black at this opacity; the window reaches far enough around the
// dock to hold it.
inline constexpr double windowShadowDeviation = 5;
inline constexpr double windowShadowDrop = 3;
inline constexpr double windowShadowOpacity = 0.35;
inline constexpr int windowShadowRoom = 18;

// The profile tabs above the surface, shown with two or more profiles, and the gap below them.
inline constexpr double tabStripHeight = 22;
inline constexpr double tabSpacing = 4;
inline constexpr double heightWithTabs = tabStripHeight + tabSpacing + surfaceHeight;

// The add button at the end of the row.
inline constexpr double addButtonWidth = 28;
inline constexpr double addButtonHeight = 60;

// The running apps' cluster: icons this wide, this far apart, padded left and right.
inline constexpr double appIconSide = 45;
inline constexpr double appSpacing = 6;
inline constexpr double appPadding = 4;

// What the dock's width is reckoned from. The row's chrome is its padding on both sides and the
// add button; each running app counts a fixed width, and the cluster a separator.
inline constexpr double rowChrome = 2 * rowPadding + addButtonWidth;
inline constexpr double runningAppWidth = 52;
inline constexpr double runningSeparator = 12;
inline constexpr double narrowestDock = 110;
// The room kept free to each side of the dock within the visible frame, in total.
inline constexpr double sideMargin = 24;
// Fitting never measures a dock against less than this.
inline constexpr double smallestFitBase = 100;

// The height of the content, unscaled, for a configuration holding this many profiles: the tabs
// show from two profiles on.
constexpr double contentHeight(qsizetype profiles)
{
    return profiles < 2 ? surfaceHeight : heightWithTabs;
}

} // namespace DockMetrics
