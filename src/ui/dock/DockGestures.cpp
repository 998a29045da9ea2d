/*
 * Turns the mouse events of a dock view into hovering, presses, clicks, tile drags, profile swipes
 * and moves of a floating dock. Each event position is converted with toView, and targetAt names
 * the tab, tile, app or add button drawn there. A press records its point, its target and the
 * widget's id; later moves compare against that record to start or continue a drag, and the
 * release clears it before choosing between swipe, drag end and click. A press that goes on to the
 * window or is taken by a control leaves no record, so neither can end as a click. Layout, store
 * and action signals are all reached through the view.
 */
#include "ui/dock/DockGestures.h"

#include "model/configuration/WidgetOption.h"
#include "model/dock/ProfileSwipe.h"
#include "platform/AppActivator.h"
#include "platform/painting/ContinuousCorners.h"
#include "services/diagnostics/Trace.h"
#include "services/windows/AppActivation.h"
#include "store/AppStore.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockItemNames.h"
#include "ui/dock/DockView.h"
#include "ui/tiles/host/WidgetTile.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <cmath>

using namespace Qt::StringLiterals;

DockGestures::DockGestures(DockView &view)
    : m_view(view)
{
}

// Hit-tests in a fixed order: tabs, then the dock surface, the tile being dragged, the other
// tiles, running apps and the add button. The point is in view coordinates, as toView returns
// them. Row items sit at rowOrigin plus their place in the row, so their rectangles are translated
// before the test.
DockTarget DockGestures::targetAt(const QPointF &point) const
{
    // Tabs come before the surface check, so a tab is found even where it lies outside the surface
    // frame.
    if (m_view.tabsVisible()) {
        const QList<QRectF> &tabs = m_view.tabs();
        for (qsizetype i = 0; i < tabs.size(); ++i) {
            if (tabs.at(i).contains(point)) {
                return { DockTarget::Kind::tab, int(i) };
            }
        }
    }
    if (!m_view.surfaceFrame().contains(point)) {
        return {};
    }
    const DockRowLayout &layout = m_view.layout();
    const DockRowLayout::Row &row = layout.row();
    const QPointF origin = m_view.rowOrigin();
    // Stays -1 when nothing is dragged; no tile has that index, so the loop below then skips none.
    const int lifted = layout.drag() ? layout.indexOf(layout.drag()->id) : -1;
    // Maps the pointer back through the tile's placement instead of transforming its outline. If a
    // placement doubled a tile about its centre, a pointer 30 points from the centre would be
    // tested at 15. A placement that cannot be inverted counts as a miss, and so does a point in a
    // cut-off rounded corner.
    const auto hits = [&](int index) {
        const QRectF frame = row.tiles.at(index).translated(origin);
        bool invertible = false;
        const QTransform back
            = layout.placement(row.widgets.at(index).id, frame, false).inverted(&invertible);
        const QPainterPath shape = ContinuousCorners::roundedRect(frame, DockView::tileRadius);
        return invertible && shape.contains(back.map(point));
    };
    if (lifted >= 0 && hits(lifted)) {
        return { DockTarget::Kind::tile, lifted };
    }
    // Where magnified neighbours overlap, the later one is drawn above and takes the pointer.
    for (qsizetype i = row.tiles.size() - 1; i >= 0; --i) {
        if (int(i) != lifted && hits(int(i))) {
            return { DockTarget::Kind::tile, int(i) };
        }
    }
    // Apps are tested as plain rectangles moved sideways by their current shift. The index found
    // here is also used on the view's apps(), so both lists must keep the same order.
    for (qsizetype i = 0; i < row.apps.size(); ++i) {
        if (row.apps.at(i).translated(origin + QPointF(layout.appShift(int(i)), 0)).contains(point)) {
            return { DockTarget::Kind::app, int(i) };
        }
    }
    if (row.add.translated(origin + QPointF(layout.add().shift.value(), 0)).contains(point)) {
        return { DockTarget::Kind::add, 0 };
    }
    return {};
}

// Feeds the layout a pointer position relative to the row's left edge: with the row starting at
// 40, a pointer at 100 is passed as 60. The running apps are held while the pointer is over the
// row and released when it goes, but only if the layout still had a pointer position, so moves
// elsewhere do not release again.
void DockGestures::hoverAt(const QPointF &point)
{
    DockRowLayout &layout = m_view.layout();
    const QRectF row(m_view.rowOrigin(), QSizeF(layout.row().width, DockView::surfaceHeight));
    const bool animated = m_view.isVisible();
    if (row.contains(point) && m_view.surfaceFrame().contains(point)) {
        layout.point(point.x() - m_view.rowOrigin().x(), m_view.reduceMotion(), animated);
        m_view.store().holdRunningApps();
        m_view.animate();
    } else if (layout.pointerX()) {
        layout.point(std::nullopt, m_view.reduceMotion(), animated);
        m_view.store().releaseRunningApps();
        m_view.animate();
    }
    // Done for points outside the row too, since tabs can be hovered there.
    setHoverTarget(targetAt(point));
}

// Clearing the target first ends a preview that is still requested for the item left behind.
void DockGestures::leave()
{
    setHoverTarget({});
    DockRowLayout &layout = m_view.layout();
    if (layout.pointerX()) {
        layout.point(std::nullopt, m_view.reduceMotion(), m_view.isVisible());
        m_view.store().releaseRunningApps();
        m_view.animate();
    }
}

// Emits preview requests only when the target changes, so moving about within one tile does not
// repeat them.
void DockGestures::setHoverTarget(const DockTarget &target)
{
    if (target == m_hovered) {
        return;
    }
    // Launcher tiles and running apps offer a preview of their app's windows while pointed at.
    const auto preview = [this](const DockTarget &item, bool inside) {
        // The remembered target may date from before the row or the app list changed, so its index
        // is checked against the current lists before use.
        const QList<DockWidget> &widgets = m_view.layout().row().widgets;
        const std::vector<DockCells::App> &apps = m_view.apps();
        if (item.kind == DockTarget::Kind::tile && item.index < widgets.size()) {
            const DockWidget &widget = widgets.at(item.index);
            if (widget.kind == "appLauncher"_L1) {
                Q_EMIT m_view.actions().appPreviewRequested(widget.options.value(WidgetOption::path), inside);
            }
        } else if (item.kind == DockTarget::Kind::app && item.index < qsizetype(apps.size())) {
            Q_EMIT m_view.actions().appPreviewRequested(apps.at(size_t(item.index)).app.bundlePath, inside);
        }
    };
    // The old item is told first that the pointer left, so moving straight from one launcher to
    // the next gives an end followed by a start.
    preview(m_hovered, false);
    m_hovered = target;
    preview(m_hovered, true);
}

void DockGestures::press(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = m_view.toView(event->position());
    const DockTarget target = targetAt(point);
    // A floating dock is moved by its background: the press, and the moves and the release that
    // follow it, go on to the window.
    if (target.kind == DockTarget::Kind::none && m_view.store().config().layout == DockLayout::floating) {
        m_movingWindow = true;
        event->ignore();
        return;
    }
    // A control inside the tile acts on the press, and the press goes no further.
    if (target.kind == DockTarget::Kind::tile && pressControl(target.index, point)) {
        event->accept();
        return;
    }
    m_pressPoint = point;
    m_pressed = target;
    // The id is kept besides the index, so that a drag starts with the widget that was pressed
    // even if its place in the row has changed since.
    m_pressedWidget = target.kind == DockTarget::Kind::tile
        ? std::optional(m_view.layout().row().widgets.at(target.index).id)
        : std::nullopt;
    setPressed(target, true);
    event->accept();
}

// Hovering is updated before anything else, so it also follows the pointer while a floating dock
// is being moved.
void DockGestures::move(QMouseEvent *event)
{
    const QPointF point = m_view.toView(event->position());
    hoverAt(point);
    if (m_movingWindow) {
        event->ignore();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton) || !m_pressPoint) {
        return;
    }
    const QPointF travel = point - *m_pressPoint;
    const DockRowLayout &layout = m_view.layout();
    // The threshold applies to the straight distance from the press, so a travel of 3 across and 4
    // down counts as 5. Once a drag exists it is no longer tested, and bringing the tile back near
    // its start does not drop it.
    if (m_pressed.kind == DockTarget::Kind::tile && m_pressedWidget
        && (layout.drag() || std::hypot(travel.x(), travel.y()) >= dragThreshold)) {
        dragTile(layout.drag() ? layout.drag()->from : layout.indexOf(*m_pressedWidget), travel.x());
    }
}

// Ends whatever the press began. A window move is passed on, and a left release without a recorded
// press is ignored.
void DockGestures::release(QMouseEvent *event)
{
    if (m_movingWindow && event->button() == Qt::LeftButton) {
        m_movingWindow = false;
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton || !m_pressPoint) {
        event->ignore();
        return;
    }
    const QPointF point = m_view.toView(event->position());
    const QPointF travel = point - *m_pressPoint;
    // Copied because the members are cleared before the outcome is decided, while the click below
    // still needs the pressed target.
    const DockTarget pressed = m_pressed;
    setPressed(pressed, false);
    m_pressPoint.reset();
    m_pressed = {};
    m_pressedWidget.reset();

    // The swipe is judged while a tile drag is still recorded, so that dragging a tile never
    // also switches the profile.
    AppStore &store = m_view.store();
    if (std::hypot(travel.x(), travel.y()) >= swipeThreshold) {
        const DockConfiguration &configuration = store.config();
        const ProfileSwipe::Conditions conditions { configuration.desktopOptions().profileSwipe,
                                                    int(configuration.profiles.size()),
                                                    m_view.layout().drag().has_value(),
                                                    m_view.actions().isPanelActive() };
        // Without a target profile the release falls through and can still end a drag or count as
        // a click.
        if (const std::optional<int> target = ProfileSwipe::target(conditions, travel.x(), travel.y(),
                                                                   store.profileIndex(m_view.display()))) {
            store.selectProfile(configuration.profiles.at(*target).id, m_view.display());
            event->accept();
            return;
        }
    }
    // A click needs the release to land on the target that was pressed: pressing one tile and
    // letting go over its neighbour does nothing.
    if (m_view.layout().drag()) {
        endTileDrag();
    } else if (pressed.kind != DockTarget::Kind::none && targetAt(point) == pressed && !m_carrying) {
        click(pressed);
    }
    hoverAt(point);
    event->accept();
}

// The translation is the whole sideways travel since the press, not the last step: a press at 100
// followed by moves to 130 and 150 passes 30, then 50.
void DockGestures::dragTile(int index, double translation)
{
    // The desktop offers no haptic feedback for a changed landing place.
    m_carrying = true;
    m_view.layout().dragTile(index, translation, m_view.standardResponse(), m_view.isVisible());
    m_view.animate();
    m_view.update();
}

// Must be called only while the layout has a drag, which is read without a check. It is copied
// before endDrag, since both indices are needed afterwards. A tile let go at the place it came
// from leaves the store untouched and only settles.
void DockGestures::endTileDrag()
{
    DockRowLayout &layout = m_view.layout();
    const TileDrag drag = *layout.drag();
    layout.endDrag();
    // The tiles glide from where they are drawn to their new places.
    const double response = m_view.reduceMotion() ? SpringValue::reduced : SpringValue::quick;
    if (drag.from != drag.destination) {
        // Set before the store moves the tile, so that the response is already in place when the
        // row changes.
        m_view.glideNextWith(response);
        m_view.store().moveDisplayed(drag.from, drag.destination);
    }
    layout.settle(response, m_view.isVisible());
    // Cleared only after this event, so the release never also counts as a click.
    QTimer::singleShot(0, &m_view, [this] { m_carrying = false; });
    m_view.animate();
    m_view.update();
}

// Finds the view's tile for a row index and writes the pointer in that tile's own coordinates to
// local. When it returns null, for a bad index, a widget without a tile or a placement that cannot
// be inverted, local is left as it was.
WidgetTile *DockGestures::tileAt(int index, const QPointF &point, QPointF &local) const
{
    const DockRowLayout &layout = m_view.layout();
    if (index < 0 || index >= layout.row().widgets.size()) {
        return nullptr;
    }
    const QUuid &id = layout.row().widgets.at(index).id;
    WidgetTile *shown = m_view.tile(id);
    if (!shown) {
        return nullptr;
    }
    // Back through the scale and magnification the tile is drawn with, into its own points.
    const QRectF frame = layout.row().tiles.at(index).translated(m_view.rowOrigin());
    bool invertible = false;
    const QTransform back = layout.placement(id, frame, true).inverted(&invertible);
    if (!invertible) {
        return nullptr;
    }
    // With the frame at (100, 10), a pointer mapped back to (130, 24) becomes (30, 14) inside the
    // tile.
    local = back.map(point) - frame.topLeft();
    return shown;
}

// True only if the tile itself took the press; press then stops there instead of recording a click
// or drag.
bool DockGestures::pressControl(int index, const QPointF &point)
{
    QPointF local;
    WidgetTile *shown = tileAt(index, point, local);
    return shown && shown->press(local);
}

// An empty result makes showTooltip fall back to the widget's name.
QString DockGestures::controlTip(int index, const QPointF &point) const
{
    QPointF local;
    WidgetTile *shown = tileAt(index, point, local);
    return shown ? shown->toolTip(local) : QString();
}

void DockGestures::click(const DockTarget &target)
{
    AppStore &store = m_view.store();
    switch (target.kind) {
    case DockTarget::Kind::tile:
        if (target.index >= 0 && target.index < m_view.layout().row().widgets.size()) {
            Q_EMIT m_view.actions().openRequested(m_view.layout().row().widgets.at(target.index));
        }
        break;
    case DockTarget::Kind::app:
        activateApp(target.index);
        break;
    case DockTarget::Kind::add:
        Q_EMIT m_view.actions().commandRequested(ShellCommand::library);
        break;
    case DockTarget::Kind::tab:
        // Tabs and profiles share their order, so the tab's index picks the profile. The choice is
        // made for this view's display.
        if (m_view.tabsVisible() && target.index >= 0 && target.index < store.config().profiles.size()) {
            store.selectProfile(store.config().profiles.at(target.index).id, m_view.display());
        }
        break;
    case DockTarget::Kind::none:
        break;
    }
}

void DockGestures::activateApp(int index)
{
    const std::vector<DockCells::App> &apps = m_view.apps();
    if (index < 0 || index >= qsizetype(apps.size())) {
        return;
    }
    // A copy, so the values stay usable even if the app list changes during the calls below.
    const RunningApp app = apps.at(size_t(index)).app;
    Trace::note(
        [&]() -> QString { return u"app icon pressed: "_s + (app.name.isEmpty() ? u"?"_s : app.name); });
    if (app.terminated) {
        return;
    }
    const AppStoreEnvironment &environment = m_view.store().environment();
    // Without a bundle path there is nothing to start the app from again, so it can only be
    // activated by its process, and nothing happens when there is no activator.
    if (app.bundlePath.isEmpty()) {
        if (environment.activator) {
            environment.activator->activate(app.pid);
        }
        return;
    }
    // Brought forward, or started again from its desktop entry when it will not come.
    AppActivation::bring(app.bundlePath, { app }, environment.activator, environment.opener);
}

// Starts or ends the press animation of a target. Tiles and apps are looked up by the id at their
// index; one the layout has no motion for is passed over.
void DockGestures::setPressed(const DockTarget &target, bool pressed)
{
    const bool animated = m_view.isVisible();
    DockRowLayout &layout = m_view.layout();
    const DockRowLayout::Row &row = layout.row();
    PressMotion *motion = nullptr;
    switch (target.kind) {
    case DockTarget::Kind::tile:
        if (target.index < row.widgets.size()) {
            if (DockRowLayout::TileMotion *tile = layout.tile(row.widgets.at(target.index).id)) {
                motion = &tile->press;
            }
        }
        break;
    case DockTarget::Kind::app:
        if (target.index < row.appIds.size()) {
            if (DockRowLayout::ItemMotion *app = layout.app(row.appIds.at(target.index))) {
                motion = &app->press;
            }
        }
        break;
    case DockTarget::Kind::add:
        motion = &layout.add().press;
        break;
    // Tabs and empty background have no press motion, so nothing is redrawn for them.
    default:
        return;
    }
    if (motion) {
        motion->press(pressed, m_view.reduceMotion(), animated);
    }
    m_view.animate();
    m_view.update();
}

// A tile's control under the pointer has the first say, then the item's name. Tabs and background
// give no text, which hides a tooltip still showing from an earlier item.
void DockGestures::showTooltip(const QPointF &point, const QPoint &global)
{
    const DockTarget target = targetAt(point);
    QString text;
    if (target.kind == DockTarget::Kind::tile) {
        text = controlTip(target.index, point);
        if (text.isEmpty()) {
            text = DockItemNames::widget(m_view.layout().row().widgets.at(target.index));
        }
    } else if (target.kind == DockTarget::Kind::app) {
        text = DockItemNames::app(m_view.apps().at(size_t(target.index)).app);
    } else if (target.kind == DockTarget::Kind::add) {
        text = DockItemNames::addButton();
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Marked up only so that the name itself is never read as markup.
    QToolTip::showText(global, u"<span>"_s + text.toHtmlEscaped() + u"</span>"_s, &m_view);
}
