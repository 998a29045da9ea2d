/*
 * Draws the dock by one of two routes. A repaint that touches nothing but tiles at rest composes
 * them from stored backdrops and their live content; other repaints draw the window fill, tabs,
 * surface, row and outline in that order, then prepare backdrops for later. Both routes use the
 * same card, content and border methods, so a change to one of these reaches both. Layout is in
 * the view's points, which the view's scale turns into widget pixels and the painter's device
 * transform into device pixels.
 */
#include "ui/dock/DockPainter.h"

#include "platform/painting/ContinuousCorners.h"
#include "services/icons/DockBackgroundCache.h"
#include "store/AppStore.h"
#include "ui/dock/DockItemNames.h"
#include "ui/dock/DockSurface.h"
#include "ui/dock/DockView.h"
#include "ui/theme/StyledAppIcon.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetTile.h"

#include <QPainter>
#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double addSymbolSize = 16;

QColor grey(double level, double alpha)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

// Scales around a fixed point instead of the origin: with the point at x = 100 and a factor of
// 0.9, x = 80 lands on 100 - 20 × 0.9 = 82. The change stays on the painter, so callers wrap it in
// save and restore. A factor that is not finite is ignored, as it would spoil the whole transform.
void scaleAbout(QPainter &painter, const QPointF &point, double factor)
{
    if (factor == 1 || !std::isfinite(factor)) {
        return;
    }
    painter.translate(point);
    painter.scale(factor, factor);
    painter.translate(-point);
}

// True for a shift with one positive scale for both axes. Rotation, shear, mirroring and uneven
// scales fail, and paint then takes the full route and stores no backdrops.
bool isPlainScale(const QTransform &device)
{
    return device.type() <= QTransform::TxScale && device.m11() > 0 && device.m11() == device.m22();
}

} // namespace

DockPainter::DockPainter(DockView &view)
    : m_view(view)
{
}

// -- The look ---------------------------------------------------------------------------------

bool DockPainter::isOpaqueWindow() const
{
    return !m_view.window()->testAttribute(Qt::WA_TranslucentBackground)
        && !m_view.testAttribute(Qt::WA_DontShowOnScreen);
}

QColor DockPainter::tileColor() const
{
    const DockConfiguration &configuration = m_view.store().config();
    if (!configuration.tiles) {
        return Qt::transparent;
    }
    // Only the opaque white dock takes a dark wash; every other style, light glass included,
    // a white one.
    return configuration.style == "white"_L1 ? grey(0, 0.07) : grey(1, 0.12);
}

QColor DockPainter::tileBorderColor() const
{
    const DockConfiguration &configuration = m_view.store().config();
    const Theme::SurfaceTreatment look = m_view.treatment();
    // An unset tileBorders follows the tiles setting. A treatment with a border wider than 1
    // overrides both: with tiles off and tileBorders unset, a width of 1 gives no border and a
    // width of 2 gives one.
    const bool borders = configuration.tileBorders.value_or(configuration.tiles);
    if (!borders && look.borderWidth <= 1) {
        return Qt::transparent;
    }
    return grey(m_view.surface() == Theme::Surface::light ? 0 : 1, look.borderOpacity);
}

double DockPainter::tileBorderWidth() const
{
    const double width = m_view.treatment().borderWidth;
    return width > 1 ? width : 0.5;
}

QColor DockPainter::outlineColor() const
{
    return grey(m_view.surface() == Theme::Surface::light ? 0 : 1, m_view.treatment().borderOpacity);
}

std::optional<QImage> DockPainter::surfacePicture() const
{
    const DesktopOptions &desktop = m_view.store().config().desktopOptions();
    if (m_view.treatment().solid || desktop.backgroundImage.isEmpty()) {
        return std::nullopt;
    }
    return DockBackgroundCache::shared().image(desktop.backgroundImage, desktop.backgroundBlur,
                                               m_view.store().assets());
}

// The device transform a painter has when this view is painted into its window: the offset is
// added first, then the pixel ratio applied, so with an offset of 10 and a ratio of 2, x = 5
// becomes 30. paint compares its own transform with this.
QTransform DockPainter::windowDevice() const
{
    const QPoint offset = m_view.mapTo(m_view.window(), QPoint());
    const double ratio = m_view.devicePixelRatioF();
    return QTransform::fromTranslate(offset.x(), offset.y()) * QTransform::fromScale(ratio, ratio);
}

// A tile that reaches past the surface's shape would be cut by its clip; the resting route clips
// content to a plain rectangle, so it takes just tiles lying wholly inside.
bool DockPainter::onSurface(const QRectF &frame) const
{
    return !frame.isEmpty() && m_view.surfaceShape().contains(frame);
}

// -- The whole view ---------------------------------------------------------------------------

void DockPainter::paint(QPainter &painter, const QRegion &dirty)
{
    // Taken before the scale below, since the backdrops are made for the transform from widget
    // pixels to device pixels.
    const QTransform device = painter.deviceTransform();
    if (paintRestingTiles(painter, dirty, device)) {
        return;
    }
    const double scale = m_view.scale();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);

    const DockConfiguration &configuration = m_view.store().config();
    const QRectF bounds = m_view.surfaceFrame();
    if (isOpaqueWindow()) {
        painter.fillRect(QRectF(0, 0, m_view.viewWidth(), m_view.viewHeight()),
                         DockSurface::solidGrey(configuration.style));
    }
    if (m_view.tabsVisible()) {
        paintTabs(painter);
    }

    const QPainterPath shape = m_view.surfaceShape();
    painter.save();
    painter.setClipPath(shape);
    paintSurface(painter, bounds, surfacePicture());

    const double progress = std::clamp(m_view.transition().value(), 0.0, 1.0);
    const std::optional<QImage> &leaving = m_view.leavingRow();
    if (leaving && progress < 1) {
        // Forward, the rows travel from the trailing edge to the leading one; back, the other way.
        const double travel = m_view.reduceMotion() ? 0 : bounds.width() * (m_view.isForward() ? -1 : 1);
        painter.save();
        painter.setOpacity(1 - progress);
        // The picture is already at the view's size, so the scale is dropped and the shift
        // multiplied by it instead. With a surface 600 wide going forward, a progress of 0.25 puts
        // the old row at -150 points and the new one at 450, one surface width apart, at opacities
        // 0.75 and 0.25. With reduced motion both stay in place and merely cross-fade.
        painter.resetTransform();
        painter.drawImage(QPointF(travel * progress * scale, 0), *leaving);
        painter.restore();
        const double entering = m_view.reduceMotion() ? 0 : -travel * (1 - progress);
        paintRow(painter, entering, progress, dirty);
    } else {
        paintRow(painter, 0, 1, dirty);
    }
    painter.restore();

    paintOutline(painter, shape);
    // Now, while the pooled threads the large fills above woke are awake anyway, rather than when
    // a tile next changes alone in an idle dock; not for a picture of the view taken elsewhere.
    if (device == windowDevice()) {
        keepBackdrops(dirty, device);
    }
}

// The row alone on transparency, without surface or outline. The region passed to paintRow spans
// the whole view, so tiles within it are not skipped as unchanged.
QImage DockPainter::rowPicture() const
{
    const double ratio = m_view.devicePixelRatio();
    QImage picture(m_view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_view.scale(), m_view.scale());
    paintRow(painter, 0, 1, QRegion(m_view.rect()));
    return picture;
}

// Needs the layout to still hold the old row: tiles of that row missing from the given list are
// pictured where they stand. Once the row is replaced, tilePicture could no longer draw them.
void DockPainter::keepGhosts(const QList<DockWidget> &shown)
{
    QSet<QUuid> staying;
    for (const DockWidget &widget : shown) {
        staying.insert(widget.id);
    }
    const QList<DockWidget> &row = m_view.layout().row().widgets;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (staying.contains(row.at(i).id)) {
            continue;
        }
        QRectF frame;
        const QImage picture = tilePicture(int(i), frame);
        if (!picture.isNull()) {
            // Stored relative to the row's origin, which paintGhosts adds back, so a ghost keeps
            // its place in the row if the origin moves.
            m_view.layout().addGhost(picture, frame.translated(-m_view.rowOrigin()),
                                     m_view.standardResponse());
        }
    }
}

QImage DockPainter::tilePicture(int index, QRectF &frame) const
{
    const QRect pixels = m_view.pixelsOf(m_view.dirtyFrameAt(index));
    if (pixels.isEmpty()) {
        return {};
    }
    const double scale = m_view.scale();
    const double ratio = m_view.devicePixelRatioF();
    // Derived back from the whole pixels rather than from the tile, so picture and frame cover the
    // same area: 120 pixels at a scale of 1.5 are 80 points, and at a ratio of 2 the picture is
    // 240 pixels wide.
    frame = QRectF(QPointF(pixels.topLeft()) / scale, QSizeF(pixels.size()) / scale);
    QImage picture(QSize(int(std::ceil(pixels.width() * ratio)), int(std::ceil(pixels.height() * ratio))),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-pixels.topLeft());
    painter.scale(scale, scale);
    paintTile(painter, index, 0);
    return picture;
}

// -- Tiles at rest ------------------------------------------------------------------------------

bool DockPainter::paintRestingTiles(QPainter &painter, const QRegion &dirty, const QTransform &device)
{
    const DockRowLayout &layout = m_view.layout();
    // During a profile change, a drag or while ghosts fade, tiles may be overlaid or out of place,
    // and a stored backdrop would not match what the full route draws.
    if (dirty.isEmpty() || m_view.leavingRow() || m_view.transition().isMoving() || layout.drag()
        || !layout.ghosts().empty() || !isPlainScale(device)) {
        return false;
    }
    const Row &row = layout.row();

    // What else the view draws, which a tile drawn alone must stay clear of: the other tiles, the
    // running apps and the add button (each across the surface's height) and the tabs.
    QList<QRect> tiles;
    for (qsizetype i = 0; i < row.widgets.size(); ++i) {
        tiles.append(m_view.pixelsOf(m_view.dirtyFrameAt(int(i))));
    }
    QRegion others;
    const QPointF origin = m_view.rowOrigin();
    const QRectF surface = m_view.surfaceFrame();
    // Spans an item both at rest and at its shifted place, with 2 points to spare on each side: an
    // item from 100 to 140 with a shift of -10 covers 88 to 142.
    const auto across = [&](const QRectF &item, double shift) {
        return QRectF(item.left() + std::min(shift, 0.0) - 2, surface.top(),
                      item.width() + std::abs(shift) + 4, surface.height());
    };
    for (qsizetype i = 0; i < row.apps.size(); ++i) {
        others += m_view.pixelsOf(across(row.apps.at(i).translated(origin), layout.appShift(int(i))));
    }
    others += m_view.pixelsOf(across(row.add.translated(origin), layout.add().shift.value()));
    if (m_view.tabsVisible()) {
        others += m_view.pixelsOf(QRectF(0, 0, m_view.viewWidth(), surface.top()));
    }

    QList<int> resting;
    QRegion covered;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const QRect &own = tiles.at(i);
        if (!dirty.intersects(own)) {
            continue;
        }
        const QUuid &id = row.widgets.at(i).id;
        const QRectF frame = row.tiles.at(i).translated(origin);
        // Eligible is a tile drawn exactly at its layout frame, wholly on the surface and
        // overlapping nothing else. One touched tile that fails sends the whole repaint to the
        // full route.
        bool alone = m_view.tile(id) && layout.placement(id, frame, true).isIdentity() && onSurface(frame)
            && !others.intersects(own);
        for (qsizetype j = 0; alone && j < tiles.size(); ++j) {
            alone = j == i || !tiles.at(j).intersects(own);
        }
        if (!alone) {
            return false;
        }
        resting.append(int(i));
        covered += own;
    }
    // A dirty pixel outside the tiles belongs to something this route does not draw, such as bare
    // surface between two tiles.
    if (resting.isEmpty() || !dirty.subtracted(covered).isEmpty()) {
        return false;
    }

    // Combined with the painter's transform this gives the identity, so a backdrop is drawn in
    // device pixels without resampling. That holds while the painter is as it was on entry, hence
    // the save and restore around each step.
    const QTransform toWindow = device.inverted();
    const std::optional<QImage> picture = surfacePicture();
    const double scale = m_view.scale();
    for (const int index : std::as_const(resting)) {
        const QRect own = tiles.at(index);
        const QRectF frame = row.tiles.at(index).translated(origin);
        prepareBackdrop(index, own, device, picture);
        const TileBackdrop &backdrop = m_backdrops[row.widgets.at(index).id];

        painter.save();
        painter.setWorldTransform(toWindow, true);
        backdrop.paintUnder(painter);
        painter.restore();

        // Under a plain rectangle clip, which keeps the content's fills off the thread pool too.
        painter.save();
        painter.setClipRect(own);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        paintContent(painter, index, frame);
        painter.restore();

        painter.save();
        painter.setWorldTransform(toWindow, true);
        backdrop.paintOver(painter);
        painter.restore();
    }
    return true;
}

// Drops the backdrops of tiles not listed; prepareBackdrop makes a new one if such a tile comes
// back. erase returns the following iterator, so the loop must not advance on its own.
void DockPainter::keepOnly(const QList<QUuid> &tiles)
{
    for (auto it = m_backdrops.begin(); it != m_backdrops.end();) {
        it = tiles.contains(it.key()) ? std::next(it) : m_backdrops.erase(it);
    }
}

void DockPainter::prepareBackdrop(int index, const QRect &own, const QTransform &device,
                                  const std::optional<QImage> &picture)
{
    const Row &row = m_view.layout().row();
    const QRectF frame = row.tiles.at(index).translated(m_view.rowOrigin());
    const double scale = m_view.scale();
    // The tile's widget pixels become device pixels, rounded outward to whole ones. The other
    // transform goes from points to device pixels: at a scale of 1.5 and a ratio of 2, a length of
    // 10 points becomes 30 pixels.
    const TileBackdrop::Look look = restingLook(index, device.mapRect(QRectF(own)).toAlignedRect(),
                                                QTransform::fromScale(scale, scale) * device, picture);
    // The look states the values the two callbacks draw with. The callbacks refer to locals of
    // this method, so they must not be kept past the call.
    m_backdrops[row.widgets.at(index).id].prepare(
        look,
        [&](QPainter &layer) {
            layer.setClipPath(m_view.surfaceShape());
            paintSurface(layer, look.surface, picture);
            paintCard(layer, frame);
        },
        [&](QPainter &layer) {
            const QPainterPath shape = m_view.surfaceShape();
            layer.save();
            layer.setClipPath(shape);
            paintBorder(layer, frame);
            layer.restore();
            paintOutline(layer, shape);
        });
}

// Prepares the touched tiles at rest but draws nothing on the view. Neighbours, ghosts and apps
// need no check as in paintRestingTiles, since a backdrop contains none of them.
void DockPainter::keepBackdrops(const QRegion &dirty, const QTransform &device)
{
    const DockRowLayout &layout = m_view.layout();
    if (m_view.leavingRow() || m_view.transition().isMoving() || layout.drag() || !isPlainScale(device)) {
        return;
    }
    const QPointF origin = m_view.rowOrigin();
    const std::optional<QImage> picture = surfacePicture();
    const Row &row = layout.row();
    for (qsizetype i = 0; i < row.widgets.size(); ++i) {
        const QUuid &id = row.widgets.at(i).id;
        const QRect own = m_view.pixelsOf(m_view.dirtyFrameAt(int(i)));
        const QRectF frame = row.tiles.at(i).translated(origin);
        if (m_view.tile(id) && dirty.intersects(own) && layout.placement(id, frame, true).isIdentity()
            && onSurface(frame)) {
            prepareBackdrop(int(i), own, device, picture);
        }
    }
}

TileBackdrop::Look DockPainter::restingLook(int index, const QRect &pixels, const QTransform &toDevice,
                                            const std::optional<QImage> &picture) const
{
    const DockConfiguration &configuration = m_view.store().config();
    const Theme::SurfaceTreatment look = m_view.treatment();
    TileBackdrop::Look result;
    result.pixels = pixels;
    result.toDevice = toDevice;
    result.frame = m_view.layout().row().tiles.at(index).translated(m_view.rowOrigin());
    result.surface = m_view.surfaceFrame();
    result.windowFill
        = isOpaqueWindow() ? DockSurface::solidGrey(configuration.style) : QColor(Qt::transparent);
    result.layer = DockSurface::layer(configuration.style, look.solid, picture.has_value());
    if (picture) {
        // An image's cacheKey changes with its contents, so it stands for the picture without
        // comparing pixels. Without a picture, the dim setting does not affect the look.
        result.picture = picture->cacheKey();
        result.dim = configuration.desktopOptions().backgroundDim;
    }
    result.tileFill = tileColor();
    result.border = tileBorderColor();
    result.borderWidth = tileBorderWidth();
    result.outline = outlineColor();
    result.outlineWidth = look.borderWidth;
    return result;
}

// -- Parts of the view --------------------------------------------------------------------------

void DockPainter::paintTabs(QPainter &painter) const
{
    const DockConfiguration &configuration = m_view.store().config();
    const int shown = m_view.store().profileIndex(m_view.display());
    const bool light = m_view.surface() == Theme::Surface::light;
    const QFont font
        = Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::semibold, Theme::TextFace::standard);
    painter.save();
    painter.setFont(font);
    const QList<QRectF> &tabs = m_view.tabs();
    // Stops at the shorter list, so tabs laid out for a different number of profiles cannot index
    // past the end.
    for (qsizetype i = 0; i < tabs.size() && i < configuration.profiles.size(); ++i) {
        const QRectF &tab = tabs.at(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(i == shown ? ThemeColor::electric().resolve(ColorScheme::dark)
                                    : grey(0, light ? 0.16 : 0.3));
        painter.drawPath(ContinuousCorners::roundedRect(tab, tab.height() / 2));
        painter.setPen(light ? Qt::black : Qt::white);
        painter.drawText(tab, Qt::AlignCenter | Qt::TextSingleLine,
                         DockItemNames::profile(configuration.profiles.at(i)));
    }
    painter.restore();
}

void DockPainter::paintSurface(QPainter &painter, const QRectF &bounds,
                               const std::optional<QImage> &picture) const
{
    const DockConfiguration &configuration = m_view.store().config();
    DockSurface::paint(painter, bounds,
                       DockSurface::layer(configuration.style, m_view.treatment().solid, picture.has_value()),
                       picture, configuration.desktopOptions().backgroundDim);
}

// The outline over everything, outside the surface's clip.
void DockPainter::paintOutline(QPainter &painter, const QPainterPath &shape) const
{
    painter.save();
    // The stroke is centred on the path: of a width of 2, 1 lies outside the shape and would be
    // lost under the surface's clip.
    painter.setPen(
        QPen(outlineColor(), m_view.treatment().borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

// Draws the row moved by x points. Its opacity multiplies the painter's own, so the fades of
// single tiles and ghosts combine with that of a profile change. Ghosts, apps and the add button
// are drawn without a test against the dirty region.
void DockPainter::paintRow(QPainter &painter, double x, double opacity, const QRegion &dirty) const
{
    if (opacity <= 0) {
        return;
    }
    const DockRowLayout &layout = m_view.layout();
    const Row &row = layout.row();
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    // Only tiles whose drawing meets the region asked for are drawn again; the region itself,
    // not its bounds, so two tiles changing far apart leave those between them alone.
    int dragged = -1;
    for (qsizetype i = 0; i < row.widgets.size(); ++i) {
        if (layout.drag() && row.widgets.at(i).id == layout.drag()->id) {
            dragged = int(i);
            continue;
        }
        const QRectF drawn = m_view.dirtyFrameAt(int(i)).translated(x, 0);
        if (dirty.intersects(m_view.pixelsOf(drawn).adjusted(-1, -1, 1, 1))) {
            paintTile(painter, int(i), x);
        }
    }
    paintGhosts(painter, x);
    paintApps(painter, x);
    paintAdd(painter, x);
    // The dragged tile above its neighbours.
    if (dragged >= 0) {
        paintTile(painter, dragged, x);
    }
    painter.restore();
}

void DockPainter::paintTile(QPainter &painter, int index, double x) const
{
    const DockRowLayout &layout = m_view.layout();
    const DockWidget &widget = layout.row().widgets.at(index);
    const DockRowLayout::TileMotion *motion = layout.tile(widget.id);
    if (!motion || !m_view.tile(widget.id)) {
        return;
    }
    const bool dragged = layout.drag() && layout.drag()->id == widget.id;
    const QRectF frame = layout.row().tiles.at(index).translated(m_view.rowOrigin() + QPointF(x, 0));

    painter.save();
    // Card, content and border share this transform and frame, so they move, grow and fade as one.
    painter.setTransform(layout.placement(widget.id, frame, true), true);
    if (motion->presence.value() < 1) {
        painter.setOpacity(painter.opacity() * std::clamp(motion->presence.value(), 0.0, 1.0));
    }
    if (dragged) {
        // A soft shadow below the lifted tile.
        painter.setPen(Qt::NoPen);
        // Six rings from a spread of 12 down to 2 lie on one another, each at about 6 percent
        // black: the outermost edge stays that faint, while under the tile they add up to about 30
        // percent. The radius grows with the spread, keeping the corners parallel.
        for (int ring = 6; ring >= 1; --ring) {
            const double spread = ring * 2.0;
            painter.setBrush(grey(0, 0.35 / 6));
            painter.drawPath(ContinuousCorners::roundedRect(
                frame.translated(0, 6).adjusted(-spread, -spread, spread, spread),
                DockView::tileRadius + spread));
        }
    }
    paintCard(painter, frame);
    paintContent(painter, index, frame);
    paintBorder(painter, frame);
    painter.restore();
}

void DockPainter::paintGhosts(QPainter &painter, double x) const
{
    const QPointF origin = m_view.rowOrigin() + QPointF(x, 0);
    for (const DockRowLayout::Ghost &ghost : m_view.layout().ghosts()) {
        const double presence = std::clamp(ghost.presence.value(), 0.0, 1.0);
        const QRectF frame = ghost.frame.translated(origin);
        painter.save();
        painter.setOpacity(painter.opacity() * presence);
        scaleAbout(painter, frame.center(), DockRowLayout::presenceScale(presence));
        painter.drawImage(frame, ghost.picture);
        painter.restore();
    }
}

void DockPainter::paintCard(QPainter &painter, const QRectF &frame) const
{
    const QColor fill = tileColor();
    if (fill.alpha() > 0) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(ContinuousCorners::roundedRect(frame, DockView::tileRadius));
        painter.restore();
    }
}

// The tile paints from its own top left corner, so the origin is moved there. Clipping is left to
// the caller.
void DockPainter::paintContent(QPainter &painter, int index, const QRectF &frame) const
{
    WidgetTile *tile = m_view.tile(m_view.layout().row().widgets.at(index).id);
    if (!tile) {
        return;
    }
    painter.save();
    painter.translate(frame.topLeft());
    tile->paint(painter);
    painter.restore();
}

void DockPainter::paintBorder(QPainter &painter, const QRectF &frame) const
{
    const QColor border = tileBorderColor();
    if (border.alpha() > 0) {
        painter.save();
        painter.setPen(QPen(border, tileBorderWidth(), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ContinuousCorners::roundedRect(frame, DockView::tileRadius));
        painter.restore();
    }
}

void DockPainter::paintApps(QPainter &painter, double x) const
{
    const DockRowLayout &layout = m_view.layout();
    const Row &row = layout.row();
    const QPointF origin = m_view.rowOrigin() + QPointF(x, 0);
    const std::vector<DockCells::App> &apps = m_view.apps();
    // The layout's frames and ids and the view's icons are paired by position, up to the shorter
    // list while the two differ.
    for (qsizetype i = 0; i < row.apps.size() && i < qsizetype(apps.size()); ++i) {
        const DockRowLayout::ItemMotion *motion = layout.app(row.appIds.at(i));
        const QRectF frame = row.apps.at(i).translated(origin + QPointF(layout.appShift(int(i)), 0));
        painter.save();
        scaleAbout(painter, frame.center(), motion ? motion->press.scale() : 1);
        apps.at(size_t(i)).icon->paint(painter, frame);
        painter.restore();
    }
}

// The symbol is centred in the button's frame at its own size. The shift is the one
// paintRestingTiles allows for when it tests tiles against the button.
void DockPainter::paintAdd(QPainter &painter, double x) const
{
    const DockRowLayout::ItemMotion &motion = m_view.layout().add();
    const QRectF frame
        = m_view.layout().row().add.translated(m_view.rowOrigin() + QPointF(x + motion.shift.value(), 0));
    const ColorScheme scheme
        = m_view.surface() == Theme::Surface::light ? ColorScheme::light : ColorScheme::dark;
    const double side = SymbolCatalog::side(addSymbolSize);
    painter.save();
    scaleAbout(painter, frame.center(), motion.press.scale());
    SymbolCatalog::shared().draw(
        painter, QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side), u"plus"_s,
        ThemeColor::muted().resolve(scheme));
    painter.restore();
}
