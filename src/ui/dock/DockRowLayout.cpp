/*
 * Works out where the items of a dock's row rest and how far from there they are drawn while they
 * move. lay() sets the resting frames in m_row and carries the springs of surviving items over to
 * the new row, so a change shows as an offset that shrinks instead of a jump. The pointer, drags
 * and moves of the row retarget those springs, and stepTiles() and stepRest() advance them in
 * time. placement() and appShift() turn the current values into what is drawn. lay() has to fill
 * the row before carryOn(), magnify() or dragTile() has anything to work on.
 */
#include "ui/dock/DockRowLayout.h"

#include "model/dock/DockMetrics.h"
#include "model/dock/Magnification.h"

#include <algorithm>
#include <cmath>

namespace {

// A tile being dragged is drawn five percent larger, about its centre.
constexpr double draggedScale = 1.05;

// Scales about a point of the space the transform maps from.
void scaleAbout(QTransform &transform, const QPointF &point, double factor)
{
    // A factor that is not finite would spoil the whole matrix, and with it everything drawn
    // through it.
    if (factor == 1 || !std::isfinite(factor)) {
        return;
    }
    // QTransform applies the last call to a point first: the point is moved to the origin, scaled
    // and moved back. With factor 1.05 about x = 100, 100 stays where it is and 120 becomes 121.
    transform.translate(point.x(), point.y());
    transform.scale(factor, factor);
    transform.translate(-point.x(), -point.y());
}

} // namespace

// Needs one width for each widget. With apps in the list, the place must match exactly one spot of
// the row, since later code reads m_row.apps by the index of m_row.appIds.
void DockRowLayout::lay(const QList<DockWidget> &widgets, const QList<double> &widths,
                        const QList<qint32> &apps, const DockRow::ClusterPlace &place, double spacing,
                        Change change, double response)
{
    // Where each item stood, to glide on from there.
    QHash<QUuid, double> tilesWere;
    // The old places are read before m_row is overwritten below; its tiles run parallel to its
    // widgets.
    for (qsizetype i = 0; i < m_row.widgets.size(); ++i) {
        tilesWere.insert(m_row.widgets.at(i).id, m_row.tiles.at(i).x());
    }
    QHash<qint32, double> appsWere;
    for (qsizetype i = 0; i < m_row.appIds.size(); ++i) {
        appsWere.insert(m_row.appIds.at(i), m_row.apps.at(i).x());
    }
    const double addWas = m_row.add.x();
    // The first layout has nothing to glide from.
    const bool glides = change == Change::glide && !m_row.add.isNull();

    m_row.widgets = widgets;
    m_row.widths = widths;
    m_row.appIds = apps;
    m_row.place = place;
    m_spacing = spacing;
    m_row.tiles.clear();
    m_row.apps.clear();

    const double padding = DockMetrics::rowPadding;
    const double middle = padding + DockMetrics::tileHeight / 2;
    double x = padding;
    bool first = true;
    // Puts the spacing before each item but the first, so none trails at the end. With padding 10,
    // spacing 8 and widths 100 and 60, the items start at 10 and 118, and x ends at 178.
    const auto advance = [&](double width) {
        if (!first) {
            x += spacing;
        }
        first = false;
        const double start = x;
        x += width;
        return start;
    };
    // Lays the apps as one item of the row: three apps take three icons, two gaps and the padding
    // at both ends. The max keeps the number of gaps from falling below zero when there are no
    // apps.
    const auto cluster = [&] {
        const qsizetype count = apps.size();
        const double width = 2 * DockMetrics::appPadding + double(count) * DockMetrics::appIconSide
            + double(std::max<qsizetype>(count - 1, 0)) * DockMetrics::appSpacing;
        double left = advance(width) + DockMetrics::appPadding;
        for (qsizetype i = 0; i < count; ++i) {
            m_row.apps.append(QRectF(left, middle - DockMetrics::appIconSide / 2, DockMetrics::appIconSide,
                                     DockMetrics::appIconSide));
            left += DockMetrics::appIconSide + DockMetrics::appSpacing;
        }
    };
    if (place.leading) {
        cluster();
    }
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        const QUuid &id = widgets.at(i).id;
        if (place.before == id) {
            cluster();
        }
        m_row.tiles.append(QRectF(advance(widths.at(i)), padding, widths.at(i), DockMetrics::tileHeight));
        if (place.after == id) {
            cluster();
        }
    }
    if (place.trailing) {
        cluster();
    }
    m_row.add = QRectF(advance(DockMetrics::addButtonWidth), middle - DockMetrics::addButtonHeight / 2,
                       DockMetrics::addButtonWidth, DockMetrics::addButtonHeight);
    // x is now the right edge of the add button, so the padding closes the row as it opened it.
    m_row.width = x + padding;

    // Motions of tiles still in the row are taken out of m_tiles into this map; what is left
    // behind belongs to removed tiles and goes when the map is replaced.
    QHash<QUuid, TileMotion> tiles;
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        const QUuid &id = widgets.at(i).id;
        // There is one motion for each id, so a repeated id keeps the one set up for its first
        // place.
        if (tiles.contains(id)) {
            continue;
        }
        const auto was = tilesWere.constFind(id);
        TileMotion motion = m_tiles.take(id);
        // Zero unless a drag is under way; then it is the room the tile makes for the dragged one,
        // reckoned with the new widths already in m_row.
        const double target = shift(int(i));
        const double now = m_row.tiles.at(i).x();
        if (!glides) {
            motion.shift.aim(target, response, false);
            motion.presence.aim(1, response, false);
        } else if (was == tilesWere.cend()) {
            // A tile that joins grows in at its place.
            motion.shift.aim(target, response, false);
            motion.presence.glide(0, 1, response, true);
        } else if (*was != now && motion.presence.value() > 0) {
            // The offset starts where the tile is drawn now, seen from its new place. A tile that
            // rested at 200 with an offset of 15 is drawn at 215; if its new place is 260, it
            // starts at -45 and so is still at 215.
            motion.shift.glide(*was + motion.shift.value() - now, target, response, true);
        } else if (motion.shift.target() != target) {
            // Not yet drawn anywhere (it joined in this same turn): it appears where it lands.
            motion.shift.aim(target, response, motion.presence.value() > 0);
        }
        tiles.insert(id, std::move(motion));
    }
    m_tiles = std::move(tiles);

    QHash<qint32, ItemMotion> items;
    for (qsizetype i = 0; i < apps.size(); ++i) {
        ItemMotion motion = m_apps.take(apps.at(i));
        const auto was = appsWere.constFind(apps.at(i));
        const double now = m_row.apps.at(i).x();
        if (glides && was != appsWere.cend() && *was != now) {
            // Same reckoning as for the tiles, but the target is zero: apps do not make room for a
            // dragged tile.
            motion.shift.glide(*was + motion.shift.value() - now, 0, response, true);
        } else if (!glides) {
            motion.shift.aim(0, response, false);
        }
        items.insert(apps.at(i), std::move(motion));
    }
    m_apps = std::move(items);
    if (glides && addWas != m_row.add.x()) {
        m_add.shift.glide(addWas + m_add.shift.value() - m_row.add.x(), 0, response, true);
    } else if (!glides) {
        m_add.shift.aim(0, response, false);
    }
    // A change made at once leaves no removed tiles fading out.
    if (!glides) {
        m_ghosts.clear();
    }
    // A drag cannot outlive its tile's place in the row.
    if (m_drag && !m_tiles.contains(m_drag->id)) {
        m_drag.reset();
    }
}

// Lets this row take over from another one in mid-motion. Call it after lay(), which sets the
// places the offsets are measured from; moved is added to the previous row's x to get this row's.
// Items the two rows do not share are left as lay() put them.
void DockRowLayout::carryOn(const DockRowLayout &previous, double moved, double response)
{
    if (!std::isfinite(moved)) {
        return;
    }
    const Row &before = previous.m_row;
    for (qsizetype i = 0; i < before.widgets.size(); ++i) {
        const QUuid &id = before.widgets.at(i).id;
        const int index = indexOf(id);
        const TileMotion *was = previous.tile(id);
        if (index < 0 || !was) {
            continue;
        }
        TileMotion &motion = m_tiles[id];
        // Drawn at 300 in the previous row with moved at -20, the tile is at 280 here; if it now
        // rests at 250, its offset starts at 30.
        const double drawn = before.tiles.at(i).x() + was->shift.value() + moved;
        motion.shift.glide(drawn - m_row.tiles.at(index).x(), shift(index), response, true);
        // A tile caught while growing in goes on from the presence it had reached.
        motion.presence.glide(was->presence.value(), 1, response, was->presence.isMoving());
    }
    for (qsizetype i = 0; i < before.appIds.size(); ++i) {
        const qsizetype index = m_row.appIds.indexOf(before.appIds.at(i));
        const ItemMotion *was = previous.app(before.appIds.at(i));
        if (index < 0 || !was) {
            continue;
        }
        const double drawn = before.apps.at(i).x() + was->shift.value() + moved;
        m_apps[before.appIds.at(i)].shift.glide(drawn - m_row.apps.at(index).x(), 0, response, true);
    }
    const double addDrawn = before.add.x() + previous.m_add.shift.value() + moved;
    m_add.shift.glide(addDrawn - m_row.add.x(), 0, response, true);
    // The copies bring their presence springs along, so each fade goes on from where it was.
    for (const Ghost &ghost : previous.m_ghosts) {
        Ghost copy = ghost;
        copy.frame.translate(moved, 0);
        m_ghosts.push_back(std::move(copy));
    }
}

// Swaps a widget's data without laying the row again, so widths, places and motions stay. The id
// is compared because the index may stem from an earlier order.
void DockRowLayout::renew(int index, const DockWidget &widget)
{
    if (index >= 0 && index < m_row.widgets.size() && m_row.widgets.at(index).id == widget.id) {
        m_row.widgets[index] = widget;
    }
}

// Shifts what is drawn by moved and lets it glide back to its target: an offset of 4 with target 0
// and moved 30 starts at 34 and returns to 0.
void DockRowLayout::displace(double moved, double response)
{
    const auto glideOn
        = [&](SpringValue &shift) { shift.glide(shift.value() + moved, shift.target(), response, true); };
    for (TileMotion &motion : m_tiles) {
        // A tile that has not been drawn yet appears at its place.
        if (motion.presence.value() > 0) {
            glideOn(motion.shift);
        }
    }
    for (ItemMotion &motion : m_apps) {
        glideOn(motion.shift);
    }
    glideOn(m_add.shift);
    // Ghosts have no spring for their place, so they are moved for good.
    for (Ghost &ghost : m_ghosts) {
        ghost.frame.translate(moved, 0);
    }
}

int DockRowLayout::indexOf(const QUuid &widget) const
{
    for (qsizetype i = 0; i < m_row.widgets.size(); ++i) {
        if (m_row.widgets.at(i).id == widget) {
            return int(i);
        }
    }
    return -1;
}

// The pointer leads into m_tiles and holds only until that hash is next changed; null when the row
// has no such tile. The other lookups below work alike.
const DockRowLayout::TileMotion *DockRowLayout::tile(const QUuid &widget) const
{
    const auto found = m_tiles.constFind(widget);
    return found == m_tiles.cend() ? nullptr : &*found;
}

DockRowLayout::TileMotion *DockRowLayout::tile(const QUuid &widget)
{
    const auto found = m_tiles.find(widget);
    return found == m_tiles.end() ? nullptr : &*found;
}

DockRowLayout::ItemMotion *DockRowLayout::app(qint32 pid)
{
    const auto found = m_apps.find(pid);
    return found == m_apps.end() ? nullptr : &*found;
}

const DockRowLayout::ItemMotion *DockRowLayout::app(qint32 pid) const
{
    const auto found = m_apps.constFind(pid);
    return found == m_apps.cend() ? nullptr : &*found;
}

// The frame stays where the tile was last drawn while the presence runs from 1 to 0; stepRest()
// removes the ghost once that spring stops.
void DockRowLayout::addGhost(const QImage &picture, const QRectF &frame, double response)
{
    Ghost ghost;
    ghost.picture = picture;
    ghost.frame = frame;
    ghost.presence.glide(1, 0, response, true);
    m_ghosts.push_back(std::move(ghost));
}

// -- The pointer and magnification ----------------------------------------------------------------

void DockRowLayout::point(const std::optional<double> &x, bool reduceMotion, bool animated)
{
    // Kept so that magnify() can be run again for a changed row without a new pointer event.
    m_pointerX = x;
    magnify(reduceMotion, animated);
}

void DockRowLayout::magnify(bool reduceMotion, bool animated)
{
    for (qsizetype i = 0; i < m_row.widgets.size(); ++i) {
        TileMotion &motion = m_tiles[m_row.widgets.at(i).id];
        // Measured from the tile's resting centre, not from where it is drawn, so a gliding tile
        // does not change its own target.
        const double target = Magnification::factor(m_pointerX, m_row.tiles.at(i).center().x(), reduceMotion);
        // Retargeting only on a change leaves a spring already on its way undisturbed.
        if (motion.magnification.target() != target) {
            motion.magnification.aim(target, reduceMotion ? SpringValue::reduced : SpringValue::quick,
                                     animated);
        }
    }
}

// -- Dragging a tile ------------------------------------------------------------------------------

double DockRowLayout::shift(int index) const
{
    // Reads m_row.widths and m_spacing, so both must be up to date before it is called.
    return m_drag ? m_drag->shift(index, m_row.widths, m_spacing) : 0;
}

void DockRowLayout::dragTile(int index, double translation, double response, bool animated)
{
    if (index < 0 || index >= m_row.widgets.size()) {
        return;
    }
    const int destination = TileDrag::landing(m_row.widths, m_spacing, index, translation);
    // Set before the loop, as shift() reads it. The row keeps its order during the drag: index
    // remains the tile's home, and only offsets show the tile between its new neighbours.
    m_drag = TileDrag { m_row.widgets.at(index).id, index, translation, destination };
    for (qsizetype i = 0; i < m_row.widgets.size(); ++i) {
        TileMotion &motion = m_tiles[m_row.widgets.at(i).id];
        const double target = shift(int(i));
        if (int(i) == index) {
            // The dragged tile follows the pointer directly.
            motion.shift.aim(target, SpringValue::quick, false);
        } else if (motion.shift.target() != target) {
            // Runs on each move of the drag, but a neighbour is retargeted only when the landing
            // place changes what it has to make room for.
            motion.shift.aim(target, response, animated);
        }
    }
}

// Sends the tiles back to their resting places but leaves m_drag set, so placement() goes on
// drawing that tile enlarged until the drag is cleared.
void DockRowLayout::settle(double response, bool animated)
{
    for (TileMotion &motion : m_tiles) {
        if (motion.shift.target() != 0) {
            motion.shift.aim(0, response, animated);
        }
    }
}

// -- Drawing --------------------------------------------------------------------------------------

QTransform DockRowLayout::placement(const QUuid &widget, const QRectF &frame, bool withPress) const
{
    // Maps the tile's resting frame to where it is drawn. The calls act on a point in reverse
    // order: magnification first, then press, presence and drag scale, and the shift last, so
    // every scale can use points of the resting frame and none enlarges the shift. Magnified by
    // 1.2, a frame 60 high with its bottom at 70 has its top move from 10 to -2 while the bottom
    // stays. A tile without a motion gets the identity.
    QTransform placement;
    const TileMotion *motion = tile(widget);
    if (!motion) {
        return placement;
    }
    placement.translate(motion->shift.value(), 0);
    scaleAbout(placement, frame.center(), m_drag && m_drag->id == widget ? draggedScale : 1);
    if (motion->presence.value() != 1) {
        // A spring's value outside 0 to 1 would otherwise give a scale beyond the intended range.
        const double presence = std::clamp(motion->presence.value(), 0.0, 1.0);
        scaleAbout(placement, frame.center(), presenceScale(presence));
    }
    if (withPress) {
        scaleAbout(placement, frame.center(), motion->press.scale());
    }
    // Grown upwards and sideways from the dock's baseline.
    scaleAbout(placement, QPointF(frame.center().x(), frame.bottom()), motion->magnification.value());
    return placement;
}

// An index outside the row gives 0, which draws the app at its resting place.
double DockRowLayout::appShift(int index) const
{
    const ItemMotion *motion
        = index >= 0 && index < m_row.appIds.size() ? app(m_row.appIds.at(index)) : nullptr;
    return motion ? motion->shift.value() : 0;
}

bool DockRowLayout::tilesMoving() const
{
    for (const TileMotion &motion : m_tiles) {
        if (motion.magnification.isMoving() || motion.shift.isMoving() || motion.press.isMoving()
            || motion.presence.isMoving()) {
            return true;
        }
    }
    return false;
}

bool DockRowLayout::stepTiles(double dt)
{
    bool moving = false;
    for (TileMotion &motion : m_tiles) {
        if (motion.magnification.isMoving() || motion.shift.isMoving() || motion.press.isMoving()
            || motion.presence.isMoving()) {
            // step() stands left of the || so that it runs even when moving is already true; the
            // other way round, the remaining springs would stand still.
            moving = motion.magnification.step(dt) || moving;
            moving = motion.shift.step(dt) || moving;
            moving = motion.press.step(dt) || moving;
            moving = motion.presence.step(dt) || moving;
        }
    }
    return moving;
}

bool DockRowLayout::restMoving() const
{
    // A ghost counts as motion as long as it exists, since stepRest() must run once more to remove
    // it.
    bool moving = m_add.shift.isMoving() || m_add.press.isMoving() || !m_ghosts.empty();
    for (const ItemMotion &motion : m_apps) {
        moving = moving || motion.shift.isMoving() || motion.press.isMoving();
    }
    return moving;
}

bool DockRowLayout::stepRest(double dt)
{
    bool moving = false;
    moving = m_add.shift.step(dt) || moving;
    moving = m_add.press.step(dt) || moving;
    for (ItemMotion &motion : m_apps) {
        moving = motion.shift.step(dt) || moving;
        moving = motion.press.step(dt) || moving;
    }
    for (Ghost &ghost : m_ghosts) {
        ghost.presence.step(dt);
    }
    // Comes after the step, so a ghost goes in the same step that ends its fade.
    std::erase_if(m_ghosts, [](const Ghost &ghost) { return !ghost.presence.isMoving(); });
    return moving || !m_ghosts.empty();
}
