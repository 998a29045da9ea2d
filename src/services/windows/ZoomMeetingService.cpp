/*
 * Keeps the last reading of a Zoom meeting's controls and presses one of them on request. Both
 * refreshing and pressing first find the running process, then walk its accessibility tree on a
 * pool thread and take the result back on the service's own thread. The reading holds labels only,
 * so a press walks again to get a live element, compares its label with the one expected, and
 * refreshes afterwards. The loading and pressing flags keep these operations from overlapping,
 * while the generation and the cancel flag cut off work that a disconnect has made stale.
 */
#include "services/windows/ZoomMeetingService.h"

#include "platform/AccessibleTree.h"
#include "platform/AppActivator.h"
#include "platform/RunningAppsSource.h"
#include "platform/WindowCapture.h"
#include "services/windows/ZoomInspector.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

using namespace Qt::StringLiterals;

const QString ZoomMeetingService::untrustedMessage = u"Enable Accessibility to read Zoom’s meeting controls."_s;
const QString ZoomMeetingService::notRunningMessage = u"Open a Zoom meeting, then refresh."_s;
const QString ZoomMeetingService::noToolbarMessage
    = u"No supported meeting toolbar is visible. Show Zoom’s meeting controls, then refresh. English control "
      u"labels are supported."_s;
const QString ZoomMeetingService::changedMessage = u"Zoom’s controls changed. Refresh before trying again."_s;
const QString ZoomMeetingService::refusedMessage = u"Zoom did not accept this action. Use its meeting toolbar."_s;

ZoomMeetingService::ZoomMeetingService(AccessibilityBus *bus, RunningAppsSource *apps, WindowCapture *capture,
                                       AppActivator *activator, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_apps(apps)
    , m_capture(capture)
    , m_activator(activator)
{
    // A walk left behind by a disconnect may still finish beside the next one.
    m_pool.setMaxThreadCount(2);
    // A change on the bus can alter isTrusted(), so it is passed on as this service's own change.
    if (m_bus) {
        connect(m_bus, &AccessibilityBus::changed, this, &ZoomMeetingService::changed);
    }
}

ZoomMeetingService::~ZoomMeetingService()
{
    // The jobs use the bus through a plain pointer, so none may outlive this wait. The flag
    // shortens a walk, but a press already sent is waited for until it returns.
    m_cancel->store(true);
    m_pool.waitForDone();
}

// Nothing is returned for an action that the last reading lacked or found on more than one
// control.
std::optional<QString> ZoomMeetingService::label(ZoomAction action) const
{
    const auto found = m_actions.find(action);
    return found == m_actions.end() ? std::nullopt : std::optional(found->second);
}

// Sets the flag only: connecting does not start a reading, and clearing the old one is left to
// disconnectMeeting().
void ZoomMeetingService::setConnected(bool connected)
{
    m_connected = connected;
    Q_EMIT changed();
}

// False without a bus, which is why the jobs started after this check use the bus pointer without
// testing it.
bool ZoomMeetingService::isTrusted() const
{
    return m_bus && m_bus->isEnabled();
}

void ZoomMeetingService::enableAccessibility()
{
    if (m_bus) {
        m_bus->enable();
    }
}

// Tries the desktop-entry id first and falls back on the class of an open window. Either way the
// result comes from the running apps, because press() later compares its launch date.
std::optional<RunningApp> ZoomMeetingService::findZoom() const
{
    const QList<RunningApp> running = m_apps ? m_apps->list() : QList<RunningApp>();
    for (const RunningApp &app : running) {
        if (!app.terminated && app.pid > 0 && m_identity.entryIds.contains(app.bundleIdentifier)) {
            return app;
        }
    }
    if (!m_capture || !m_capture->isAvailable()) {
        return std::nullopt;
    }
    for (const CapturedWindow &window : m_capture->windows()) {
        // The window's names are lowered before the lookup, so the identity's class names match
        // only when they are in lower case.
        if (window.pid <= 0
            || (!m_identity.windowClasses.contains(window.className.toLower())
                && !m_identity.windowClasses.contains(window.instanceName.toLower()))) {
            continue;
        }
        for (const RunningApp &app : running) {
            if (app.pid == window.pid && !app.terminated) {
                return app;
            }
        }
    }
    return std::nullopt;
}

void ZoomMeetingService::publishEmpty(const QString &error)
{
    m_actions.clear();
    m_participants.reset();
    m_duration.reset();
    m_error = error;
    Q_EMIT changed();
}

void ZoomMeetingService::setLoading(bool loading)
{
    m_loading = loading;
    Q_EMIT changed();
}

// Runs one inspection on the pool and hands the result to `done` on this object's thread, or drops
// it when the generation has changed meanwhile.
template<typename Done>
void ZoomMeetingService::walk(qint32 pid, Done done)
{
    // Copied here because the job runs on another thread and a disconnect replaces the members;
    // the shared pointer also keeps the old flag alive for a walk still reading it.
    const QUuid generation = m_generation;
    const Cancel cancel = m_cancel;
    AccessibilityBus *const bus = m_bus;
    const int deadlineMs = m_walkDeadlineMs;
    auto *watcher = new QFutureWatcher<ZoomInspection>(this);
    connect(watcher, &QFutureWatcher<ZoomInspection>::finished, this,
            [this, watcher, generation, done = std::move(done)] {
                // Comes before the generation check so that the watcher of a stale walk is freed
                // too.
                watcher->deleteLater();
                if (generation != m_generation) {
                    return;
                }
                done(watcher->result());
            });
    watcher->setFuture(QtConcurrent::run(&m_pool, [bus, pid, cancel, deadlineMs] {
        const std::unique_ptr<AccessibleTree> tree = bus->open();
        // A tree that cannot be opened gives the same empty inspection as a window without the
        // toolbar.
        return tree ? ZoomInspector::inspect(*tree, pid, cancel.get(), deadlineMs) : ZoomInspection();
    }));
}

void ZoomMeetingService::refresh()
{
    if (!m_connected || m_loading || m_pressing) {
        return;
    }
    if (!isTrusted()) {
        publishEmpty(untrustedMessage);
        return;
    }
    const std::optional<RunningApp> zoom = findZoom();
    if (!zoom) {
        publishEmpty(notRunningMessage);
        return;
    }
    setLoading(true);
    walk(zoom->pid, [this](const ZoomInspection &found) {
        m_loading = false;
        m_actions.clear();
        for (const auto &[action, control] : found.actions) {
            m_actions.emplace(action, control.label);
        }
        m_participants = found.participants;
        m_duration = found.duration;
        // An accepted window has at least its microphone and video controls, so an empty map means
        // that no window was accepted.
        m_error = m_actions.empty() ? noToolbarMessage : QString();
        Q_EMIT changed();
    });
}

// `expected` is the label the caller acted on. The request is dropped silently while another
// operation runs or when Zoom is not found.
void ZoomMeetingService::perform(ZoomAction action, const QString &expected)
{
    if (!m_connected || !isTrusted() || m_loading || m_pressing) {
        return;
    }
    const std::optional<RunningApp> zoom = findZoom();
    if (!zoom) {
        return;
    }
    setLoading(true);
    walk(zoom->pid, [this, action, expected, app = *zoom](const ZoomInspection &found) {
        // Loading has to end before the press, since the refresh that follows a successful press
        // returns at once while it is set.
        setLoading(false);
        press(action, expected, app, found);
    });
}

void ZoomMeetingService::press(ZoomAction action, const QString &expected, const RunningApp &zoom,
                               const ZoomInspection &found)
{
    const auto control = found.actions.find(action);
    // The same process, started at the same moment, still showing the label the user saw.
    const QList<RunningApp> running = m_apps ? m_apps->list() : QList<RunningApp>();
    const auto now = std::find_if(running.cbegin(), running.cend(),
                                  [&zoom](const RunningApp &app) { return app.pid == zoom.pid; });
    // If the user chose "Mute" and the new walk reads "Unmute", the state has changed in between
    // and pressing would do the opposite, so nothing is pressed.
    if (control == found.actions.end() || control->second.label != expected || now == running.cend()
        || now->terminated || now->launchDate != zoom.launchDate) {
        m_error = changedMessage;
        Q_EMIT changed();
        return;
    }
    if (m_activator) {
        m_activator->activate(zoom.pid);
    }
    // Zoom answers the press from its own event loop: it is sent from the walking thread, so a
    // Zoom that hangs never holds up this one.
    m_pressing = true;
    const QUuid generation = m_generation;
    AccessibilityBus *const bus = m_bus;
    const AccessibleElement element = control->second.element;
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // The disconnect has already reset the pressing flag; clearing it here could end a newer
        // press's hold on it.
        if (generation != m_generation) {
            return;
        }
        m_pressing = false;
        // False also when the tree could not be opened. The previous reading stays in place beside
        // the error.
        if (!watcher->result()) {
            m_error = refusedMessage;
            Q_EMIT changed();
            return;
        }
        // The press may have changed the labels. The pressing flag is cleared first because
        // refresh() does nothing while it is set.
        refresh();
    });
    // Takes no cancel flag: a disconnect drops the result of a press but does not call it back.
    watcher->setFuture(QtConcurrent::run(&m_pool, [bus, element] {
        const std::unique_ptr<AccessibleTree> tree = bus->open();
        return tree && tree->press(element);
    }));
}

void ZoomMeetingService::disconnectMeeting()
{
    m_generation = QUuid::createUuid();
    // The old flag stays set for the walk that holds it, and the next walk gets a new one.
    // Resetting a single shared flag instead could let the old walk run on.
    m_cancel->store(true);
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_pressing = false;
    m_connected = false;
    m_loading = false;
    m_actions.clear();
    m_participants.reset();
    m_duration.reset();
    m_error.clear();
    Q_EMIT changed();
}

// Replaces the reading without a walk; the error and the loading, pressing and connected flags
// stay as they are.
void ZoomMeetingService::showReading(std::map<ZoomAction, QString> actions, std::optional<int> participants,
                                     std::optional<QString> duration)
{
    m_actions = std::move(actions);
    m_participants = participants;
    m_duration = std::move(duration);
    Q_EMIT changed();
}
