#include "ui/dock/DockView.h"

#include "model/catalog/Catalog.h"
#include "model/common/DisplayText.h"
#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "model/diagnostics/ProbeCounters.h"
#include "model/dock/Magnification.h"
#include "model/dock/ProfileDirection.h"
#include "model/dock/ProfileSwipe.h"
#include "platform/AppActivator.h"
#include "services/diagnostics/Trace.h"
#include "services/icons/AppIdentity.h"
#include "services/icons/DockBackgroundCache.h"
#include "services/windows/AppActivation.h"
#include "store/AppStore.h"
#include "store/WidgetTransfer.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockPanel.h"
#include "ui/dock/DockSurface.h"
#include "ui/library/LibraryCard.h"
#include "ui/theme/StyledAppIcon.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/TileClock.h"
#include "ui/tiles/host/WidgetTile.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr double addButtonWidth = DockMetrics::addButtonWidth;
constexpr double addButtonHeight = DockMetrics::addButtonHeight;
constexpr double addSymbolSize = 16;
constexpr double tabTracking = 0.3;
constexpr double tabPaddingX = 10;
constexpr double tabPaddingY = 4;
// Springs: the row's standard motion, magnification and the release of a press.
constexpr double standardResponse = 0.4;
constexpr double quickResponse = 0.25;
constexpr double pressDownResponse = 0.08;
constexpr double reducedResponse = 0.15;
constexpr double wheelStep = 40;
constexpr int framesPerSecond = 60;

const QLatin1StringView transferPrefix("halvorn-widget:");

double catalogWidth(const QString &kind)
{
    ProbeCounters::bump(Probe::catalogLookup);
    return Catalog::find(kind).width;
}

// Menu texts from the user keep their ampersands.
QString menuText(const QString &text)
{
    return QString(text).replace(u'&', u"&&"_s);
}

QString widgetName(const DockWidget &widget)
{
    return widget.title.isEmpty() ? Catalog::find(widget.kind).name : DisplayText::clipped(widget.title);
}

QString profileName(const DockProfile &profile)
{
    return DisplayText::clipped(profile.name);
}

QColor grey(double level, double alpha)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

// Scales about a point of the space the transform maps from.
void scaleAbout(QTransform &transform, const QPointF &point, double factor)
{
    if (factor == 1 || !std::isfinite(factor)) {
        return;
    }
    transform.translate(point.x(), point.y());
    transform.scale(factor, factor);
    transform.translate(-point.x(), -point.y());
}

void scaleAbout(QPainter &painter, const QPointF &point, double factor)
{
    QTransform transform;
    scaleAbout(transform, point, factor);
    painter.setTransform(transform, true);
}

} // namespace

DockView::Motion::Motion(double initial)
{
    spring.value = initial;
    spring.target = initial;
}

void DockView::Motion::aim(double target, double springResponse, bool animated)
{
    spring.target = target;
    response = springResponse;
    if (!animated) {
        spring.value = target;
        spring.velocity = 0;
    }
}

bool DockView::Motion::step(double dt)
{
    return spring.step(dt, response, 1.0);
}

DockView::DockView(AppStore &store, const QString &display, double scale, DockActions *actions,
                   QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_display(display)
    , m_scale(scale > 0 && std::isfinite(scale) ? scale : 1)
    , m_actions(actions ? actions : new DockActions(this))
{
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setInterval(1000 / framesPerSecond);
    connect(&m_frameTimer, &QTimer::timeout, this, &DockView::frame);
    m_clock.start();

    // The row is laid out again only when what it is made of changed; a widget's own change,
    // its value or a feed it reads draws that tile alone (each tile says so itself).
    connect(&store, &AppStore::rowsChanged, this, &DockView::storeChanged);
    // A tick's changes are drawn as the tick ends, in the wake-up that brought it.
    connect(&TileClock::of(store), &TileClock::tickEnded, this, [this] {
        if (!m_changedTiles.isEmpty()) {
            drawChangedTiles();
        }
    });
    connect(&store, &AppStore::widgetsChanged, this, &DockView::widgetsChanged);
    connect(&store, &AppStore::runningAppsChanged, this, &DockView::runningAppsChanged);
    const auto accessibility = [this] {
        const AccessibilitySettings &settings = m_actions->accessibility();
        setAccessibility(settings.reduceMotion, settings.reduceTransparency, settings.increaseContrast);
    };
    connect(m_actions, &DockActions::accessibilityChanged, this, accessibility);
    accessibility();

    storeChanged();
}

DockView::~DockView() = default;

void DockView::setAccessibility(bool reduceMotion, bool reduceTransparency, bool increaseContrast)
{
    m_reduceMotion = reduceMotion;
    m_reduceTransparency = reduceTransparency;
    m_increaseContrast = increaseContrast;
    updateMagnification();
    update();
}

// -- Derived values ---------------------------------------------------------------------------

Theme::SurfaceTreatment DockView::treatment() const
{
    const bool reduced = m_reduceTransparency || m_store.config().desktopOptions().reduceTransparency;
    return Theme::SurfaceTreatment::of(reduced, m_increaseContrast);
}

Theme::Surface DockView::surface() const
{
    return DockSurface::tone(m_store.config().style, treatment().solid || isOpaqueWindow(),
                             Theme::scheme(palette()));
}

double DockView::shift(int index) const
{
    return m_drag ? m_drag->shift(index, m_row.widths, m_store.config().spacing) : 0;
}

int DockView::indexOf(const QUuid &widget) const
{
    for (qsizetype i = 0; i < m_row.widgets.size(); ++i) {
        if (m_row.widgets.at(i).id == widget) {
            return int(i);
        }
    }
    return -1;
}

double DockView::centre(const QUuid &widget) const
{
    const int index = indexOf(widget);
    return index < 0 ? std::numeric_limits<double>::infinity() : m_row.tiles.at(index).center().x();
}

std::optional<QUuid> DockView::firstApp() const
{
    return DockRow::firstApp(m_row.widgets);
}

std::optional<QUuid> DockView::lastApp() const
{
    return DockRow::lastApp(m_row.widgets);
}

double DockView::magnification(const QUuid &widget) const
{
    return Magnification::factor(m_pointerX, centre(widget), m_reduceMotion);
}

QColor DockView::tileColor() const
{
    const DockConfiguration &configuration = m_store.config();
    if (!configuration.tiles) {
        return Qt::transparent;
    }
    return surface() == Theme::Surface::light ? grey(0, 0.07) : grey(1, 0.12);
}

QColor DockView::tileBorderColor() const
{
    const DockConfiguration &configuration = m_store.config();
    const Theme::SurfaceTreatment look = treatment();
    const bool borders = configuration.tileBorders.value_or(configuration.tiles);
    if (!borders && look.borderWidth <= 1) {
        return Qt::transparent;
    }
    return grey(surface() == Theme::Surface::light ? 0 : 1, look.borderOpacity);
}

QColor DockView::outlineColor() const
{
    return grey(surface() == Theme::Surface::light ? 0 : 1, treatment().borderOpacity);
}

double DockView::tileBorderWidth() const
{
    const double width = treatment().borderWidth;
    return width > 1 ? width : 0.5;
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
    return m_store.config().profiles.size() >= 2;
}

bool DockView::tabsVisible() const
{
    return hasTabs() && m_hover && m_store.config().desktopOptions().profileSwitcherOnHover;
}

double DockView::contentTop() const
{
    const double content = hasTabs() ? tabStripHeight + tabSpacing + surfaceHeight : surfaceHeight;
    return std::max(0.0, (viewHeight() - content) / 2);
}

QRectF DockView::surfaceFrame() const
{
    const double top = contentTop() + (hasTabs() ? tabStripHeight + tabSpacing : 0);
    return QRectF(0, top, viewWidth(), surfaceHeight);
}

QPainterPath DockView::surfaceShape() const
{
    QPainterPath shape;
    shape.addRoundedRect(surfaceFrame(), cornerRadius, cornerRadius);
    return shape;
}

bool DockView::onSurface(const QRectF &frame) const
{
    // The surface is convex: a rectangle lies on it when its four corners do, each within the
    // corner's circle where it falls in a rounded corner.
    const QRectF bounds = surfaceFrame();
    if (frame.isEmpty() || !bounds.contains(frame)) {
        return false;
    }
    const double radius = std::min({ cornerRadius, bounds.width() / 2, bounds.height() / 2 });
    const QRectF centres = bounds.adjusted(radius, radius, -radius, -radius);
    for (const QPointF &corner :
         { frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight() }) {
        const double dx = std::max({ centres.left() - corner.x(), 0.0, corner.x() - centres.right() });
        const double dy = std::max({ centres.top() - corner.y(), 0.0, corner.y() - centres.bottom() });
        if (dx * dx + dy * dy > radius * radius) {
            return false;
        }
    }
    return true;
}

QPointF DockView::rowOrigin() const
{
    const QRectF surface = surfaceFrame();
    const double centring = std::max(0.0, (surface.width() - m_row.width) / 2);
    return QPointF(surface.x() + centring - m_scroll, surface.y());
}

double DockView::clampedScroll(double scroll) const
{
    const double room = std::max(0.0, m_row.width - viewWidth());
    return std::isfinite(scroll) ? std::clamp(scroll, 0.0, room) : 0;
}

QRectF DockView::tileFrame(const QUuid &widget) const
{
    const int index = indexOf(widget);
    return index < 0 ? QRectF() : m_row.tiles.at(index).translated(rowOrigin());
}

QRectF DockView::drawnTileFrame(const QUuid &widget) const
{
    const int index = indexOf(widget);
    if (index < 0) {
        return {};
    }
    const QRectF frame = m_row.tiles.at(index).translated(rowOrigin());
    return tilePlacement(widget, frame, true).mapRect(frame);
}

QTransform DockView::tilePlacement(const QUuid &widget, const QRectF &frame, bool withPress) const
{
    QTransform placement;
    const auto found = m_cells.constFind(widget);
    if (found == m_cells.cend()) {
        return placement;
    }
    const Cell &cell = *found;
    placement.translate(cell.shift.value(), 0);
    scaleAbout(placement, frame.center(), m_drag && m_drag->id == widget ? draggedScale : 1);
    if (withPress) {
        scaleAbout(placement, frame.center(), cell.press.value());
    }
    // Grown upwards and sideways from the dock's baseline.
    scaleAbout(placement, QPointF(frame.center().x(), frame.bottom()), cell.drawn);
    return placement;
}

QRectF DockView::appFrame(int index) const
{
    return index >= 0 && index < m_row.apps.size() ? m_row.apps.at(index).translated(rowOrigin()) : QRectF();
}

QRectF DockView::addButtonFrame() const
{
    return m_row.add.translated(rowOrigin());
}

QRectF DockView::tabFrame(int index) const
{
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

QPainterPath DockView::outline() const
{
    QPainterPath path;
    path.addRoundedRect(surfaceFrame(), cornerRadius, cornerRadius);
    if (tabsVisible()) {
        for (const QRectF &tab : m_tabs) {
            path.addRoundedRect(tab, tab.height() / 2, tab.height() / 2);
        }
    }
    return QTransform::fromScale(m_scale, m_scale).map(path);
}

WidgetTile *DockView::tile(const QUuid &widget) const
{
    const auto found = m_cells.constFind(widget);
    return found == m_cells.cend() ? nullptr : found->tile;
}

// -- Following the store ----------------------------------------------------------------------

void DockView::storeChanged()
{
    ProbeCounters::bump(Probe::dockBody);
    const DockConfiguration &configuration = m_store.config();
    const int profile = m_store.profileIndex(m_display);
    const QString profileId = configuration.profiles.value(profile).id.toString();

    // The direction of a change of the active profile; the first evaluation only takes note.
    const int active = configuration.activeIndex();
    if (m_activeIndex && *m_activeIndex != active) {
        m_forward = ProfileDirection::isForward(*m_activeIndex, active, int(configuration.profiles.size()));
    }
    m_activeIndex = active;

    // Another profile: the row shown so far leaves as a picture while the new one enters.
    if (!m_row.profileId.isEmpty() && profileId != m_row.profileId && isVisible() && width() > 0) {
        QImage leaving(size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        leaving.setDevicePixelRatio(devicePixelRatio());
        leaving.fill(Qt::transparent);
        {
            QPainter painter(&leaving);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(m_scale, m_scale);
            paintRow(painter, m_row, 0, 1, QRegion(rect()));
        }
        m_leaving = leaving;
        m_transition.aim(0, standardResponse, false);
        m_transition.aim(1, m_reduceMotion ? reducedResponse : standardResponse, true);
        m_drag.reset();
        m_scroll = 0;
        animate();
    }
    m_row.profileId = profileId;

    syncTiles();
    syncApps();
    layoutRow();
    layoutTabs();
    updateMagnification();
    update();
}

void DockView::widgetsChanged(const QSet<QUuid> &widgets)
{
    bool shown = false;
    for (const QUuid &id : widgets) {
        shown = shown || m_cells.contains(id);
    }
    if (!shown) {
        return;
    }
    // The same widgets in the same order (a change of those is a change of the row): each tile
    // shown takes its new record.
    const QList<DockWidget> displayed = m_store.displayedWidgets(m_display);
    if (displayed.size() != m_row.widgets.size()) {
        return;
    }
    for (qsizetype i = 0; i < displayed.size(); ++i) {
        const DockWidget &widget = displayed.at(i);
        if (!widgets.contains(widget.id) || widget.id != m_row.widgets.at(i).id) {
            continue;
        }
        m_row.widgets[i] = widget;
        if (WidgetTile *shownTile = tile(widget.id)) {
            shownTile->setWidget(widget);
        }
        updateTile(widget.id);
    }
}

void DockView::runningAppsChanged()
{
    syncApps();
    layoutRow();
    updateMagnification();
    update();
}

void DockView::syncTiles()
{
    m_row.widgets = m_store.displayedWidgets(m_display);
    m_row.widths.clear();
    const ColorScheme scheme = surface() == Theme::Surface::light ? ColorScheme::light : ColorScheme::dark;
    const QPalette palette = Theme::palette(scheme);

    QHash<QUuid, Cell> cells;
    for (const DockWidget &widget : std::as_const(m_row.widgets)) {
        const double width = catalogWidth(widget.kind);
        m_row.widths.append(width);
        if (cells.contains(widget.id)) {
            continue;
        }
        Cell cell = m_cells.take(widget.id);
        if (!cell.tile) {
            cell.tile = new WidgetTile(widget, m_store, this);
            cell.tile->hide();
            cell.tile->setAttribute(Qt::WA_TransparentForMouseEvents);
            const QUuid id = widget.id;
            connect(cell.tile, &WidgetTile::changed, this, [this, id] { updateTile(id); });
        } else {
            cell.tile->setWidget(widget);
        }
        const QSize size(int(std::ceil(width)), int(tileHeight));
        if (cell.tile->size() != size) {
            cell.tile->resize(size);
        }
        if (cell.tile->palette() != palette) {
            cell.tile->setPalette(palette);
        }
        cells.insert(widget.id, std::move(cell));
    }
    // What is left belongs to widgets the dock no longer shows.
    for (Cell &gone : m_cells) {
        delete gone.tile;
    }
    m_cells = std::move(cells);
    if (m_drag && !m_cells.contains(m_drag->id)) {
        m_drag.reset();
    }
}

void DockView::syncApps()
{
    const DockConfiguration &configuration = m_store.config();
    const QList<RunningApp> apps
        = configuration.liveApps ? m_store.unpinnedRunningApps() : QList<RunningApp>();
    const QString mode = configuration.desktopOptions().appIconStyle;
    const ColorScheme scheme = surface() == Theme::Surface::light ? ColorScheme::light : ColorScheme::dark;

    std::vector<AppCell> cells;
    cells.reserve(size_t(apps.size()));
    for (const RunningApp &app : apps) {
        AppCell cell;
        for (AppCell &old : m_apps) {
            if (old.icon && old.app.pid == app.pid) {
                cell.press = old.press;
                cell.icon = std::move(old.icon);
                break;
            }
        }
        cell.app = app;
        const QImage image = m_store.appIcon(app, int(appIconSide));
        if (!cell.icon) {
            cell.icon = std::make_unique<StyledAppIcon>(image, mode);
        }
        cell.icon->update(image, mode, scheme);
        cells.push_back(std::move(cell));
    }
    m_apps = std::move(cells);
}

void DockView::layoutRow()
{
    const DockConfiguration &configuration = m_store.config();
    const double spacing = configuration.spacing;
    m_row.place = DockRow::clusterPlace(configuration.liveApps,
                                        configuration.desktopOptions().runningAppsPlacement, m_row.widgets);
    m_row.tiles.clear();
    m_row.apps.clear();

    const double middle = rowPadding + tileHeight / 2;
    double x = rowPadding;
    bool first = true;
    const auto advance = [&](double width) {
        if (!first) {
            x += spacing;
        }
        first = false;
        const double start = x;
        x += width;
        return start;
    };
    const auto cluster = [&] {
        const qsizetype count = qsizetype(m_apps.size());
        const double width = 2 * appPadding + double(count) * appIconSide
            + double(std::max<qsizetype>(count - 1, 0)) * appSpacing;
        double left = advance(width) + appPadding;
        for (qsizetype i = 0; i < count; ++i) {
            m_row.apps.append(QRectF(left, middle - appIconSide / 2, appIconSide, appIconSide));
            left += appIconSide + appSpacing;
        }
    };

    if (m_row.place.leading) {
        cluster();
    }
    for (qsizetype i = 0; i < m_row.widgets.size(); ++i) {
        const QUuid &id = m_row.widgets.at(i).id;
        if (m_row.place.before == id) {
            cluster();
        }
        m_row.tiles.append(QRectF(advance(m_row.widths.at(i)), rowPadding, m_row.widths.at(i), tileHeight));
        if (m_row.place.after == id) {
            cluster();
        }
    }
    if (m_row.place.trailing) {
        cluster();
    }
    m_row.add
        = QRectF(advance(addButtonWidth), middle - addButtonHeight / 2, addButtonWidth, addButtonHeight);
    m_row.width = x + rowPadding;
    m_scroll = clampedScroll(m_scroll);
}

void DockView::layoutTabs()
{
    m_tabs.clear();
    if (!hasTabs()) {
        return;
    }
    QFont font = Theme::font(Theme::TextSize::micro, Theme::TextWeight::semibold, Theme::TextFace::standard);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tabTracking);
    const QFontMetricsF metrics(font);
    const double height = std::min(tabStripHeight, std::ceil(metrics.height()) + 2 * tabPaddingY);
    QList<double> widths;
    double total = 0;
    for (const DockProfile &profile : m_store.config().profiles) {
        const double width = std::ceil(metrics.horizontalAdvance(profileName(profile))) + 2 * tabPaddingX;
        widths.append(width);
        total += width;
    }
    total += tabSpacing * double(widths.size() - 1);
    double x = (viewWidth() - total) / 2;
    const double y = contentTop() + (tabStripHeight - height) / 2;
    for (const double width : std::as_const(widths)) {
        m_tabs.append(QRectF(x, y, width, height));
        x += width + tabSpacing;
    }
}

void DockView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scroll = clampedScroll(m_scroll);
    layoutTabs();
    Q_EMIT outlineChanged();
}

// -- Pointer ----------------------------------------------------------------------------------

DockView::Target DockView::targetAt(const QPointF &point) const
{
    if (tabsVisible()) {
        for (qsizetype i = 0; i < m_tabs.size(); ++i) {
            if (m_tabs.at(i).contains(point)) {
                return { Target::Kind::tab, int(i) };
            }
        }
    }
    if (!surfaceFrame().contains(point)) {
        return {};
    }
    const QPointF origin = rowOrigin();
    // A tile takes the pointer where it is drawn, the lifted one above the others; a tile held
    // down keeps its place for the pointer while it shrinks.
    const int lifted = m_drag ? indexOf(m_drag->id) : -1;
    const auto hits = [&](int index) {
        const QRectF frame = m_row.tiles.at(index).translated(origin);
        bool invertible = false;
        const QTransform back = tilePlacement(m_row.widgets.at(index).id, frame, false).inverted(&invertible);
        QPainterPath shape;
        shape.addRoundedRect(frame, tileRadius, tileRadius);
        return invertible && shape.contains(back.map(point));
    };
    if (lifted >= 0 && hits(lifted)) {
        return { Target::Kind::tile, lifted };
    }
    for (qsizetype i = 0; i < m_row.tiles.size(); ++i) {
        if (int(i) != lifted && hits(int(i))) {
            return { Target::Kind::tile, int(i) };
        }
    }
    for (qsizetype i = 0; i < m_row.apps.size(); ++i) {
        if (m_row.apps.at(i).translated(origin).contains(point)) {
            return { Target::Kind::app, int(i) };
        }
    }
    if (m_row.add.translated(origin).contains(point)) {
        return { Target::Kind::add, 0 };
    }
    return {};
}

void DockView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hover = true;
    m_store.setActiveDisplay(m_display);
    hoverAt(toView(event->position()));
    update();
    Q_EMIT outlineChanged();
}

void DockView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    setHoverTarget({});
    if (m_pointerX) {
        m_pointerX.reset();
        m_store.releaseRunningApps();
        updateMagnification();
    }
    update();
    Q_EMIT outlineChanged();
}

void DockView::hoverAt(const QPointF &point)
{
    const QRectF row(rowOrigin(), QSizeF(m_row.width, surfaceHeight));
    if (row.contains(point) && surfaceFrame().contains(point)) {
        m_pointerX = point.x() - rowOrigin().x();
        m_store.holdRunningApps();
        updateMagnification();
    } else if (m_pointerX) {
        m_pointerX.reset();
        m_store.releaseRunningApps();
        updateMagnification();
    }
    setHoverTarget(targetAt(point));
}

void DockView::setHoverTarget(const Target &target)
{
    if (target == m_hovered) {
        return;
    }
    // Launcher tiles and running apps offer a preview of their app's windows while pointed at.
    const auto preview = [this](const Target &item, bool inside) {
        if (item.kind == Target::Kind::tile && item.index < m_row.widgets.size()) {
            const DockWidget &widget = m_row.widgets.at(item.index);
            if (widget.kind == "appLauncher"_L1) {
                Q_EMIT m_actions->appPreviewRequested(widget.options.value(WidgetOption::path), inside);
            }
        } else if (item.kind == Target::Kind::app && item.index < qsizetype(m_apps.size())) {
            Q_EMIT m_actions->appPreviewRequested(m_apps.at(item.index).app.bundlePath, inside);
        }
    };
    preview(m_hovered, false);
    m_hovered = target;
    preview(m_hovered, true);
}

void DockView::updateMagnification()
{
    const bool animated = isVisible();
    for (qsizetype i = 0; i < m_row.widgets.size(); ++i) {
        Cell &cell = m_cells[m_row.widgets.at(i).id];
        const double target
            = Magnification::factor(m_pointerX, m_row.tiles.value(i).center().x(), m_reduceMotion);
        if (cell.magnification.spring.target != target) {
            cell.magnification.aim(target, m_reduceMotion ? reducedResponse : quickResponse, animated);
        }
    }
    fitMagnification();
    animate();
}

void DockView::fitMagnification()
{
    // Tiles grow into the room beside them; running apps and the add button never grow.
    struct Item
    {
        Magnification::Span span;
        int tile = -1;
    };
    std::vector<Item> items;
    items.reserve(size_t(m_row.tiles.size() + m_row.apps.size() + 1));
    for (qsizetype i = 0; i < m_row.tiles.size() && i < m_row.widgets.size(); ++i) {
        const QRectF &tile = m_row.tiles.at(i);
        const auto found = m_cells.constFind(m_row.widgets.at(i).id);
        const double factor = found == m_cells.cend() ? 1 : found->magnification.value();
        items.push_back({ { tile.left(), tile.width(), factor }, int(i) });
    }
    for (const QRectF &app : std::as_const(m_row.apps)) {
        items.push_back({ { app.left(), app.width(), 1 }, -1 });
    }
    items.push_back({ { m_row.add.left(), m_row.add.width(), 1 }, -1 });
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.span.left < b.span.left; });

    QList<Magnification::Span> row;
    row.reserve(qsizetype(items.size()));
    for (const Item &item : items) {
        row.append(item.span);
    }
    const QList<double> fitted = Magnification::fitted(row);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].tile >= 0) {
            m_cells[m_row.widgets.at(items[i].tile).id].drawn = fitted.at(qsizetype(i));
        }
    }
}

void DockView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton
        || targetAt(toView(event->position())).kind == Target::Kind::none) {
        Q_EMIT m_actions->panelDismissRequested();
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF point = toView(event->position());
    const Target target = targetAt(point);
    // A floating dock is moved by its background.
    if (target.kind == Target::Kind::none && m_store.config().layout == DockLayout::floating) {
        event->ignore();
        return;
    }
    // A control inside the tile acts on the press, and the press goes no further.
    if (target.kind == Target::Kind::tile && pressControl(target.index, point)) {
        event->accept();
        return;
    }
    m_pressPoint = point;
    m_pressed = target;
    m_pressedWidget
        = target.kind == Target::Kind::tile ? std::optional(m_row.widgets.at(target.index).id) : std::nullopt;
    setPressed(target, true);
    event->accept();
}

void DockView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = toView(event->position());
    hoverAt(point);
    if (!(event->buttons() & Qt::LeftButton) || !m_pressPoint) {
        return;
    }
    const QPointF travel = point - *m_pressPoint;
    if (m_pressed.kind == Target::Kind::tile && m_pressedWidget
        && (m_drag || std::hypot(travel.x(), travel.y()) >= dragThreshold)) {
        dragTile(m_drag ? m_drag->from : indexOf(*m_pressedWidget), travel.x());
    }
}

void DockView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressPoint) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF point = toView(event->position());
    const QPointF travel = point - *m_pressPoint;
    const Target pressed = m_pressed;
    setPressed(pressed, false);
    m_pressPoint.reset();
    m_pressed = {};
    m_pressedWidget.reset();

    // The swipe is judged while a tile drag is still recorded, so that dragging a tile never
    // also switches the profile.
    if (std::hypot(travel.x(), travel.y()) >= swipeThreshold) {
        const DockConfiguration &configuration = m_store.config();
        const ProfileSwipe::Conditions conditions { configuration.desktopOptions().profileSwipe,
                                                    int(configuration.profiles.size()), m_drag.has_value(),
                                                    m_actions->isPanelActive() };
        if (const std::optional<int> target
            = ProfileSwipe::target(conditions, travel.x(), travel.y(), m_store.profileIndex(m_display))) {
            m_store.selectProfile(configuration.profiles.at(*target).id, m_display);
            event->accept();
            return;
        }
    }
    if (m_drag) {
        endTileDrag();
    } else if (pressed.kind != Target::Kind::none && targetAt(point) == pressed && !m_carrying) {
        click(pressed);
    }
    hoverAt(point);
    event->accept();
}

void DockView::dragTile(int index, double translation)
{
    if (index < 0 || index >= m_row.widgets.size()) {
        return;
    }
    const int destination = TileDrag::landing(m_row.widths, m_store.config().spacing, index, translation);
    // The desktop offers no haptic feedback for a changed landing place.
    m_carrying = true;
    m_drag = TileDrag { m_row.widgets.at(index).id, index, translation, destination };
    for (qsizetype i = 0; i < m_row.widgets.size(); ++i) {
        Cell &cell = m_cells[m_row.widgets.at(i).id];
        const double target = shift(int(i));
        if (int(i) == index) {
            // The dragged tile follows the pointer directly.
            cell.shift.aim(target, quickResponse, false);
        } else if (cell.shift.spring.target != target) {
            cell.shift.aim(target, m_reduceMotion ? reducedResponse : standardResponse, isVisible());
        }
    }
    animate();
    update();
}

void DockView::endTileDrag()
{
    const TileDrag drag = *m_drag;
    m_drag.reset();
    // The tiles glide from where they are drawn to their new places.
    QHash<QUuid, double> drawnAt;
    for (qsizetype i = 0; i < m_row.widgets.size(); ++i) {
        const Cell &cell = m_cells.value(m_row.widgets.at(i).id);
        drawnAt.insert(m_row.widgets.at(i).id, m_row.tiles.at(i).x() + cell.shift.value());
    }
    if (drag.from != drag.destination) {
        m_store.moveDisplayed(drag.from, drag.destination);
    }
    const bool animated = isVisible();
    const double response = m_reduceMotion ? reducedResponse : quickResponse;
    for (qsizetype i = 0; i < m_row.widgets.size(); ++i) {
        Cell &cell = m_cells[m_row.widgets.at(i).id];
        const double from
            = drawnAt.value(m_row.widgets.at(i).id, m_row.tiles.at(i).x()) - m_row.tiles.at(i).x();
        cell.shift.aim(from, response, false);
        cell.shift.aim(0, response, animated);
    }
    // Cleared only after this event, so the release never also counts as a click.
    QTimer::singleShot(0, this, [this] { m_carrying = false; });
    animate();
    update();
}

bool DockView::pressControl(int index, const QPointF &point)
{
    if (index < 0 || index >= m_row.widgets.size()) {
        return false;
    }
    const QUuid &id = m_row.widgets.at(index).id;
    WidgetTile *shown = tile(id);
    if (!shown) {
        return false;
    }
    // Back through the scale and magnification the tile is drawn with, into its own points.
    const QRectF frame = m_row.tiles.at(index).translated(rowOrigin());
    bool invertible = false;
    const QTransform back = tilePlacement(id, frame, true).inverted(&invertible);
    return invertible && shown->press(back.map(point) - frame.topLeft());
}

void DockView::click(const Target &target)
{
    switch (target.kind) {
    case Target::Kind::tile:
        if (target.index < m_row.widgets.size()) {
            Q_EMIT m_actions->openRequested(m_row.widgets.at(target.index));
        }
        break;
    case Target::Kind::app:
        activateApp(target.index);
        break;
    case Target::Kind::add:
        Q_EMIT m_actions->commandRequested(ShellCommand::library);
        break;
    case Target::Kind::tab:
        if (tabsVisible() && target.index < m_store.config().profiles.size()) {
            m_store.selectProfile(m_store.config().profiles.at(target.index).id, m_display);
        }
        break;
    case Target::Kind::none:
        break;
    }
}

void DockView::activateApp(int index)
{
    if (index < 0 || index >= qsizetype(m_apps.size())) {
        return;
    }
    const RunningApp app = m_apps.at(size_t(index)).app;
    Trace::note([&] { return u"app icon pressed: "_s + (app.name.isEmpty() ? u"?"_s : app.name); });
    if (app.terminated) {
        return;
    }
    const AppStoreEnvironment &environment = m_store.environment();
    if (app.bundlePath.isEmpty()) {
        if (environment.activator) {
            environment.activator->activate(app.pid);
        }
        return;
    }
    // Brought forward, or started again from its desktop entry when it will not come.
    AppActivation::bring(app.bundlePath, { app }, environment.activator, environment.opener);
}

void DockView::setPressed(const Target &target, bool pressed)
{
    const double scale = pressed ? pressedScale : 1;
    const double response = pressed ? pressDownResponse : (m_reduceMotion ? reducedResponse : quickResponse);
    const bool animated = isVisible();
    switch (target.kind) {
    case Target::Kind::tile:
        if (target.index < m_row.widgets.size()) {
            m_cells[m_row.widgets.at(target.index).id].press.aim(scale, response, animated);
        }
        break;
    case Target::Kind::app:
        if (target.index < qsizetype(m_apps.size())) {
            m_apps[size_t(target.index)].press.aim(scale, response, animated);
        }
        break;
    case Target::Kind::add:
        m_addPress.aim(scale, response, animated);
        break;
    default:
        return;
    }
    animate();
    update();
}

void DockView::contextMenuEvent(QContextMenuEvent *event)
{
    const Target target = targetAt(toView(event->pos()));
    std::unique_ptr<QMenu> menu = target.kind == Target::Kind::tile && target.index < m_row.widgets.size()
        ? tileMenu(m_row.widgets.at(target.index))
        : dockMenu();
    // The view may be rebuilt while the menu is open; the menu's actions then do nothing.
    menu->exec(event->globalPos());
    event->accept();
}

void DockView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int steps = delta.x() != 0 ? delta.x() : delta.y();
    const double scroll = clampedScroll(m_scroll - steps / 120.0 * wheelStep);
    if (scroll == m_scroll) {
        event->ignore();
        return;
    }
    m_scroll = scroll;
    hoverAt(toView(event->position()));
    update();
    event->accept();
}

bool DockView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        showTooltip(toView(help->pos()), help->globalPos());
        return true;
    }
    if (event->type() == QEvent::PaletteChange) {
        // The appearance gives the ink of a dock without a surface of its own.
        syncTiles();
        syncApps();
        update();
    }
    return QWidget::event(event);
}

void DockView::showTooltip(const QPointF &point, const QPoint &global)
{
    const Target target = targetAt(point);
    QString text;
    if (target.kind == Target::Kind::tile) {
        text = widgetName(m_row.widgets.at(target.index));
    } else if (target.kind == Target::Kind::app) {
        const QString &name = m_apps.at(size_t(target.index)).app.name;
        text = name.isEmpty() ? u"App"_s : name;
    } else if (target.kind == Target::Kind::add) {
        text = u"Add widgets"_s;
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Marked up only so that the name itself is never read as markup.
    QToolTip::showText(global, u"<span>"_s + DisplayText::clipped(text).toHtmlEscaped() + u"</span>"_s, this);
}

// -- Menus ------------------------------------------------------------------------------------

std::unique_ptr<QMenu> DockView::tileMenu(const DockWidget &widget)
{
    auto menu = std::make_unique<QMenu>();
    const QString name = widgetName(widget);
    const QUuid id = widget.id;
    connect(menu->addAction(menuText(u"Open "_s + name)), &QAction::triggered, this,
            [this, widget] { Q_EMIT m_actions->openRequested(widget); });
    connect(menu->addAction(u"Edit Widget…"_s), &QAction::triggered, this,
            [this, widget] { Q_EMIT m_actions->editRequested(widget); });
    const QString path = widget.options.value(WidgetOption::path);
    if (!path.isEmpty()) {
        menu->addSeparator();
        connect(menu->addAction(u"App Icon…"_s), &QAction::triggered, this,
                [this, path, name] { Q_EMIT m_actions->appIconRequested(path, name); });
        const QString identity = AppIdentity::of(path);
        if (m_store.config().desktopOptions().customAppIcons.contains(identity)) {
            connect(menu->addAction(u"Reset Icon"_s), &QAction::triggered, this,
                    [this, identity] { m_store.resetCustomIcon(identity); });
        }
    }
    menu->addSeparator();
    connect(menu->addAction(u"Move Left"_s), &QAction::triggered, this, [this, id] { m_store.move(id, -1); });
    connect(menu->addAction(u"Move Right"_s), &QAction::triggered, this, [this, id] { m_store.move(id, 1); });
    menu->addSeparator();
    connect(menu->addAction(u"Remove Widget"_s), &QAction::triggered, this,
            [this, id] { m_store.remove(id); });
    return menu;
}

std::unique_ptr<QMenu> DockView::dockMenu()
{
    auto menu = std::make_unique<QMenu>();
    const auto addCommand = [this, &menu](const QString &title, ShellCommand command) {
        connect(menu->addAction(title), &QAction::triggered, this,
                [this, command] { Q_EMIT m_actions->commandRequested(command); });
    };
    addCommand(u"Add Widgets…"_s, ShellCommand::library);
    addCommand(u"Settings…"_s, ShellCommand::settings);
    menu->addSeparator();
    for (const DockProfile &profile : m_store.config().profiles) {
        const QUuid id = profile.id;
        connect(menu->addAction(menuText(profileName(profile))), &QAction::triggered, this,
                [this, id] { m_store.selectProfile(id); });
    }
    if (QMenu *application = m_actions->applicationMenu()) {
        menu->addSeparator();
        menu->addMenu(application);
    }
    return menu;
}

// -- Drops ------------------------------------------------------------------------------------

void DockView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (mime->hasUrls() || mime->hasText()) {
        event->acceptProposedAction();
    }
}

void DockView::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void DockView::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    const QPointF point = toView(event->position());
    QList<QUrl> files;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile()) {
            files.append(url);
        }
    }
    event->acceptProposedAction();

    // The row takes files alone; everything else goes to the dock as a whole.
    const QRectF row(rowOrigin(), QSizeF(m_row.width, surfaceHeight));
    if (!files.isEmpty() && row.contains(point) && surfaceFrame().contains(point)) {
        dropFiles(files, point.x() - rowOrigin().x());
        return;
    }
    for (const QUrl &file : std::as_const(files)) {
        m_store.appendFiles({ file });
    }
    const QString text = mime->hasText() ? mime->text() : QString();
    if (!text.startsWith(transferPrefix)) {
        return;
    }
    try {
        // A card of the library carries a launcher's app or folder; text from elsewhere does not.
        const auto origin = qobject_cast<LibraryCard *>(event->source()) ? WidgetTransfer::Origin::library
                                                                         : WidgetTransfer::Origin::outside;
        m_store.addWidget(WidgetTransfer::decode(text, origin));
    } catch (const DomainError &refusal) {
        m_store.setError(refusal.message());
    } catch (const std::exception &) {
        m_store.setError(u"Invalid widget transfer."_s);
    }
}

void DockView::dropFiles(const QList<QUrl> &urls, double rowX)
{
    // The store places tiles one after another from 0, without the running apps between them:
    // the drop is carried over to that place of the tile it landed on.
    double start = 0;
    double x = -1;
    const double spacing = m_store.config().spacing;
    for (qsizetype i = 0; i < m_row.tiles.size(); ++i) {
        const QRectF &tile = m_row.tiles.at(i);
        if (rowX >= tile.left() && rowX < tile.right()) {
            x = start + (rowX - tile.left());
            break;
        }
        start += m_row.widths.at(i) + spacing;
    }
    m_store.routeDroppedFiles(urls, x, m_display);
}

// -- Animation --------------------------------------------------------------------------------

void DockView::animate()
{
    if (m_frameTimer.isActive()) {
        return;
    }
    bool moving = m_transition.isMoving() || m_addPress.isMoving();
    for (const Cell &cell : std::as_const(m_cells)) {
        moving = moving || cell.magnification.isMoving() || cell.shift.isMoving() || cell.press.isMoving();
    }
    for (const AppCell &app : std::as_const(m_apps)) {
        moving = moving || app.press.isMoving();
    }
    if (moving) {
        m_lastFrame = m_clock.elapsed();
        m_frameTimer.start();
    }
}

QRectF DockView::dirtyFrame(const QUuid &widget) const
{
    return dirtyFrameAt(indexOf(widget));
}

QRectF DockView::dirtyFrameAt(int index) const
{
    if (index < 0 || index >= m_row.tiles.size()) {
        return {};
    }
    const QUuid &widget = m_row.widgets.at(index).id;
    QRectF drawn = drawnTileFrame(widget);
    if (m_drag && m_drag->id == widget) {
        drawn.adjust(-14, -14, 14, 22);
    }
    return drawn.adjusted(-2, -2, 2, 2);
}

void DockView::updateTile(const QUuid &widget)
{
    const QRectF drawn = dirtyFrame(widget);
    if (drawn.isEmpty()) {
        return;
    }
    const QRect pixels = QRectF(toWidget(drawn.topLeft()), toWidget(drawn.bottomRight())).toAlignedRect();
    if (!m_changedTiles.contains(pixels)) {
        m_changedTiles.append(pixels);
    }
    // After the events at hand, as Qt's own update would: a burst of changes is drawn once. A
    // tick's are drawn as it ends.
    if (!m_drawPosted && !TileClock::of(m_store).isTicking()) {
        m_drawPosted = true;
        QMetaObject::invokeMethod(this, &DockView::drawChangedTiles, Qt::QueuedConnection);
    }
}

void DockView::drawChangedTiles()
{
    m_drawPosted = false;
    const QList<QRect> changed = std::exchange(m_changedTiles, {});
    QList<DockWindowSystem::PlacedImage> images;
    for (const QRect &pixels : changed) {
        if (!drawOnScreen(pixels, images)) {
            update(pixels);
        }
    }
    if (!images.isEmpty()) {
        if (auto *const panel = qobject_cast<DockPanel *>(window())) {
            panel->putImages(images);
        }
    }
}

bool DockView::drawOnScreen(const QRect &pixels, QList<DockWindowSystem::PlacedImage> &images)
{
    auto *const panel = qobject_cast<DockPanel *>(window());
    QWindow *const handle = panel ? panel->windowHandle() : nullptr;
    if (!handle || !handle->isExposed() || !isVisible() || !updatesEnabled()
        || !QRegion(pixels).subtracted(visibleRegion()).isEmpty()) {
        return false;
    }
    // A dock on its way in or out draws through its opacity effect, which only Qt applies.
    for (const QWidget *widget = this; widget; widget = widget->parentWidget()) {
        if (widget->graphicsEffect() && widget->graphicsEffect()->isEnabled()) {
            return false;
        }
    }
    // The window's pixels as Qt's own painter reaches them, and the part this image holds.
    const QTransform device = windowDevice();
    if (device.m11() <= 0 || device.m11() != std::round(device.m11())) {
        return false;
    }
    const QImage::Format format = panel->imageFormat();
    if (format == QImage::Format_Invalid) {
        return false;
    }
    const QRect target = device.mapRect(QRectF(pixels)).toAlignedRect();
    {
        QPainter painter(&m_onScreen.canvas(target, format));
        painter.setWorldTransform(device * QTransform::fromTranslate(-target.x(), -target.y()));
        if (!paintRestingTiles(painter, pixels, device)) {
            return false;
        }
    }
    const OnScreenPictures::Part changed = m_onScreen.shown(target);
    if (!changed.isEmpty()) {
        images.append({ changed.pixels, target.topLeft() + changed.offset });
    }

    m_behind += pixels;
    if (m_exposures != handle) {
        if (m_exposures) {
            m_exposures->removeEventFilter(this);
        }
        m_exposures = handle;
        handle->installEventFilter(this);
    }
    return true;
}

QTransform DockView::windowDevice() const
{
    const QPoint offset = mapTo(window(), QPoint());
    const double ratio = devicePixelRatioF();
    return QTransform::fromTranslate(offset.x(), offset.y()) * QTransform::fromScale(ratio, ratio);
}

bool DockView::eventFilter(QObject *watched, QEvent *event)
{
    // Asked for before Qt answers the exposure, which then draws it along with the exposed part.
    if (watched == m_exposures && event->type() == QEvent::Expose) {
        // What the window shows again comes from Qt's picture of it, not from the pictures put.
        m_onScreen.forget();
        if (!m_behind.isEmpty()) {
            update(std::exchange(m_behind, {}));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DockView::frame()
{
    const qint64 now = m_clock.elapsed();
    const double dt = double(now - m_lastFrame) / 1000;
    m_lastFrame = now;
    bool moving = false;
    bool everything = false;
    if (m_transition.isMoving()) {
        moving = m_transition.step(dt) || moving;
        everything = true;
        if (!m_transition.isMoving()) {
            m_leaving.reset();
        }
    }
    if (m_addPress.isMoving()) {
        moving = m_addPress.step(dt) || moving;
        everything = true;
    }
    for (AppCell &app : m_apps) {
        if (app.press.isMoving()) {
            moving = app.press.step(dt) || moving;
            everything = true;
        }
    }
    bool tilesMoving = false;
    for (const Cell &cell : std::as_const(m_cells)) {
        tilesMoving
            = tilesMoving || cell.magnification.isMoving() || cell.shift.isMoving() || cell.press.isMoving();
    }
    if (tilesMoving) {
        // Fitting ties each tile's size to its neighbours', so a tile may change while still.
        QHash<QUuid, QRectF> before;
        if (!everything) {
            for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
                before.insert(it.key(), dirtyFrame(it.key()));
            }
        }
        for (Cell &cell : m_cells) {
            if (cell.magnification.isMoving() || cell.shift.isMoving() || cell.press.isMoving()) {
                moving = cell.magnification.step(dt) || moving;
                moving = cell.shift.step(dt) || moving;
                moving = cell.press.step(dt) || moving;
            }
        }
        fitMagnification();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QRectF after = dirtyFrame(it.key());
            if (after != it.value()) {
                const QRectF both = it.value() | after;
                update(QRectF(toWidget(both.topLeft()), toWidget(both.bottomRight())).toAlignedRect());
            }
        }
    }
    if (everything) {
        update();
    }
    if (!moving) {
        m_frameTimer.stop();
    }
}

// -- Drawing ----------------------------------------------------------------------------------

bool DockView::isOpaqueWindow() const
{
    return !window()->testAttribute(Qt::WA_TranslucentBackground) && !testAttribute(Qt::WA_DontShowOnScreen);
}

void DockView::paintEvent(QPaintEvent *event)
{
    // Qt sends what it draws here to the window over the pictures put straight on it.
    m_onScreen.forget();
    QPainter painter(this);
    const QRegion dirty = event->region();
    const QTransform device = painter.deviceTransform();
    if (paintRestingTiles(painter, dirty, device)) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_scale, m_scale);

    const DockConfiguration &configuration = m_store.config();
    const QRectF bounds = surfaceFrame();
    if (isOpaqueWindow()) {
        painter.fillRect(QRectF(0, 0, viewWidth(), viewHeight()),
                         DockSurface::solidGrey(configuration.style));
    }

    if (tabsVisible()) {
        paintTabs(painter);
    }

    const QPainterPath shape = surfaceShape();
    painter.save();
    painter.setClipPath(shape);
    paintSurface(painter, bounds, surfacePicture());

    const double progress = std::clamp(m_transition.value(), 0.0, 1.0);
    if (m_leaving && progress < 1) {
        // Forward, the rows travel from the trailing edge to the leading one; back, the other way.
        const double travel = m_reduceMotion ? 0 : bounds.width() * (m_forward ? -1 : 1);
        painter.save();
        painter.setOpacity(1 - progress);
        painter.resetTransform();
        painter.drawImage(QPointF(travel * progress * m_scale, 0), *m_leaving);
        painter.restore();
        const double entering = m_reduceMotion ? 0 : -travel * (1 - progress);
        paintRow(painter, m_row, entering, progress, dirty);
    } else {
        paintRow(painter, m_row, 0, 1, dirty);
    }
    painter.restore();

    paintOutline(painter, shape);
    // Now, while the pooled threads the large fills above woke are awake anyway, rather than when
    // a tile next changes alone in an idle dock; not for a picture of the view taken elsewhere.
    if (device == windowDevice()) {
        keepBackdrops(dirty, device);
    }
}

bool DockView::paintRestingTiles(QPainter &painter, const QRegion &dirty, const QTransform &device)
{
    if (dirty.isEmpty() || m_leaving || m_transition.isMoving() || m_drag) {
        return false;
    }
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m11() != device.m22()) {
        return false;
    }
    const auto pixelsOf = [this](const QRectF &frame) {
        return QRectF(toWidget(frame.topLeft()), toWidget(frame.bottomRight())).toAlignedRect();
    };

    // What else the view draws, which a tile drawn alone must stay clear of: the other tiles, the
    // running apps and the add button (each across the surface's height) and the tabs.
    QList<QRect> tiles;
    for (qsizetype i = 0; i < m_row.widgets.size(); ++i) {
        tiles.append(pixelsOf(dirtyFrameAt(int(i))));
    }
    QRegion others;
    const QPointF origin = rowOrigin();
    const QRectF surface = surfaceFrame();
    const auto across = [&](const QRectF &item) {
        return QRectF(item.left() - 2, surface.top(), item.width() + 4, surface.height());
    };
    for (const QRectF &app : std::as_const(m_row.apps)) {
        others += pixelsOf(across(app.translated(origin)));
    }
    others += pixelsOf(across(m_row.add.translated(origin)));
    if (tabsVisible()) {
        others += pixelsOf(QRectF(0, 0, viewWidth(), surface.top()));
    }

    QList<int> resting;
    QRegion covered;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const QRect &own = tiles.at(i);
        if (!dirty.intersects(own)) {
            continue;
        }
        const QUuid &id = m_row.widgets.at(i).id;
        const QRectF frame = m_row.tiles.at(i).translated(origin);
        bool alone = m_cells.contains(id) && tilePlacement(id, frame, true).isIdentity() && onSurface(frame)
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
    if (resting.isEmpty() || !dirty.subtracted(covered).isEmpty()) {
        return false;
    }

    const QTransform toWindow = device.inverted();
    const std::optional<QImage> picture = surfacePicture();
    for (const int index : std::as_const(resting)) {
        Cell &cell = m_cells[m_row.widgets.at(index).id];
        const QRect own = tiles.at(index);
        const QRectF frame = m_row.tiles.at(index).translated(origin);
        prepareBackdrop(index, own, device, picture);

        painter.save();
        painter.setWorldTransform(toWindow, true);
        cell.backdrop.paintUnder(painter);
        painter.restore();

        // Under a plain rectangle clip, which keeps the content's fills off the thread pool too.
        painter.save();
        painter.setClipRect(own);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(m_scale, m_scale);
        paintContent(painter, cell, frame);
        painter.restore();

        painter.save();
        painter.setWorldTransform(toWindow, true);
        cell.backdrop.paintOver(painter);
        painter.restore();
    }
    return true;
}

void DockView::prepareBackdrop(int index, const QRect &own, const QTransform &device,
                               const std::optional<QImage> &picture)
{
    Cell &cell = m_cells[m_row.widgets.at(index).id];
    const QRectF frame = m_row.tiles.at(index).translated(rowOrigin());
    const TileBackdrop::Look look = restingLook(index, device.mapRect(QRectF(own)).toAlignedRect(),
                                                QTransform::fromScale(m_scale, m_scale) * device, picture);
    cell.backdrop.prepare(
        look,
        [&](QPainter &layer) {
            layer.setClipPath(surfaceShape());
            paintSurface(layer, look.surface, picture);
            paintCard(layer, frame);
        },
        [&](QPainter &layer) {
            const QPainterPath shape = surfaceShape();
            layer.save();
            layer.setClipPath(shape);
            paintBorder(layer, frame);
            layer.restore();
            paintOutline(layer, shape);
        });
}

void DockView::keepBackdrops(const QRegion &dirty, const QTransform &device)
{
    if (m_leaving || m_transition.isMoving() || m_drag || device.type() > QTransform::TxScale
        || device.m11() <= 0 || device.m11() != device.m22()) {
        return;
    }
    const QPointF origin = rowOrigin();
    const std::optional<QImage> picture = surfacePicture();
    for (qsizetype i = 0; i < m_row.widgets.size(); ++i) {
        const QUuid &id = m_row.widgets.at(i).id;
        const QRectF drawn = dirtyFrameAt(int(i));
        const QRect own = QRectF(toWidget(drawn.topLeft()), toWidget(drawn.bottomRight())).toAlignedRect();
        const QRectF frame = m_row.tiles.at(i).translated(origin);
        if (m_cells.contains(id) && dirty.intersects(own) && tilePlacement(id, frame, true).isIdentity()
            && onSurface(frame)) {
            prepareBackdrop(int(i), own, device, picture);
        }
    }
}

TileBackdrop::Look DockView::restingLook(int index, const QRect &pixels, const QTransform &toDevice,
                                         const std::optional<QImage> &picture) const
{
    const DockConfiguration &configuration = m_store.config();
    const Theme::SurfaceTreatment look = treatment();
    TileBackdrop::Look result;
    result.pixels = pixels;
    result.toDevice = toDevice;
    result.frame = m_row.tiles.at(index).translated(rowOrigin());
    result.surface = surfaceFrame();
    result.windowFill
        = isOpaqueWindow() ? DockSurface::solidGrey(configuration.style) : QColor(Qt::transparent);
    result.layer = DockSurface::layer(configuration.style, look.solid, picture.has_value());
    if (picture) {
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

void DockView::paintTabs(QPainter &painter)
{
    const DockConfiguration &configuration = m_store.config();
    const int shown = m_store.profileIndex(m_display);
    const bool light = surface() == Theme::Surface::light;
    const QColor ink = light ? Qt::black : Qt::white;
    QFont font = Theme::font(Theme::TextSize::micro, Theme::TextWeight::semibold, Theme::TextFace::standard);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tabTracking);
    painter.save();
    painter.setFont(font);
    for (qsizetype i = 0; i < m_tabs.size() && i < configuration.profiles.size(); ++i) {
        const QRectF &tab = m_tabs.at(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(i == shown ? ThemeColor::electric().resolve(ColorScheme::dark)
                                    : grey(0, light ? 0.16 : 0.3));
        painter.drawRoundedRect(tab, tab.height() / 2, tab.height() / 2);
        painter.setPen(ink);
        painter.drawText(tab, Qt::AlignCenter | Qt::TextSingleLine,
                         profileName(configuration.profiles.at(i)));
    }
    painter.restore();
}

std::optional<QImage> DockView::surfacePicture() const
{
    const DesktopOptions &desktop = m_store.config().desktopOptions();
    if (treatment().solid || desktop.backgroundImage.isEmpty()) {
        return std::nullopt;
    }
    return DockBackgroundCache::shared().image(desktop.backgroundImage, desktop.backgroundBlur,
                                               m_store.assets());
}

void DockView::paintSurface(QPainter &painter, const QRectF &bounds, const std::optional<QImage> &picture)
{
    const DockConfiguration &configuration = m_store.config();
    DockSurface::paint(painter, bounds,
                       DockSurface::layer(configuration.style, treatment().solid, picture.has_value()),
                       picture, configuration.desktopOptions().backgroundDim);
}

// The outline over everything, outside the surface's clip.
void DockView::paintOutline(QPainter &painter, const QPainterPath &shape)
{
    painter.save();
    painter.setPen(QPen(outlineColor(), treatment().borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

void DockView::paintRow(QPainter &painter, const Row &row, double x, double opacity, const QRegion &dirty)
{
    if (opacity <= 0) {
        return;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    // Only tiles whose drawing meets the region asked for are drawn again; the region itself,
    // not its bounds, so two tiles changing far apart leave those between them alone.
    int dragged = -1;
    for (qsizetype i = 0; i < row.widgets.size(); ++i) {
        if (m_drag && row.widgets.at(i).id == m_drag->id) {
            dragged = int(i);
            continue;
        }
        const QRectF drawn = dirtyFrameAt(int(i)).translated(x, 0);
        const QRect pixels = QRectF(toWidget(drawn.topLeft()), toWidget(drawn.bottomRight()))
                                 .toAlignedRect()
                                 .adjusted(-1, -1, 1, 1);
        if (dirty.intersects(pixels)) {
            paintTile(painter, row, int(i), x);
        }
    }
    paintApps(painter, row, x);
    paintAdd(painter, row, x);
    // The dragged tile above its neighbours.
    if (dragged >= 0) {
        paintTile(painter, row, dragged, x);
    }
    painter.restore();
}

void DockView::paintTile(QPainter &painter, const Row &row, int index, double x)
{
    const DockWidget &widget = row.widgets.at(index);
    const auto found = m_cells.find(widget.id);
    if (found == m_cells.end()) {
        return;
    }
    const Cell &cell = found.value();
    const bool dragged = m_drag && m_drag->id == widget.id;
    const QRectF frame = row.tiles.at(index).translated(rowOrigin() + QPointF(x, 0));

    painter.save();
    painter.setTransform(tilePlacement(widget.id, frame, true), true);

    if (dragged) {
        // A soft shadow below the lifted tile.
        painter.setPen(Qt::NoPen);
        for (int ring = 6; ring >= 1; --ring) {
            const double spread = ring * 2.0;
            painter.setBrush(grey(0, 0.35 / 6));
            painter.drawRoundedRect(frame.translated(0, 6).adjusted(-spread, -spread, spread, spread),
                                    tileRadius + spread, tileRadius + spread);
        }
    }

    paintCard(painter, frame);
    paintContent(painter, cell, frame);
    paintBorder(painter, frame);
    painter.restore();
}

void DockView::paintCard(QPainter &painter, const QRectF &frame)
{
    const QColor fill = tileColor();
    if (fill.alpha() > 0) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, tileRadius, tileRadius);
        painter.restore();
    }
}

void DockView::paintContent(QPainter &painter, const Cell &cell, const QRectF &frame)
{
    painter.save();
    painter.translate(frame.topLeft());
    cell.tile->paint(painter);
    painter.restore();
}

void DockView::paintBorder(QPainter &painter, const QRectF &frame)
{
    const QColor border = tileBorderColor();
    if (border.alpha() > 0) {
        painter.save();
        painter.setPen(QPen(border, tileBorderWidth(), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, tileRadius, tileRadius);
        painter.restore();
    }
}

void DockView::paintApps(QPainter &painter, const Row &row, double x)
{
    const QPointF origin = rowOrigin() + QPointF(x, 0);
    for (qsizetype i = 0; i < row.apps.size() && i < qsizetype(m_apps.size()); ++i) {
        AppCell &app = m_apps[size_t(i)];
        const QRectF frame = row.apps.at(i).translated(origin);
        painter.save();
        scaleAbout(painter, frame.center(), app.press.value());
        app.icon->paint(painter, frame);
        painter.restore();
    }
}

void DockView::paintAdd(QPainter &painter, const Row &row, double x)
{
    const QRectF frame = row.add.translated(rowOrigin() + QPointF(x, 0));
    const ColorScheme scheme = surface() == Theme::Surface::light ? ColorScheme::light : ColorScheme::dark;
    const double side = SymbolCatalog::side(addSymbolSize);
    painter.save();
    scaleAbout(painter, frame.center(), m_addPress.value());
    SymbolCatalog::shared().draw(
        painter, QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side), u"plus"_s,
        ThemeColor::muted().resolve(scheme));
    painter.restore();
}
