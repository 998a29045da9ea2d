#pragma once

#include "model/configuration/DockWidget.h"
#include "model/dock/DockRow.h"
#include "model/dock/PressMotion.h"
#include "model/dock/TileDrag.h"
#include "ui/dock/SpringValue.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QTransform>
#include <QUuid>
#include <optional>
#include <vector>

// The dock's row in "dockRow" space (the padded row's start is 0): where each tile, running app
// and the add button stands, how the tiles grow under the pointer (in place, from the middle
// of their bottom edge, without moving their neighbours), how they step aside
// for a dragged tile, and how everything glides from where it was drawn to a new place when
// tiles are added, removed or moved. It knows nothing of widgets on screen: the view draws the
// row from it.
class DockRowLayout
{
public:
    // How large a tile is drawn at a presence from 0 to 1: one joining the row grows in from a
    // little smaller, one removed shrinks as it fades.
    static constexpr double presenceScale(double presence) { return 0.6 + 0.4 * presence; }

    // What animates about one tile.
    struct TileMotion
    {
        // The pointer's magnification, gliding to the factor it asks.
        SpringValue magnification { 1 };
        // How far the tile is drawn from its place: aside for a dragged tile, or on its way from
        // where it stood.
        SpringValue shift { 0 };
        PressMotion press;
        // From 0 to 1 while a tile that joined the row grows in.
        SpringValue presence { 1 };
    };

    struct ItemMotion
    {
        SpringValue shift { 0 };
        PressMotion press;
    };

    // A removed tile fading out where it was drawn.
    struct Ghost
    {
        // The tile as it was drawn, at the view's pixels, standing on `frame` (points, "dockRow").
        QImage picture;
        QRectF frame;
        SpringValue presence { 1 };
    };

    struct Row
    {
        QList<DockWidget> widgets;
        QList<double> widths;
        QList<QRectF> tiles;
        QList<qint32> appIds;
        QList<QRectF> apps;
        QRectF add;
        DockRow::ClusterPlace place;
        double width = 0;
    };

    // How a new layout takes over from the one before.
    enum class Change
    {
        // Everything stands at its place at once (the first layout, another profile).
        jump,
        // Everything glides from where it was drawn, with the given response.
        glide,
    };

    // Lays the row out: the tiles of the widths, the running apps (by process) at their place
    // and the add button, `spacing` apart.
    void lay(const QList<DockWidget> &widgets, const QList<double> &widths, const QList<qint32> &apps,
             const DockRow::ClusterPlace &place, double spacing, Change change, double response);
    // Takes over from the layout a rebuilt view replaces: each item glides on from where the
    // other drew it, `moved` points along this row from there.
    void carryOn(const DockRowLayout &previous, double moved, double response);
    // The row's origin moved `moved` points the other way: everything drawn so far glides on
    // from where it stands.
    void displace(double moved, double response);

    const Row &row() const { return m_row; }
    // The widget at a place of the row has a new record (its title, its options).
    void renew(int index, const DockWidget &widget);
    double spacing() const { return m_spacing; }
    int indexOf(const QUuid &widget) const;

    const TileMotion *tile(const QUuid &widget) const;
    TileMotion *tile(const QUuid &widget);
    ItemMotion *app(qint32 pid);
    const ItemMotion *app(qint32 pid) const;
    ItemMotion &add() { return m_add; }
    const ItemMotion &add() const { return m_add; }
    const std::vector<Ghost> &ghosts() const { return m_ghosts; }
    void addGhost(const QImage &picture, const QRectF &frame, double response);

    // -- The pointer and magnification ----------------------------------------------------------

    const std::optional<double> &pointerX() const { return m_pointerX; }
    // The pointer along the row, or none; the tiles head for their new factors.
    void point(const std::optional<double> &x, bool reduceMotion, bool animated);
    // Aims every tile's magnification at what the pointer asks.
    void magnify(bool reduceMotion, bool animated);

    // -- Dragging a tile ------------------------------------------------------------------------

    const std::optional<TileDrag> &drag() const { return m_drag; }
    // How far the tile at a place is drawn aside by the drag.
    double shift(int index) const;
    // The tile at `index` follows the pointer `translation` points along; the others step aside.
    void dragTile(int index, double translation, double response, bool animated);
    void endDrag() { m_drag.reset(); }
    // Every tile heads back to its place.
    void settle(double response, bool animated);

    // -- Drawing --------------------------------------------------------------------------------

    // From a tile's frame at rest (points of the view) to where it is drawn: moved, lifted while
    // dragged, growing in, pressed (when asked) and magnified about the middle of its bottom edge.
    QTransform placement(const QUuid &widget, const QRectF &frame, bool withPress) const;
    // How far a running app, or the add button, is drawn from its place.
    double appShift(int index) const;

    // Steps the tiles' motions, and those of the rest (apps, the add button, ghosts); each
    // returns whether anything still moves.
    bool tilesMoving() const;
    bool stepTiles(double dt);
    bool restMoving() const;
    bool stepRest(double dt);

private:
    Row m_row;
    double m_spacing = 0;
    QHash<QUuid, TileMotion> m_tiles;
    QHash<qint32, ItemMotion> m_apps;
    ItemMotion m_add;
    std::vector<Ghost> m_ghosts;
    std::optional<double> m_pointerX;
    std::optional<TileDrag> m_drag;
};
