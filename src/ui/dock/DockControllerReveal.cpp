#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "platform/FullScreenWatcher.h"
#include "platform/PointerMonitor.h"
#include "store/AppStore.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockController.h"
#include "ui/dock/DockPanel.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {

// How often a pending show or hide delay is looked at.
constexpr auto transitionInterval = 50ms;

} // namespace

QHash<QString, PointerZones> DockController::zones() const
{
    QHash<QString, PointerZones> result;
    if (m_displays.isEmpty()) {
        return result;
    }
    const ScreenSpace space = this->space();
    const QPointF pointer = space.pointerFromQt(m_services.pointer.position());
    const double triggerSize = m_store.config().desktopOptions().triggerSize;
    for (const auto &[id, state] : m_panels) {
        if (const DisplayInfo *display = connectedDisplay(id)) {
            result.insert(id,
                          DockReveal::zones(state.frame, space.fromQt(QRectF(display->geometry)), pointer,
                                            triggerSize));
        }
    }
    return result;
}

void DockController::pointerMoved()
{
    // Evaluates only when the pointer crossed into another zone.
    if (!m_manuallyHidden && m_services.pointer.isActive() && zones() != m_evaluatedZones) {
        checkEdge();
    }
}

void DockController::checkEdge()
{
    ProbeCounters::bump(Probe::edgeCheck);
    if (m_manuallyHidden || m_shutDown) {
        m_pointerCheck.reset();
        return;
    }
    const DockConfiguration &configuration = m_store.config();
    const DesktopOptions desktop = configuration.desktopOptions();
    const double now = this->now();
    m_evaluatedZones = zones();
    const ScreenSpace space = this->space();
    QList<QRectF> fullscreen;
    for (const QRect &frame : std::as_const(m_fullscreen)) {
        fullscreen.append(space.fromQt(QRectF(frame)));
    }

    bool timerNeeded = false;
    bool restsOnPointer = false;
    for (const auto &[id, state] : m_panels) {
        const DisplayInfo *display = connectedDisplay(id);
        const auto zones = m_evaluatedZones.constFind(id);
        if (!display || zones == m_evaluatedZones.cend()) {
            continue;
        }
        const bool covered = DockReveal::covered(space.fromQt(QRectF(display->geometry)), fullscreen);
        // An open widget panel, editor or library, or a menu of this dock, keeps the dock shown
        // wherever the pointer is.
        const bool inUse = m_actions->isPanelActive() || m_openMenus.contains(id);
        const bool engaged = zones->near || inUse;
        const DockReveal::Decision decision
            = DockReveal::decide(configuration.layout, m_visibility.value(id), *zones, covered, engaged, now,
                                 desktop.revealShowDelay, desktop.revealHideDelay);
        m_visibility.insert(id, decision.state);
        timerNeeded = timerNeeded || decision.timerNeeded;
        // A dock kept in use stays wherever the pointer goes.
        restsOnPointer = restsOnPointer
            || (!inUse && DockReveal::restsOnPointer(configuration.layout, decision.state.visible, *zones));
        if (!state.panel->container()) {
            continue;
        }
        // A freshly built dock appears or goes at once; later changes slide, or only fade when
        // the desktop asks for less motion.
        const bool fresh = m_freshPanels.remove(id);
        state.panel->setRevealed(decision.state.visible, !fresh, m_actions->accessibility().reduceMotion);
    }
    if (timerNeeded) {
        startTransitionTimer();
    } else {
        m_transitionTimer.reset();
    }
    // The transition timer evaluates anyway while it runs.
    if (restsOnPointer && !timerNeeded && m_services.pointer.isActive()) {
        schedulePointerCheck();
    } else {
        m_pointerCheck.reset();
    }
}

void DockController::schedulePointerCheck()
{
    if (m_pointerCheck) {
        return;
    }
    const qint64 now = m_services.clock.now().toMSecsSinceEpoch();
    const std::chrono::milliseconds delay(now / 1000 * 1000 + 1000 - now);
    const QPointer<DockController> guard(this);
    m_pointerCheck = m_services.clock.schedule(delay, [guard] {
        if (!guard) {
            return;
        }
        guard->m_pointerCheck.reset();
        if (guard->zones() != guard->m_evaluatedZones) {
            guard->checkEdge();
        } else {
            guard->schedulePointerCheck();
        }
    });
}

void DockController::menuShown(const QString &display, bool shown)
{
    if (shown) {
        ++m_openMenus[display];
    } else if (m_openMenus.contains(display)) {
        // The menu was in use up to now: the hide delay runs from its closing.
        checkEdge();
        if (--m_openMenus[display] <= 0) {
            m_openMenus.remove(display);
        }
    }
    checkEdge();
}

void DockController::startTransitionTimer()
{
    if (m_transitionTimer) {
        return;
    }
    const QPointer<DockController> guard(this);
    m_transitionTimer = m_services.clock.schedule(transitionInterval, [guard] {
        if (guard) {
            // Cleared first: the evaluation starts the next tick while a delay is still pending.
            guard->m_transitionTimer.reset();
            guard->checkEdge();
        }
    });
}

void DockController::updatePointerMonitor()
{
    const bool wanted = !m_manuallyHidden && DockReveal::watchesPointer(m_store.config().layout);
    if (wanted) {
        m_services.pointer.setActive(true);
    } else if (m_services.pointer.isActive()) {
        m_services.pointer.setActive(false);
        m_evaluatedZones.clear();
    }
}

void DockController::platformStateChanged()
{
    if (m_shutDown) {
        return;
    }
    // Keeping other windows clear of fixed docks is the struts' work, set by the layout pass.
    if (m_store.config().desktopOptions().hideDuringFullscreen) {
        const QList<QRect> frames = m_services.fullScreen.frames();
        if (frames != m_fullscreen) {
            m_fullscreen = frames;
            checkEdge();
        }
    } else if (!m_fullscreen.isEmpty()) {
        m_fullscreen.clear();
        checkEdge();
    }
}

void DockController::toggle()
{
    m_manuallyHidden = !m_manuallyHidden;
    if (m_manuallyHidden) {
        for (const auto &[id, state] : m_panels) {
            state.panel->orderOut();
        }
        m_transitionTimer.reset();
        m_pointerCheck.reset();
    }
    updatePointerMonitor();
    if (!m_manuallyHidden) {
        refresh();
    }
}

void DockController::showDocks()
{
    if (m_manuallyHidden) {
        toggle();
    } else {
        refresh();
    }
}
