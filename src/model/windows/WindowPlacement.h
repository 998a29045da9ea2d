#pragma once

#include "model/dock/ScreenSpace.h"

#include <QList>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <optional>

// One display's area and the part of it windows may use (without panels and docks), in Qt's
// global coordinates.
struct DisplayArea
{
    QRectF frame;
    QRectF available;

    bool operator==(const DisplayArea &) const = default;
};

// The pure decisions about other programs' windows: which are full screen, where a window goes
// to stay clear of a dock, and the order the window list shows. Frames are in Qt's global
// coordinates unless said otherwise.
namespace WindowPlacement {

// Gap kept between a dock and a window moved clear of it.
inline constexpr double dockGap = 8;
// Windows this size or smaller in either direction are never moved.
inline constexpr double smallestMovedSide = 100;
// A band lower than this beside a dock is not worth moving a window into.
inline constexpr double lowestBand = 180;
// How far a window may stay inside a display's edges and still cover it.
inline constexpr double coverTolerance = 3;

struct ShownWindow
{
    QRectF frame;
    bool minimized = false;
    // The window manager shows it full screen.
    bool fullScreen = false;
};

// The frames, in window order, of the windows that are full screen on one of the displays: in
// the full-screen state and overlapping it (touching is not overlapping), or covering it to
// within 3 on every side whatever their state. Minimised windows never are.
QList<QRectF> fullScreenFrames(const QList<ShownWindow> &windows, const QList<QRectF> &displays);

// Where a window (Qt's coordinates) goes to stay clear of a dock (`dock` in the dock's y-up
// space of `space`): into the display's available area beyond the dock, 8 from it, moved just
// far enough and shrunk only to the band. Nothing when the dock lies on no display, the window
// does not cross it, is 100 or less in width or height, the band is lower than 180, or the
// window already lies in the band.
std::optional<QRectF> clearOfDock(const QRectF &window, const QRectF &dock,
                                  const QList<DisplayArea> &displays, const ScreenSpace &space);

// The order in which to list windows by their keys (app name followed by title): natural
// order ("Window 2" before "Window 10"), case ignored, equal keys kept in the given order.
QList<qsizetype> listingOrder(const QStringList &keys);

// The pixel size of a window's picture: 360 wide, as high as the window's shape gives (a width
// below 1 counts as 1), truncated, but no lower than 80 and no higher than 300.
QSize previewSize(const QSizeF &window);
inline constexpr int previewWidth = 360;
inline constexpr int previewMinHeight = 80;
inline constexpr int previewMaxHeight = 300;
// A window as its picture is judged: where it is and whether it shows.
struct PictureCandidate
{
    quint32 id = 0;
    QRectF frame;
    bool shown = false;
    bool minimized = false;
};
// Of the windows `judged` (ids of `windows`, in their order), those whose picture reads their own
// pixels now: never a minimised or hidden one; where a compositing manager keeps covered windows'
// pictures, every shown one; otherwise only those no shown window of `windows` above them
// overlaps (`stacking`, bottom to top; when it is empty, no other shown window may overlap at
// all).
QList<quint32> ownPixels(const QList<PictureCandidate> &windows, const QList<quint32> &stacking,
                         bool keepsCovered, const QList<quint32> &judged);
// How many windows of the list get a picture.
inline constexpr int previewLimit = 24;

} // namespace WindowPlacement
