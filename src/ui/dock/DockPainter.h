#pragma once

#include "ui/dock/DockRowLayout.h"
#include "ui/dock/TileBackdrop.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>
#include <QUuid>
#include <optional>

class DockView;
class QPainter;

// Draws a dock view: the window's ground, the profile tabs, the surface with its picture, the
// row (tiles on their cards with their borders, the running apps, the add button, removed
// tiles fading out, the row of another profile leaving) and the outline. A region that holds
// nothing but tiles at rest, each alone in its pixels, is drawn from the tiles' backdrops, and
// only the tiles' content is drawn anew: that is what a clock's tick costs.
class DockPainter
{
public:
    explicit DockPainter(DockView &view);

    // Draws the region of the view; the painter draws in the widget's own pixels.
    void paint(QPainter &painter, const QRegion &dirty);
    // Draws the region when it holds nothing but tiles at rest, each alone in its pixels, whose
    // content changed (a clock's tick): their surroundings come from their backdrops, and only
    // the content is drawn. False, drawing nothing, otherwise.
    // device: from the view's coordinates, in which the painter draws, to the pixels of the
    // window (the same for every device the view draws on, so that the tiles' backdrops are kept).
    bool paintRestingTiles(QPainter &painter, const QRegion &dirty, const QTransform &device);
    // Leaves a picture of each tile the row shows but `shown` does not, to fade out where it is.
    void keepGhosts(const QList<DockWidget> &shown);
    // Forgets the backdrops of tiles the view no longer shows.
    void keepOnly(const QList<QUuid> &tiles);

    // The row as the view shows it now, at the window's pixels; for the row leaving with its
    // profile.
    QImage rowPicture() const;

    // From the view's coordinates to the pixels of its window.
    QTransform windowDevice() const;
    // A window that cannot be see-through: everything stands on solid grey.
    bool isOpaqueWindow() const;
    // A tile's fill and border, and the line around the surface, by the configuration and the
    // treatment.
    QColor tileColor() const;
    QColor tileBorderColor() const;
    double tileBorderWidth() const;
    QColor outlineColor() const;

private:
    using Row = DockRowLayout::Row;

    // The tile at a place of the row as it is drawn now, with the frame (points of the view) the
    // picture stands on; for a removed tile fading out.
    QImage tilePicture(int index, QRectF &frame) const;

    // Whether a rectangle (points of the view) lies wholly on the surface.
    bool onSurface(const QRectF &frame) const;
    // The dock's own picture beneath its surface, when it shows one.
    std::optional<QImage> surfacePicture() const;
    // Draws a resting tile's backdrop again unless it was drawn for how the tile looks now.
    void prepareBackdrop(int index, const QRect &own, const QTransform &device,
                         const std::optional<QImage> &picture);
    // Prepares the backdrops of the tiles at rest that the region holds.
    void keepBackdrops(const QRegion &dirty, const QTransform &device);
    TileBackdrop::Look restingLook(int index, const QRect &pixels, const QTransform &toDevice,
                                   const std::optional<QImage> &picture) const;
    void paintTabs(QPainter &painter) const;
    void paintSurface(QPainter &painter, const QRectF &bounds, const std::optional<QImage> &picture) const;
    void paintOutline(QPainter &painter, const QPainterPath &shape) const;
    void paintRow(QPainter &painter, double x, double opacity, const QRegion &dirty) const;
    void paintTile(QPainter &painter, int index, double x) const;
    void paintGhosts(QPainter &painter, double x) const;
    void paintCard(QPainter &painter, const QRectF &frame) const;
    void paintContent(QPainter &painter, int index, const QRectF &frame) const;
    void paintBorder(QPainter &painter, const QRectF &frame) const;
    void paintApps(QPainter &painter, double x) const;
    void paintAdd(QPainter &painter, double x) const;

    DockView &m_view;
    // What lies beneath and over each tile at rest.
    QHash<QUuid, TileBackdrop> m_backdrops;
};
