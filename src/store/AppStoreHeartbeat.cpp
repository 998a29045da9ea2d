/*
 * Runs the store's periodic work. Each heartbeat advances a tick count, asks HeartbeatPlan which
 * duties are due for that tick and the current gates, and carries them out in a fixed order.
 * Profile rules, productivity and an expired hold on the running apps are looked after on each
 * beat, whatever the plan says. Clipboard capture depends on two values kept between beats: the
 * last change count seen and whether capture was on.
 */
#include "audio/AudioDevices.h"
#include "clipboard/ClipboardCapture.h"
#include "clipboard/ClipboardStore.h"
#include "diagnostics/Signposts.h"
#include "media/BrowserVideoPreview.h"
#include "media/MediaService.h"
#include "model/HeartbeatPlan.h"
#include "model/ProbeCounters.h"
#include "model/ProfileRules.h"
#include "platform/Pasteboard.h"
#include "routines/NativeProductivity.h"
#include "store/AppStore.h"
#include "system/ProcessMonitor.h"
#include "system/SystemMetrics.h"
#include "system/SystemTemperature.h"
#include "system/WallpaperService.h"
#include "windows/ZoomMeetingService.h"

void AppStore::heartbeat()
{
    using HeartbeatPlan::Duty;
    ProbeCounters::bump(Probe::heartbeat);
    const SignpostInterval interval("heartbeat");
    const QDateTime current = now();
    ++m_tick;

    const HeartbeatPlan::Gates gates { m_activeFamilies,          m_activeKinds,
                                       m_activeConnectionModes,   m_system->isNeeded(),
                                       m_config.clipboardEnabled, m_media->video().isEnabled() };
    // The duties are settled here, before the profile rules run, so a profile switched to further
    // down changes what is due only from the next beat.
    const QList<Duty> duties = HeartbeatPlan::duties(m_tick, gates);
    const auto runs = [&duties](Duty duty) { return duties.contains(duty); };

    if (runs(Duty::temperature)) {
        m_temperature->refresh();
    }
    if (runs(Duty::processes)) {
        m_processes->refresh();
    }
    if (runs(Duty::zoom)) {
        m_zoom->refresh();
    }
    if (runs(Duty::claudeActivity) && !m_config.profiles.isEmpty()) {
        // A copy of the list, so the loop stays valid even if a refresh leads to a changed
        // configuration. The check for empty profiles comes first because at() needs a valid
        // index.
        const QList<DockWidget> widgets = m_config.profiles.at(m_config.activeIndex()).widgets;
        for (const DockWidget &widget : widgets) {
            if (widget.options.value(QStringLiteral("connectionMode")) == QLatin1String("claudeActivity")) {
                refresh(widget);
            }
        }
    }
    if (runs(Duty::media)) {
        m_media->refresh();
    }
    if (runs(Duty::videoPreviewOff)) {
        BrowserVideoPreview &video = m_media->video();
        video.clear();
        video.setEnabled(false);
        video.setError(QString());
    }
    if (runs(Duty::audioDevices)) {
        m_audioDevices->refresh();
    }
    if (runs(Duty::systemSample)) {
        m_system->sample();
    }
    // When capture is switched on, what was copied while it was off is not recorded.
    const bool capturing = runs(Duty::clipboardCapture);
    // Only the beat that turns capture on takes the current count as its baseline. With the count
    // at 7, captureClipboard() below sees 7 again and records nothing; the next copy makes it
    // differ and is recorded.
    if (capturing && !m_capturingClipboard && m_environment.pasteboard) {
        m_pasteboardCount = m_environment.pasteboard->changeCount();
    }
    m_capturingClipboard = capturing;
    if (capturing) {
        captureClipboard();
    }
    applyProfileRules(current);
    advanceProductivity(current);
    // Hands over a list that apply() put aside, once the hold is over. The limits match: apply()
    // defers while the time is before the end of the hold, and this releases from that very
    // instant on. Without it the waiting list would stay unused until another call to apply() or
    // releaseRunningApps().
    if (m_deferredApps && (!m_runningAppsHeldUntil.isValid() || current >= m_runningAppsHeldUntil)) {
        releaseRunningApps();
    }
    if (runs(Duty::minuteWork)) {
        refreshNativeProductivity();
        m_wallpaper->tick(*this);
        loadCalendar();
        loadReminders();
    }
    if (runs(Duty::remoteRefresh)) {
        refreshAll();
    }
}

void AppStore::captureClipboard()
{
    Pasteboard *pasteboard = m_environment.pasteboard;
    if (!pasteboard) {
        return;
    }
    const qint64 count = pasteboard->changeCount();
    if (count == m_pasteboardCount) {
        return;
    }
    // Taken before reading, so content that is not captured is not read again next second.
    m_pasteboardCount = count;
    const std::optional<ClipboardCapture> capture = ClipboardCapture::read(pasteboard->contents());
    if (!capture) {
        return;
    }
    try {
        // The count has already moved on, so a failed record is reported once and the same content
        // is not tried again.
        m_clipboard->record(*capture);
    } catch (const std::exception &failure) {
        setError(QString::fromUtf8(failure.what()));
    }
}

void AppStore::refreshNativeProductivity()
{
    const QStringList connections = m_config.nativeConnections.value_or(QStringList {});
    const auto running = [this](const char *identifier) {
        return std::any_of(m_runningApps.begin(), m_runningApps.end(), [identifier](const RunningApp &app) {
            return app.bundleIdentifier == QLatin1String(identifier);
        });
    };
    // Connecting needs all three: the connection is listed in the configuration, a widget family
    // that uses it is active, and the app is already running. An absent list of connections counts
    // as empty.
    if (connections.contains(QStringLiteral("notes"))
        && m_activeFamilies.contains(QStringLiteral("nativeNotes")) && running("com.apple.Notes")) {
        m_productivity->connectNotes();
    }
    if (connections.contains(QStringLiteral("mail")) && m_activeFamilies.contains(QStringLiteral("mail"))
        && running("com.apple.mail")) {
        m_productivity->connectMail();
    }
}

// The first enabled schedule rule that matches and names an existing profile decides, and later
// rules are not looked at. If rules A and B both match, A wins; if A's profile has been deleted, B
// gets its turn.
void AppStore::applyProfileRules(const QDateTime &at)
{
    const QList<ProfileRule> rules = m_config.desktopOptions().profileRules;
    if (rules.isEmpty()) {
        return;
    }
    const ProfileRules::Components components = ProfileRules::components(at);
    for (const ProfileRule &rule : rules) {
        if (rule.trigger != ProfileRule::Trigger::schedule || !rule.enabled
            || !ProfileRules::matches(rule, components)) {
            continue;
        }
        const bool profileExists
            = std::any_of(m_config.profiles.begin(), m_config.profiles.end(),
                          [&rule](const DockProfile &p) { return p.id == rule.profileID; });
        if (!profileExists) {
            continue;
        }
        // A rule can match on many beats in a row; selecting only on a difference keeps the
        // profile from being selected again each time.
        if (m_config.activeProfileID != rule.profileID) {
            selectProfile(rule.profileID);
        }
        return;
    }
}
