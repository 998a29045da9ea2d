#include "ui/dock/DockController.h"

#include "model/diagnostics/ProbeCounters.h"
#include "model/dock/DesktopMath.h"
#include "model/dock/DockGeometry.h"
#include "platform/Clock.h"
#include "platform/DockWindowSystem.h"
#include "platform/FullScreenWatcher.h"
#include "platform/PointerMonitor.h"
#include "services/diagnostics/Signposts.h"
#include "services/windows/WindowService.h"
#include "store/AppStore.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockContentContainer.h"
#include "ui/dock/DockPanel.h"
#include "ui/dock/DockView.h"

#include <QPointer>
#include <cmath>

using namespace std::chrono_literals;

namespace {

constexpr auto refreshDelay = 40ms;
// How long quitting waits for the desktop dock's settings to go back: a request under way and
// the restore. Calls to xfconfd and plasmashell end within a second; dconf's five seconds may
// outlast this, and then the next start puts the settings back.
constexpr auto handBackBound = 3s;
// How often a layout waiting for the desktop's settings service is tried again.
constexpr qint64 handOverRetryMs = 2000;

// Whole pixels for a window, each edge rounded on its own so neighbouring rectangles still meet;
// none for values no window could have.
std::optional<QRect> pixels(const QRectF &rect)
{
    const double edges[] = { rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height() };
    for (const double edge : edges) {
        if (!std::isfinite(edge) || std::abs(edge) > 1e6) {
            return std::nullopt;
        }
    }
    const int left = int(std::lround(edges[0]));
    const int top = int(std::lround(edges[1]));
    return QRect(left, top, int(std::lround(edges[2])) - left, int(std::lround(edges[3])) - top);
}

} // namespace

DockController::DockController(AppStore &store, DockPreferenceAccess &preferences, DockServices services,
                               QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_services(services)
    , m_handOver(std::make_unique<DockHandOver>(store.paths().configurationFolder(), preferences))
    , m_actions(new DockActions(this))
{
    connect(m_handOver.get(), &DockHandOver::started, this, [this] {
        if (const auto &problem = m_handOver->recoveryError()) {
            m_store.setError(*problem);
        }
    });
    // The docks are shown whatever the desktop dock's answer; a failure is only told. An answer
    // that comes late on a busy machine moves nothing.
    connect(m_handOver.get(), &DockHandOver::applied, this,
            [this](DockLayout, const std::optional<QString> &failure) {
                if (failure) {
                    m_store.setError(*failure);
                }
            });
    connect(m_handOver.get(), &DockHandOver::waitingChanged, this, &DockController::scheduleHandOverRetry);
    connect(&m_services.displays, &DisplayList::changed, this, &DockController::refresh);
    // Windows made for the one case are wrong for the other: the pass makes new ones.
    connect(&m_services.windows, &DockWindowSystem::compositingChanged, this, &DockController::refresh);
    connect(&m_services.fullScreen, &FullScreenWatcher::changed, this, &DockController::platformStateChanged);
    // Another window in front; never its own moves, so a window being dragged is not fought over.
    connect(&m_services.fullScreen, &FullScreenWatcher::activeChanged, this,
            &DockController::reserveDockSpace);
    connect(m_actions, &DockActions::panelActiveChanged, this, [this] {
        if (!m_shutDown && !m_manuallyHidden) {
            checkEdge();
        }
    });
    connect(&m_services.pointer, &PointerMonitor::moved, this, &DockController::pointerMoved);
    platformStateChanged();
}

DockController::~DockController() = default;

void DockController::setMayShow(bool mayShow)
{
    if (mayShow == m_mayShow) {
        return;
    }
    m_mayShow = mayShow;
    if (mayShow) {
        refresh();
    }
}

void DockController::refresh()
{
    if (m_shutDown) {
        return;
    }
    const QPointer<DockController> guard(this);
    m_refreshWork = m_services.clock.schedule(refreshDelay, [guard] {
        if (guard) {
            guard->m_refreshWork.reset();
            guard->layoutPanels();
        }
    });
}

QStringList DockController::panelDisplays() const
{
    QStringList displays;
    for (const auto &[id, state] : m_panels) {
        displays.append(id);
    }
    return displays;
}

DockPanel *DockController::panel(const QString &display) const
{
    const auto found = m_panels.find(display);
    return found == m_panels.end() ? nullptr : found->second.panel.get();
}

std::optional<DockVisibility> DockController::visibility(const QString &display) const
{
    const auto found = m_visibility.constFind(display);
    return found == m_visibility.cend() ? std::nullopt : std::optional(*found);
}

const DisplayInfo *DockController::connectedDisplay(const QString &id) const
{
    for (const DisplayInfo &display : m_displays) {
        if (display.id == id) {
            return &display;
        }
    }
    return nullptr;
}

ScreenSpace DockController::space() const
{
    // The first display is the primary one, whose bottom-left corner is the origin.
    return ScreenSpace(m_displays.isEmpty() ? QRectF() : QRectF(m_displays.first().geometry));
}

double DockController::now() const
{
    return std::chrono::duration<double>(m_services.clock.monotonic().time_since_epoch()).count();
}

void DockController::layoutPanels()
{
    if (!m_mayShow || m_shutDown) {
        return;
    }
    ProbeCounters::bump(Probe::layoutPanels);
    const SignpostInterval interval("layoutPanels");
    // This pass reads everything afresh, so a refresh asked for before it has nothing left to do.
    m_refreshWork.reset();

    // The migration rewrites what it finds into the store; everything but the display choice is
    // read from before it, so the rewritten values arrive with the pass that follows.
    const DockConfiguration configuration = m_store.config();
    m_displays = m_services.displays.displays();
    migrateDisplays(m_displays);
    const DockConfiguration &migrated = m_store.config();

    QStringList connected;
    std::optional<QString> fallback;
    for (const DisplayInfo &display : std::as_const(m_displays)) {
        connected.append(display.id);
        if (display.builtIn && !fallback) {
            fallback = display.id;
        }
    }
    if (!fallback && !connected.isEmpty()) {
        fallback = connected.first();
    }
    const QStringList selected = DesktopMath::selectedDisplays(
        migrated.display, connected, migrated.desktopOptions().attachedDisplays, fallback);
    QList<const DisplayInfo *> served;
    for (const DisplayInfo &display : std::as_const(m_displays)) {
        if (selected.contains(display.id)) {
            served.append(&display);
        }
    }

    const DesktopOptions desktop = configuration.desktopOptions();
    if (!(m_reservedLayout == configuration.layout && desktop.reserveSpace)) {
        m_store.windows().restoreReservations();
        m_reservedLayout = configuration.layout;
    }

    for (auto it = m_panels.begin(); it != m_panels.end();) {
        const bool stillServed = std::any_of(served.cbegin(), served.cend(), [&](const DisplayInfo *display) {
            return display->id == it->first;
        });
        if (stillServed) {
            ++it;
            continue;
        }
        it->second.panel->close();
        DockPanel::release(it->second.panel.release());
        m_visibility.remove(it->first);
        m_freshPanels.remove(it->first);
        it = m_panels.erase(it);
    }

    // The docks do not wait for the desktop dock: a hand-over that fails, or that a damaged
    // recovery file blocks, leaves the desktop dock as it is and only says why.
    m_handOver->apply(configuration.layout);

    updatePointerMonitor();

    const bool compositing = m_services.windows.compositing();
    const ScreenSpace space = this->space();
    const qsizetype runningApps = m_store.unpinnedRunningApps().size();
    for (const DisplayInfo *display : std::as_const(served)) {
        PanelState &state = m_panels[display->id];
        // Translucency is chosen when a window is made, so a compositor that came or went needs
        // new windows.
        if (!state.panel || state.panel->isTranslucent() != compositing) {
            if (state.panel) {
                DockPanel::release(state.panel.release());
            }
            state.panel = std::make_unique<DockPanel>(m_services.windows, compositing);
            state.builtFor.clear();
            DockPanel *const panel = state.panel.get();
            connect(panel, &DockPanel::dragged, this, [this, panel] { panelDragged(panel); });
            connect(panel, &DockPanel::pointerLeft, this, &DockController::pointerMoved);
        }
        DockPanel &panel = *state.panel;
        if (display->screen && panel.screen() != display->screen) {
            panel.setScreen(display->screen);
        }

        const QRectF frame = space.fromQt(QRectF(display->geometry));
        const DockGeometry geometry
            = DockGeometry::compute(configuration, frame, space.fromQt(QRectF(display->available)),
                                    display->id, m_store.displayedWidgets(display->id), int(runningApps),
                                    DockView::widthForTabs(configuration.profiles))
                  .clippedTo(frame);
        const std::optional<QRect> window = pixels(space.toQt(geometry.panelFrame));
        const std::optional<QRect> resting
            = pixels(ScreenSpace::toQtLocal(geometry.restingFrame, geometry.panelFrame.height()));
        if (!window || !resting) {
            continue;
        }

        const QList<double> builtFor { geometry.width, geometry.height, geometry.scale };
        // A dock built anew for another size takes over the motion of the one it replaces, which
        // stays until the events at hand are done.
        QPointer<DockView> previous;
        QPoint previousAt;
        DockView *built = nullptr;
        if (!panel.container() || state.builtFor != builtFor) {
            if (DockContentContainer *const old = panel.container()) {
                previous = qobject_cast<DockView *>(old->content());
                previousAt = panel.frame().topLeft() + old->contentFrame().topLeft();
            }
            auto *view = new DockView(m_store, display->id, geometry.scale, m_actions);
            built = view;
            panel.setContainer(new DockContentContainer(view));
            panel.setOutline(view->outline());
            connect(view, &DockView::outlineChanged, &panel,
                    [&panel, view] { panel.setOutline(view->outline()); });
            connect(view, &DockView::menuShown, this,
                    [this, id = display->id](bool shown) { menuShown(id, shown); });
            state.builtFor = builtFor;
            m_freshPanels.insert(display->id);
        }
        panel.setMovable(configuration.layout == DockLayout::floating);
        panel.place(*window);
        state.frame = geometry.panelFrame;
        panel.container()->configure(*resting, geometry.travel, !geometry.top);
        panel.container()->setFades(compositing);
        if (built && previous) {
            built->carryOn(*previous, previousAt,
                           window->topLeft() + panel.container()->contentFrame().topLeft());
        }

        // "Reserve Dock Space" keeps other windows out of the band of a dock that never hides.
        const bool reserves = desktop.reserveSpace
            && (configuration.layout == DockLayout::fixed || configuration.layout == DockLayout::replace);
        const std::optional<QRect> band
            = reserves ? pixels(space.toQt(geometry.reservedFrame())) : std::nullopt;
        panel.setReservation(band ? std::optional(DockReservation { *band, geometry.top }) : std::nullopt);
        // Hiding is the reveal's business and the user's: a pass never takes a dock away.
        if (!m_manuallyHidden) {
            panel.orderFront();
        }
    }

    reserveDockSpace();
    checkEdge();
    Q_EMIT laidOut();
}

void DockController::reserveDockSpace()
{
    const DockConfiguration &configuration = m_store.config();
    if (m_shutDown || !configuration.desktopOptions().reserveSpace
        || !(configuration.layout == DockLayout::fixed || configuration.layout == DockLayout::replace)) {
        return;
    }
    QList<QRectF> docks;
    for (const auto &[id, state] : m_panels) {
        docks.append(state.frame);
    }
    m_store.windows().reserve(docks);
}

void DockController::migrateDisplays(const QList<DisplayInfo> &displays)
{
    DockConfiguration copy = m_store.config();
    for (const DisplayInfo &display : displays) {
        const QString &legacy = display.legacyId;
        const QString &id = display.id;
        if (copy.display == legacy) {
            copy.display = id;
        }
        if (legacy != id && copy.floatingPositions.contains(legacy)) {
            copy.floatingPositions.insert(id, copy.floatingPositions.take(legacy));
        }
        DesktopOptions options = copy.desktopOptions();
        if (!options.displayNames.contains(id)) {
            options.displayNames.insert(id, display.name);
            copy.setDesktopOptions(options);
        }
    }
    if (!(copy == m_store.config())) {
        m_store.setConfig(copy);
    }
}

void DockController::panelDragged(DockPanel *panel)
{
    if (m_store.config().layout != DockLayout::floating) {
        return;
    }
    for (const auto &[id, state] : m_panels) {
        if (state.panel.get() != panel) {
            continue;
        }
        const QRectF frame = space().fromQt(QRectF(panel->frame()));
        const QList<double> origin { frame.x(), frame.y() };
        DockConfiguration configuration = m_store.config();
        if (configuration.floatingPositions.value(id) == origin) {
            return;
        }
        configuration.floatingPositions.insert(id, origin);
        m_store.setConfig(configuration);
        return;
    }
}

void DockController::scheduleHandOverRetry()
{
    if (m_shutDown || !m_handOver->waitingFor()) {
        m_handOverRetry.reset();
        return;
    }
    if (m_handOverRetry) {
        return;
    }
    const qint64 now = m_services.clock.now().toMSecsSinceEpoch();
    const std::chrono::milliseconds delay((now / 1000 * 1000 + handOverRetryMs) - now);
    const QPointer<DockController> guard(this);
    m_handOverRetry = m_services.clock.schedule(delay, [guard] {
        if (!guard) {
            return;
        }
        guard->m_handOverRetry.reset();
        guard->m_handOver->retry();
        guard->scheduleHandOverRetry();
    });
}

void DockController::shutdown()
{
    m_transitionTimer.reset();
    m_pointerCheck.reset();
    m_handOverRetry.reset();
    m_services.pointer.setActive(false);
    m_refreshWork.reset();
    m_shutDown = true;
    // Bounded, so that a hung settings service never holds up quitting; the recovery file then
    // stays for the next start.
    if (const std::optional<QString> failure = m_handOver->finish(handBackBound)) {
        m_store.setError(*failure);
    }
    m_store.windows().restoreReservations();
    for (const auto &[id, state] : m_panels) {
        state.panel->close();
    }
}
