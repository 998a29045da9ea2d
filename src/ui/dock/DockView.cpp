/*
 * Draws one display's dock and keeps it in step with the store. A change of the row goes through
 * storeChanged(), which syncs the cells, lays the row out in m_layout and places the profile tabs;
 * a change of a widget's record only renews that tile. Pointer, menu and drop events are handed to
 * the gesture, menu and drop parts, which read the geometry back from here. Geometry is kept in
 * unscaled points and turned into widget pixels by m_scale at the edges. Code that aims a motion
 * calls animate() afterwards, which starts the frame timer; frame() steps the motions and stops it
 * once they rest.
 */
#include "ui/dock/DockView.h"

#include "model/catalog/Catalog.h"
#include "model/diagnostics/ProbeCounters.h"
#include "model/dock/Magnification.h"
#include "model/dock/ProfileDirection.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/icons/DockBackgroundCache.h"
#include "store/AppStore.h"
#include "ui/dock/DockAccessibility.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockDrops.h"
#include "ui/dock/DockGestures.h"
#include "ui/dock/DockItemNames.h"
#include "ui/dock/DockMenus.h"
#include "ui/dock/DockPainter.h"
#include "ui/dock/DockSurface.h"
#include "ui/dock/TickDrawing.h"
#include "ui/tiles/host/TileClock.h"
#include "ui/tiles/host/WidgetTile.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr double tabPaddingX = 10;
constexpr double tabPaddingY = 4;
// Points scrolled for 120 units of wheel angle, one notch of an ordinary wheel; finer devices send
// less and move in proportion, so 30 units give 10 points.
constexpr double wheelStep = 40;
constexpr int framesPerSecond = 60;

double catalogWidth(const QString &kind)
{
    return Catalog::find(kind).width;
}

} // namespace

// A scale that is zero, negative or not finite becomes 1, since toView(), viewWidth() and
// viewHeight() divide by it. Without shared actions the view makes its own, as its child. The
// first storeChanged() comes last because it uses the cells, the painter and the accessibility
// flags.
DockView::DockView(AppStore &store, const QString &display, double scale, DockActions *actions,
                   QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_display(display)
    , m_scale(scale > 0 && std::isfinite(scale) ? scale : 1)
    , m_actions(actions ? actions : new DockActions(this))
    , m_painter(std::make_unique<DockPainter>(*this))
    , m_gestures(std::make_unique<DockGestures>(*this))
    , m_drops(std::make_unique<DockDrops>(*this))
    , m_menus(std::make_unique<DockMenus>(*this))
    , m_ticks(new TickDrawing(*this, *m_painter))
    , m_cells(new DockCells(store, this))
{
    DockAccessibility::install();
    // Move events must arrive with no button held, or the tiles could not follow a hovering
    // pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    // Integer division gives 16 ms, a little under a sixtieth of a second. The motions keep their
    // speed regardless, because frame() steps them by the time measured.
    m_frameTimer.setInterval(1000 / framesPerSecond);
    connect(&m_frameTimer, &QTimer::timeout, this, &DockView::frame);
    m_clock.start();

    // The row is laid out again only when what it is made of changed; a widget's own change,
    // its value or a feed it reads draws that tile alone (each tile says so itself).
    connect(&store, &AppStore::rowsChanged, this, &DockView::storeChanged);
    // A tick's changes are drawn as the tick ends, in the wake-up that brought it.
    connect(&TileClock::of(store), &TileClock::tickEnded, m_ticks, &TickDrawing::tickEnded);
    connect(&store, &AppStore::widgetsChanged, this, &DockView::widgetsChanged);
    connect(m_cells, &DockCells::tileChanged, m_ticks, &TickDrawing::tileChanged);
    connect(&store, &AppStore::runningAppsChanged, this, &DockView::runningAppsChanged);
    // A background picture rendered on a pooled thread replaces the stand-in drawn meanwhile.
    connect(&DockBackgroundCache::shared(), &DockBackgroundCache::rendered, this,
            qOverload<>(&QWidget::update));
    const auto accessibility = [this] {
        const AccessibilitySettings &settings = m_actions->accessibility();
        setAccessibility(settings.reduceMotion, settings.reduceTransparency, settings.increaseContrast);
    };
    connect(m_actions, &DockActions::accessibilityChanged, this, accessibility);
    // Run once by hand as well as on the signal, so that the flags are set before storeChanged()
    // asks surface() for the ink of the first cells.
    accessibility();

    storeChanged();
}

DockView::~DockView() = default;

void DockView::setAccessibility(bool reduceMotion, bool reduceTransparency, bool increaseContrast)
{
    m_reduceMotion = reduceMotion;
    m_reduceTransparency = reduceTransparency;
    m_increaseContrast = increaseContrast;
    // The factors are aimed again because reduced motion changes what the pointer asks of the
    // tiles. A hidden view takes them without gliding.
    m_layout.magnify(m_reduceMotion, isVisible());
    animate();
    update();
}

bool DockView::isCarrying() const
{
    return m_gestures->isCarrying();
}

// -- Derived values ---------------------------------------------------------------------------

Theme::SurfaceTreatment DockView::treatment() const
{
    // Either the accessibility setting or the dock's own option is enough to reduce transparency.
    const bool reduced = m_reduceTransparency || m_store.config().desktopOptions().reduceTransparency;
    return Theme::SurfaceTreatment::of(reduced, m_increaseContrast);
}

Theme::Surface DockView::surface() const
{
    // An opaque window counts as solid too: a "transparent" dock then takes the dark tone of its
    // grey instead of following the light or dark appearance.
    return DockSurface::tone(m_store.config().style, treatment().solid || m_painter->isOpaqueWindow(),
                             Theme::scheme(palette()));
}

// The tile's middle at rest, in row space like the layout's pointer, so scrolling and shifts play
// no part. A widget that is not in the row lies infinitely far away, which spares magnification()
// a case of its own.
double DockView::centre(const QUuid &widget) const
{
    const int index = m_layout.indexOf(widget);
    return index < 0 ? std::numeric_limits<double>::infinity() : m_layout.row().tiles.at(index).center().x();
}

double DockView::magnification(const QUuid &widget) const
{
    return Magnification::factor(m_layout.pointerX(), centre(widget), m_reduceMotion);
}

QColor DockView::tileColor() const
{
    return m_painter->tileColor();
}

QColor DockView::tileBorderColor() const
{
    return m_painter->tileBorderColor();
}

double DockView::tileBorderWidth() const
{
    return m_painter->tileBorderWidth();
}

// -- Geometry ---------------------------------------------------------------------------------

double DockView::viewWidth() const
{
    return width() / m_scale;
}

double DockView::viewHeight() const
{
    return height() / m_scale;
}

bool DockView::hasTabs() const
{
    // A single profile gets no tabs and no room for them.
    return m_store.config().profiles.size() >= 2;
}

bool DockView::tabsVisible() const
{
    // Only the drawing of the tabs depends on the hover. Their room follows hasTabs(), so the
    // surface does not jump when the pointer enters.
    return hasTabs() && m_hover && m_store.config().desktopOptions().profileSwitcherOnHover;
}

double DockView::contentTop() const
{
    const double content = hasTabs() ? tabStripHeight + tabSpacing + surfaceHeight : surfaceHeight;
    // Tabs and surface are centred together from top to bottom. In a view too short for them they
    // start at the top edge and overflow below.
    return std::max(0.0, (viewHeight() - content) / 2);
}

QRectF DockView::surfaceFrame() const
{
    const double top = contentTop() + (hasTabs() ? tabStripHeight + tabSpacing : 0);
    return QRectF(0, top, viewWidth(), surfaceHeight);
}

QPainterPath DockView::surfaceShape() const
{
    return ContinuousCorners::roundedRect(surfaceFrame(), cornerRadius);
}

// Where row space starts in the view. A 400-point row in a 500-point view starts at 50; a
// 700-point row gets no centring and, scrolled by 100, starts at -100.
QPointF DockView::rowOrigin() const
{
    const QRectF surface = surfaceFrame();
    const double centring = std::max(0.0, (surface.width() - m_layout.row().width) / 2);
    return QPointF(surface.x() + centring - m_scroll, surface.y());
}

// The scroll ends when the row's end meets the view's edge: a 700-point row in a 500-point view
// scrolls from 0 to 200. A row that fits, or a value that is not finite, gives 0.
double DockView::clampedScroll(double scroll) const
{
    const double room = std::max(0.0, m_layout.row().width - viewWidth());
    return std::isfinite(scroll) ? std::clamp(scroll, 0.0, room) : 0;
}

// The frame at rest, without shift, press or magnification; drawnTileFrame() adds those. A widget
// not in the row gives a null rectangle, which drawnTileFrame() passes on.
QRectF DockView::tileFrame(const QUuid &widget) const
{
    const int index = m_layout.indexOf(widget);
    return index < 0 ? QRectF() : m_layout.row().tiles.at(index).translated(rowOrigin());
}

QRectF DockView::drawnTileFrame(const QUuid &widget) const
{
    const QRectF frame = tileFrame(widget);
    return frame.isNull() ? frame : m_layout.placement(widget, frame, true).mapRect(frame);
}

// The area to repaint for a tile as it is drawn at this moment. frame() asks before and after a
// step, so the result must depend on the current motion and not on the resting place.
QRectF DockView::dirtyFrameAt(int index) const
{
    if (index < 0 || index >= m_layout.row().tiles.size()) {
        return {};
    }
    const QUuid &widget = m_layout.row().widgets.at(index).id;
    QRectF drawn = drawnTileFrame(widget);
    if (m_layout.drag() && m_layout.drag()->id == widget) {
        // The lifted tile's shadow.
        drawn.adjust(-14, -14, 14, 22);
    }
    // This margin comes on top of the shadow's, so a lifted tile reaches 16 points to the left and
    // 24 below its drawn frame.
    return drawn.adjusted(-2, -2, 2, 2);
}

QRectF DockView::appFrame(int index) const
{
    const QList<QRectF> &apps = m_layout.row().apps;
    return index >= 0 && index < apps.size() ? apps.at(index).translated(rowOrigin()) : QRectF();
}

QRectF DockView::addButtonFrame() const
{
    return m_layout.row().add.translated(rowOrigin());
}

QRectF DockView::tabFrame(int index) const
{
    // The profiles are asked as well as the list, because m_tabs keeps the last layout until
    // layoutTabs() runs again.
    return hasTabs() && index >= 0 && index < m_tabs.size() ? m_tabs.at(index) : QRectF();
}

QPointF DockView::toWidget(const QPointF &point) const
{
    return point * m_scale;
}

QPointF DockView::toView(const QPointF &position) const
{
    return position / m_scale;
}

QRect DockView::pixelsOf(const QRectF &frame) const
{
    // Rounds outwards so that partly covered pixels are included: at scale 1.5 a frame from 10 to
    // 21 spans 15 to 31.5 and gives pixels 15 up to 32.
    return QRectF(toWidget(frame.topLeft()), toWidget(frame.bottomRight())).toAlignedRect();
}

// The dock's shape in widget pixels. It takes in the tabs only while they show, so what changes
// the hover, the size or the tab scroll emits outlineChanged().
QPainterPath DockView::outline() const
{
    QPainterPath path = ContinuousCorners::roundedRect(surfaceFrame(), cornerRadius);
    if (tabsVisible()) {
        for (const QRectF &tab : m_tabs) {
            path.addPath(ContinuousCorners::roundedRect(tab, tab.height() / 2));
        }
    }
    return QTransform::fromScale(m_scale, m_scale).map(path);
}

WidgetTile *DockView::tile(const QUuid &widget) const
{
    return m_cells->tile(widget);
}

std::unique_ptr<QMenu> DockView::tileMenu(const DockWidget &widget)
{
    return m_menus->tileMenu(widget);
}

std::unique_ptr<QMenu> DockView::dockMenu()
{
    return m_menus->dockMenu();
}

// -- Following the store ----------------------------------------------------------------------

void DockView::storeChanged()
{
    ProbeCounters::bump(Probe::dockBody);
    const DockConfiguration &configuration = m_store.config();
    const int profile = m_store.profileIndex(m_display);
    // value() gives a default profile for an index out of range, where at() would fail.
    const QString profileId = configuration.profiles.value(profile).id.toString();

    // The direction of a change of the active profile; the first evaluation only takes note.
    const int active = configuration.activeIndex();
    if (m_activeIndex && *m_activeIndex != active) {
        m_forward = ProfileDirection::isForward(*m_activeIndex, active, int(configuration.profiles.size()));
    }
    m_activeIndex = active;

    const QList<DockWidget> shown = m_store.displayedWidgets(m_display);
    // Another profile: the row shown so far leaves as a picture while the new one enters. Within
    // one profile, tiles that went fade out while the others glide to their places.
    const bool first = m_profileId.isEmpty();
    const bool another = !first && profileId != m_profileId;
    if (another && isVisible() && width() > 0) {
        // The picture must be taken while m_layout and the cells still hold the old profile's row;
        // syncCells() and layoutRow() below replace both.
        m_leaving = m_painter->rowPicture();
        m_transition.glide(0, 1, standardResponse(), true);
        // The dragged tile belongs to the row that leaves, and the new profile's row is shown from
        // its start.
        m_layout.endDrag();
        m_scroll = 0;
    } else if (!first && !another && isVisible()) {
        // Told of the new widgets while the old row is still laid out, so that tiles about to go
        // can be caught where they were drawn.
        m_painter->keepGhosts(shown);
    }
    m_profileId = profileId;

    QList<double> widths;
    widths.reserve(shown.size());
    for (const DockWidget &widget : shown) {
        widths.append(catalogWidth(widget.kind));
    }
    // The cells come first, since layoutRow() takes the running apps from them.
    syncCells(shown, widths);
    // A new profile's tiles have no earlier place to glide from; the transition started above
    // brings them in instead.
    layoutRow(shown, widths, first || another ? DockRowLayout::Change::jump : DockRowLayout::Change::glide);
    layoutTabs();
    notifyAccessibility();
    update();
}

// Updates records without laying the row out again. Changes to widgets this dock has no tile for
// end at once, before the displayed list is built.
void DockView::widgetsChanged(const QSet<QUuid> &widgets)
{
    bool shown = false;
    for (const QUuid &id : widgets) {
        shown = shown || tile(id);
    }
    if (!shown) {
        return;
    }
    // The same widgets in the same order (a change of those is a change of the row): each tile
    // shown takes its new record.
    const QList<DockWidget> displayed = m_store.displayedWidgets(m_display);
    const QList<DockWidget> &row = m_layout.row().widgets;
    // A different length means the row itself changed, which is storeChanged()'s work; matching by
    // place would pair the wrong widgets.
    if (displayed.size() != row.size()) {
        return;
    }
    for (qsizetype i = 0; i < displayed.size(); ++i) {
        const DockWidget &widget = displayed.at(i);
        if (!widgets.contains(widget.id) || widget.id != row.at(i).id) {
            continue;
        }
        // The layout's copy must be renewed along with the tile, because menus and later layouts,
        // such as the one in runningAppsChanged(), start from it.
        m_layout.renew(int(i), widget);
        if (WidgetTile *shownTile = tile(widget.id)) {
            shownTile->setWidget(widget);
        }
        m_ticks->tileChanged(widget.id);
    }
}

void DockView::runningAppsChanged()
{
    m_cells->syncApps(surface() != Theme::Surface::light);
    // The tiles stay as they are, so the row's own lists are passed back in. They are references
    // into the layout, so lay() has to read them before it overwrites its row.
    layoutRow(m_layout.row().widgets, m_layout.row().widths, DockRowLayout::Change::glide);
    notifyAccessibility();
    update();
}

// Gives tiles and apps the ink for the current surface. Running it again with the same row only
// recolours, which is how a palette change uses it.
void DockView::syncCells(const QList<DockWidget> &shown, const QList<double> &widths)
{
    const bool dark = surface() != Theme::Surface::light;
    m_cells->syncTiles(shown, widths, Theme::palette(dark ? ColorScheme::dark : ColorScheme::light));
    m_cells->syncApps(dark);
    m_painter->keepOnly(m_cells->tileIds());
}

// The one way into DockRowLayout::lay(). The cells must be synced beforehand, and the motions it
// aims are started by animate() at its end.
void DockView::layoutRow(const QList<DockWidget> &widgets, const QList<double> &widths,
                         DockRowLayout::Change change)
{
    const DockConfiguration &configuration = m_store.config();
    const DockRow::ClusterPlace place = DockRow::clusterPlace(
        configuration.liveApps, configuration.desktopOptions().runningAppsPlacement, widgets);
    QList<qint32> apps;
    apps.reserve(qsizetype(m_cells->apps().size()));
    for (const DockCells::App &app : m_cells->apps()) {
        apps.append(app.app.pid);
    }
    const double response = m_nextResponse.value_or(standardResponse());
    // A response set in advance serves one layout only; the next falls back to the standard one.
    m_nextResponse.reset();
    // Nobody sees a hidden view glide, so its items are placed at once.
    const bool glides = isVisible() && change == DockRowLayout::Change::glide;
    // A row centred in a wider view moves as a whole when it grows or shrinks: that glides too.
    const double originWas = rowOrigin().x();
    // The old origin had to be read before this call, because it depends on the row's width, which
    // changes here.
    m_layout.lay(widgets, widths, apps, place, configuration.spacing,
                 glides ? change : DockRowLayout::Change::jump, response);
    // A shorter row may leave the scroll past its end. It is clamped before the new origin is
    // read, so that the glide below includes the correction.
    m_scroll = clampedScroll(m_scroll);
    if (const double moved = originWas - rowOrigin().x(); glides && moved != 0) {
        // In a 600-point view a row growing from 400 to 460 moves its origin from 100 to 70. The
        // items are displaced by 30, so they start where they were drawn and glide from there.
        m_layout.displace(moved, response);
    }
    // The tiles may have moved under a pointer that stood still, so their factors are worked out
    // again.
    m_layout.magnify(m_reduceMotion, isVisible());
    animate();
}

namespace {

// Shared by widthForTabs() and layoutTabs(), so that the width asked for matches the tabs later
// placed.
QFont tabFont()
{
    return Theme::textFont(Theme::TextSize::micro, Theme::TextWeight::semibold, Theme::TextFace::standard);
}

QList<double> tabWidths(const QList<DockProfile> &profiles, const QFontMetricsF &metrics)
{
    QList<double> widths;
    for (const DockProfile &profile : profiles) {
        // Rounded up so that the name is not cut by a fraction of a point: a name 41.3 wide makes
        // a tab of 42 + 20 = 62.
        widths.append(std::ceil(metrics.horizontalAdvance(DockItemNames::profile(profile))) + 2 * tabPaddingX);
    }
    return widths;
}

// Needs at least one width, as an empty list would count a gap of minus one. Both callers leave
// earlier when there are fewer than two profiles.
double stripWidth(const QList<double> &widths)
{
    double total = 0;
    for (const double width : widths) {
        total += width;
    }
    return total + DockView::tabSpacing * double(widths.size() - 1);
}

} // namespace

// The width a dock needs to show its tabs in full, with the row's inset at both ends, or 0 when
// there are no tabs to make room for.
double DockView::widthForTabs(const QList<DockProfile> &profiles)
{
    if (profiles.size() < 2) {
        return 0;
    }
    return stripWidth(tabWidths(profiles, QFontMetricsF(tabFont()))) + 2 * rowPadding;
}

void DockView::layoutTabs()
{
    m_tabs.clear();
    m_tabRoom = 0;
    if (!hasTabs()) {
        return;
    }
    const QFontMetricsF metrics(tabFont());
    const double height = std::min(tabStripHeight, std::ceil(metrics.height()) + 2 * tabPaddingY);
    const QList<double> widths = tabWidths(m_store.config().profiles, metrics);
    const double total = stripWidth(widths);
    // The dock is made wide enough for every tab; a narrow display can keep it narrower, and
    // then the strip starts at the row's inset and scrolls as the row does.
    if (total > viewWidth()) {
        // How far the strip scrolls, measured between the insets: 340 points of tabs in a
        // 300-point view give 40 plus both insets, and at full scroll the last tab ends at the
        // right inset.
        m_tabRoom = total - (viewWidth() - 2 * rowPadding);
    }
    // Also brings the scroll back to 0 when the strip fits. wheelEvent() relies on this clamp and
    // sets m_tabScroll without checking it.
    m_tabScroll = std::clamp(m_tabScroll, 0.0, m_tabRoom);
    double x = m_tabRoom > 0 ? rowPadding - m_tabScroll : (viewWidth() - total) / 2;
    const double y = contentTop() + (tabStripHeight - height) / 2;
    for (const double width : std::as_const(widths)) {
        m_tabs.append(QRectF(x, y, width, height));
        x += width + tabSpacing;
    }
}

// Lets a view that replaces another continue its motion. With another scale or profile, or while
// hidden, positions cannot be carried over and the row stays as laid out.
void DockView::carryOn(const DockView &previous, const QPointF &previousTopLeft, const QPointF &topLeft)
{
    if (previous.m_scale != m_scale || previous.m_profileId != m_profileId || !isVisible()) {
        return;
    }
    const double was = previousTopLeft.x() + previous.rowOrigin().x() * m_scale;
    const double now = topLeft.x() + rowOrigin().x() * m_scale;
    // Both origins are compared in pixels, then turned back into points. At scale 2, an old view
    // at 100 with its row at 10 gives 120, a new one at 80 with its row at 15 gives 110, and the
    // items start 5 points along.
    m_layout.carryOn(previous.m_layout, (was - now) / m_scale, standardResponse());
    animate();
    update();
}

void DockView::notifyAccessibility()
{
    // The event is built only while an assistive client listens; it says that the dock's children
    // may have changed or moved.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

void DockView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The new width changes both the room to scroll and the place of the tabs, and the outline
    // follows the surface.
    m_scroll = clampedScroll(m_scroll);
    layoutTabs();
    Q_EMIT outlineChanged();
}

// -- Events, handed to the parts --------------------------------------------------------------

void DockView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // Set before anything asks for the outline, because tabsVisible() reads it.
    m_hover = true;
    m_store.setActiveDisplay(m_display);
    m_gestures->hoverAt(toView(event->position()));
    update();
    Q_EMIT outlineChanged();
}

void DockView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    m_gestures->leave();
    update();
    Q_EMIT outlineChanged();
}

void DockView::mousePressEvent(QMouseEvent *event)
{
    m_gestures->press(event);
}

void DockView::mouseMoveEvent(QMouseEvent *event)
{
    m_gestures->move(event);
}

void DockView::mouseReleaseEvent(QMouseEvent *event)
{
    m_gestures->release(event);
}

void DockView::contextMenuEvent(QContextMenuEvent *event)
{
    const DockTarget target = m_gestures->targetAt(toView(event->pos()));
    const QList<DockWidget> &widgets = m_layout.row().widgets;
    // Running apps, tabs, the add button and empty space all get the dock's own menu.
    std::unique_ptr<QMenu> menu = target.kind == DockTarget::Kind::tile && target.index < widgets.size()
        ? tileMenu(widgets.at(target.index))
        : dockMenu();
    // The view may be rebuilt while the menu is open; the menu's actions then do nothing.
    Q_EMIT menuShown(true);
    // Runs its own event loop until the menu closes, so the two menuShown signals enclose the
    // whole time it is open. The menu is destroyed when this method returns.
    menu->exec(event->globalPos());
    Q_EMIT menuShown(false);
    event->accept();
}

void DockView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // A sideways movement wins over a vertical one, and an ordinary vertical wheel scrolls the row
    // along.
    const int steps = delta.x() != 0 ? delta.x() : delta.y();
    // Above the surface's top edge the pointer is over the tab strip, which scrolls apart from the
    // row.
    if (m_tabRoom > 0 && tabsVisible() && toView(event->position()).y() < surfaceFrame().top()) {
        const double was = m_tabScroll;
        m_tabScroll -= steps / 120.0 * wheelStep;
        layoutTabs();
        // layoutTabs() has clamped the scroll, so an unchanged value means the strip was already
        // at its end. The event is then left to the parent, as it is for the row below.
        if (m_tabScroll == was) {
            event->ignore();
            return;
        }
        update();
        Q_EMIT outlineChanged();
        event->accept();
        return;
    }
    const double scroll = clampedScroll(m_scroll - steps / 120.0 * wheelStep);
    if (scroll == m_scroll) {
        event->ignore();
        return;
    }
    m_scroll = scroll;
    // Another tile may now lie under the unmoved pointer, and no move event will tell of it.
    m_gestures->hoverAt(toView(event->position()));
    update();
    event->accept();
}

void DockView::dragEnterEvent(QDragEnterEvent *event)
{
    m_drops->enter(event);
}

void DockView::dragMoveEvent(QDragMoveEvent *event)
{
    m_drops->move(event);
}

void DockView::dropEvent(QDropEvent *event)
{
    m_drops->drop(event);
}

bool DockView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        m_gestures->showTooltip(toView(help->pos()), help->globalPos());
        // Handled here, so that QWidget does not go on to show a tooltip of its own.
        return true;
    }
    if (event->type() == QEvent::PaletteChange) {
        // The appearance gives the ink of a dock without a surface of its own.
        syncCells(m_layout.row().widgets, m_layout.row().widths);
        update();
    }
    return QWidget::event(event);
}

void DockView::paintEvent(QPaintEvent *event)
{
    // Qt sends what it draws here to the window over the pictures put straight on it.
    m_ticks->forget();
    QPainter painter(this);
    // The region lets the painter keep to the damaged part, as when frame() updates only the tiles
    // that moved.
    m_painter->paint(painter, event->region());
}

// -- Animation --------------------------------------------------------------------------------

void DockView::animate()
{
    // While the timer runs, m_lastFrame must stay as it is, or the time since the last frame would
    // be lost to the motions.
    if (m_frameTimer.isActive()) {
        return;
    }
    if (m_transition.isMoving() || m_layout.tilesMoving() || m_layout.restMoving()) {
        // Without this the first step would cover the whole pause since the last animation, and
        // the motion would jump to its end.
        m_lastFrame = m_clock.elapsed();
        m_frameTimer.start();
    }
}

void DockView::frame()
{
    const qint64 now = m_clock.elapsed();
    const double dt = double(now - m_lastFrame) / 1000;
    m_lastFrame = now;
    bool moving = false;
    bool everything = false;
    if (m_transition.isMoving()) {
        // The step stands before the || so that it runs even when something else already moves; in
        // the other order it would be skipped. The same holds for the two steps below.
        moving = m_transition.step(dt) || moving;
        everything = true;
        if (!m_transition.isMoving()) {
            // The old row's picture is needed only while the transition draws it, so it is freed
            // on the last step.
            m_leaving.reset();
        }
    }
    if (m_layout.restMoving()) {
        moving = m_layout.stepRest(dt) || moving;
        // Apps, the add button and ghosts are not tracked one by one, so any motion among them
        // redraws the whole view.
        everything = true;
    }
    if (m_layout.tilesMoving()) {
        // Only the tiles whose drawing changed are drawn again, where they were and where they are.
        QList<QRectF> before;
        // When everything is redrawn the list stays empty, and the comparison below then has
        // nothing to do.
        if (!everything) {
            for (qsizetype i = 0; i < m_layout.row().widgets.size(); ++i) {
                before.append(dirtyFrameAt(int(i)));
            }
        }
        moving = m_layout.stepTiles(dt) || moving;
        for (qsizetype i = 0; i < before.size(); ++i) {
            const QRectF after = dirtyFrameAt(int(i));
            if (after != before.at(i)) {
                // The union clears the tile where it stood and draws it where it stands now. Tiles
                // at rest compare equal and cause no repaint.
                update(pixelsOf(before.at(i) | after));
            }
        }
    }
    if (everything) {
        update();
    }
    if (!moving) {
        // Stopped only after the last positions were sent to be drawn; the next animate() starts
        // it again.
        m_frameTimer.stop();
    }
}
