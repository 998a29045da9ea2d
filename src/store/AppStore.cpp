/*
 * Holds the dock's configuration and turns user actions, service answers and the passing of time
 * into edits of it. An edit is computed as a whole new configuration, often inside assign(), which
 * reports a refusal, and setConfig() then swaps it in, refreshes the index of active widgets,
 * schedules a save and emits the signals for what changed. The heartbeat drives the periodic work:
 * readings, clipboard, scheduled profiles, timers, and the minute's calendar and wallpaper work.
 * The constructor loads the file and sets m_ready; start() and save() do nothing without it.
 * start() is called after construction, and shutdown() ends the work before writing the last
 * state.
 */
#include "store/AppStore.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/common/AtomicFile.h"
#include "model/common/DomainError.h"
#include "model/common/FileFailure.h"
#include "model/configuration/ConfigurationChange.h"
#include "model/configuration/ProfileOperations.h"
#include "model/configuration/WidgetOperations.h"
#include "model/configuration/WidgetOption.h"
#include "model/diagnostics/ProbeCounters.h"
#include "model/routines/RoutineStep.h"
#include "model/spaces/ProfileRules.h"
#include "model/time/ClockStep.h"
#include "model/time/HeartbeatPlan.h"
#include "model/time/TimeMath.h"
#include "platform/CalendarBackend.h"
#include "platform/Clock.h"
#include "platform/RunningAppsSource.h"
#include "platform/SleepMonitor.h"
#include "platform/files/DesktopEntry.h"
#include "platform/files/LoginItem.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/clipboard/ClipboardWatcher.h"
#include "services/connection/Keychain.h"
#include "services/diagnostics/Signposts.h"
#include "services/icons/AssetStore.h"
#include "services/icons/CustomAppIconCache.h"
#include "services/icons/DockBackgroundCache.h"
#include "services/media/MediaService.h"
#include "services/routines/NativeProductivity.h"
#include "services/spaces/SpaceApplication.h"
#include "services/spaces/SpaceApps.h"
#include "services/spaces/SpaceExport.h"
#include "services/system/SystemMetrics.h"
#include "services/system/WallpaperService.h"
#include "services/windows/WindowReservationJournal.h"
#include "services/windows/WindowService.h"
#include "store/AppearanceAssets.h"
#include "store/CalendarFeed.h"
#include "store/Captures.h"
#include "store/ClockStepWatch.h"
#include "store/ConfigurationFile.h"
#include "store/FileShelf.h"
#include "store/FolderCopies.h"
#include "store/Heartbeat.h"
#include "store/MachineReadings.h"
#include "store/Notifications.h"
#include "store/RemoteRefresh.h"
#include "store/RunningAppsFeed.h"
#include "store/StoreLog.h"
#include "store/Workflows.h"

#include <QTimer>

namespace {

// Widgets whose remote state belongs to their settings: a change voids a running refresh and
// a rate-limit wait. Kinds outside the catalog fall back to "integration".
bool hasSettingsBoundRemoteState(const QString &kind)
{
    // The family decides, not the kind itself, so a new kind placed in one of these two catalog
    // families gets the reset in update() without a change here.
    const QString family = Catalog::find(kind).family;
    return family == WidgetFamily::weather || family == WidgetFamily::integration;
}

// The sentence of a keyring operation's failure, empty when it succeeded: nothing thrown
// crosses the event loop.
template<typename Value>
QCoro::Task<QString> storeKeyringOutcome(QCoro::Task<Value> operation)
{
    // The awaited value is dropped and only the failure's text is passed on, so callers tell
    // success from failure by whether the sentence is empty.
    try {
        co_await operation;
    } catch (const std::exception &failure) {
        co_return QString::fromUtf8(failure.what());
    }
    co_return QString();
}

} // namespace

// Builds the services, connects them, then loads the configuration. No platform reading or
// periodic work begins here; that waits for start().
AppStore::AppStore(AppStoreEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_clock(m_environment.clock ? *m_environment.clock : Clock::system())
    , m_layoutSignature(DockConfiguration {})
{
    Q_ASSERT(m_environment.credentials);
    m_services = std::make_unique<StoreServices>(m_environment, m_clock, m_config);
    // The environment may bring its own readings, which then answer the heartbeat's polls in place
    // of the services.
    m_readings = m_environment.readings ? m_environment.readings : m_services.get();
    m_heartbeat = std::make_unique<Heartbeat>(m_clock);
    connect(m_heartbeat.get(), &Heartbeat::beat, this, &AppStore::heartbeat);
    // Connected before the file is read, so the handlers are in place for whatever the services
    // report from then on.
    connectServices();

    // A diagnostic store reads no settings file and clears no leftovers: it runs on the
    // configuration it was constructed with, once validated.
    if (m_environment.diagnostic) {
        m_config.validate();
        m_ready = true;
    } else {
        m_services->file().removeLeftovers();
        StoreServices::removeLeftovers(m_environment.paths.dataFolder);
        ConfigurationFile::Loaded loaded = m_services->file().load();
        m_config = std::move(loaded.configuration);
        m_ready = loaded.ready;
        // Kept for removeOrphanedCredentials(), which must tell the user's own configuration from
        // defaults.
        m_loadedFromFile = loaded.fromFile;
        if (loaded.error) {
            setError(loaded.error);
        }
    }
    // Without a usable configuration the index and the layout signature stay as initialised, and
    // start() and save() return early on the same flag.
    if (!m_ready) {
        return;
    }
    refreshActiveWidgetIndex();
    // The loaded layout becomes the baseline, so the first scheduled save announces a layout
    // change only if the layout differs from the file's, not from the defaults the signature began
    // with.
    m_layoutSignature = LayoutSignature(m_config);
}

AppStore::~AppStore() = default;

// Wires each service's signals to the store. Failures from many services end in setError(), so
// they share one message and a later one replaces an earlier one.
void AppStore::connectServices()
{
    const auto failed = [this](const QString &message) { setError(message); };
    connect(&m_services->file(), &ConfigurationFile::saveDue, this, &AppStore::save);
    connect(&m_services->file(), &ConfigurationFile::saveFailed, this, failed);
    connect(&m_services->refresh(), &RemoteRefresh::remoteChanged, this, &AppStore::remoteChanged);
    connect(&m_services->runningApps(), &RunningAppsFeed::changed, this, [this] {
        Q_EMIT runningAppsChanged();
        // With live apps on, the running apps are part of what the dock lays out, so a change in
        // them counts as a layout change though the configuration is the same.
        if (m_config.liveApps) {
            Q_EMIT layoutChanged();
        }
    });
    const CalendarFeed *calendar = &m_services->calendar();
    connect(calendar, &CalendarFeed::eventsChanged, this, &AppStore::eventsChanged);
    connect(calendar, &CalendarFeed::remindersChanged, this, &AppStore::remindersChanged);
    connect(calendar, &CalendarFeed::failed, this, failed);
    // The answer to an access request triggers a load of that kind alone; the other kind has its
    // own permission.
    connect(calendar, &CalendarFeed::accessAnswered, this, [this](CalendarBackend::Kind kind) {
        if (kind == CalendarBackend::Kind::events) {
            loadCalendar();
        } else {
            loadReminders();
        }
    });
    connect(&m_services->wallpaper(), &WallpaperService::applied, this,
            [this](const QUuid &widget, const QString &path, const QString &changedAt) {
                set(widget, WidgetOption::currentWallpaper, path);
                set(widget, WidgetOption::lastWallpaperChange, changedAt);
            });
    const Captures *captures = &m_services->captures();
    connect(captures, &Captures::recordingChanged, this, &AppStore::recordingChanged);
    connect(captures, &Captures::photoChanged, this, &AppStore::photoChanged);
    connect(captures, &Captures::failed, this, failed);
    connect(&m_services->folderCopies(), &FolderCopies::finished, this,
            [this](const QString &, const QStringList &failures) {
                for (const QString &failure : failures) {
                    setError(failure);
                }
            });
    const FileDrops *drops = &m_services->drops();
    connect(drops, &FileDrops::chosenForShelf, this, &AppStore::appendFiles);
    connect(drops, &FileDrops::optionChosen, this, &AppStore::set);
    connect(drops, &FileDrops::failed, this, failed);
    const ConfigurationExchange *exchange = &m_services->exchange();
    connect(exchange, &ConfigurationExchange::imported, this, [this](const DockConfiguration &imported) {
        // Answers still on their way belong to the old widgets and are dropped.
        m_services->refresh().clear();
        setConfig(imported);
        refreshAll();
    });
    connect(exchange, &ConfigurationExchange::failed, this, failed);
    connect(&m_services->diagnostics(), &DiagnosticsExport::failed, this, failed);
    connect(&m_services->clockSteps(), &ClockStepWatch::stepped, this,
            [this](std::chrono::milliseconds step) {
                // What remained on each timer remains; a frozen date is no wall clock.
                if (std::optional<DockConfiguration> shifted = ClockStep::shifted(m_config, step);
                    shifted && !m_frozenDate) {
                    setConfig(std::move(*shifted));
                }
            });
    connect(&m_services->notifications(), &Notifications::permissionAnswered, this,
            [this](bool granted, const std::optional<QString> &failure) {
                // The desktop's answer overrides the stored setting, so after a denial notify()
                // posts nothing.
                DockConfiguration configuration = m_config;
                configuration.notificationsEnabled = granted;
                setConfig(std::move(configuration));
                if (failure) {
                    setError(failure);
                }
            });
}

// -- Published state ------------------------------------------------------------------------

void AppStore::setConfig(DockConfiguration configuration)
{
    // The difference must be taken before the next line replaces m_config, since it decides which
    // of the narrower signals below are emitted.
    const ConfigurationChange change = ConfigurationChange::between(m_config, configuration);
    m_config = std::move(configuration);
    ProbeCounters::bump(Probe::configMutation);
    // Refreshed before any signal goes out, so a slot that asks about active families or kinds
    // sees those of the new configuration.
    refreshActiveWidgetIndex();
    // A store that is not ready still changes in memory and still emits its signals, but schedules
    // no save.
    if (m_ready) {
        scheduleSave();
    }
    // Emitted on each call, even when the two configurations are equal; the signals after it are
    // emitted only for the parts that differ. A slot connected to it may read the store, which is
    // already consistent.
    Q_EMIT configChanged();
    if (!change.widgets.isEmpty()) {
        Q_EMIT widgetsChanged(change.widgets);
    }
    if (change.settings) {
        Q_EMIT settingsChanged();
    }
    if (change.todos) {
        Q_EMIT todosChanged();
    }
    if (change.layout) {
        Q_EMIT rowsChanged();
    }
}

// Passing nullopt clears the message. The signal is emitted even when the text is the same as
// before, so a repeated failure is announced again.
void AppStore::setError(std::optional<QString> message)
{
    m_error = std::move(message);
    Q_EMIT errorChanged();
}

// Collects the families, kinds and connection modes of the active profile's widgets, and tells the
// services which of them are needed. It must run after each replacement of m_config, or the
// heartbeat's gates would describe the old widgets.
void AppStore::refreshActiveWidgetIndex()
{
    QSet<QString> families;
    QSet<QString> kinds;
    QSet<QString> modes;
    // Without profiles there is no element to read at the active index; the sets then stay empty,
    // which also marks metrics and media as not needed.
    if (!m_config.profiles.isEmpty()) {
        for (const DockWidget &widget : m_config.profiles.at(m_config.activeIndex()).widgets) {
            families.insert(Catalog::find(widget.kind).family);
            kinds.insert(widget.kind);
            // A widget without a connection mode adds an empty string, so a non-empty set does not
            // mean that some widget has a mode.
            modes.insert(widget.options.value(WidgetOption::connectionMode));
        }
    }
    m_activeFamilies = std::move(families);
    m_activeKinds = std::move(kinds);
    m_activeConnectionModes = std::move(modes);
    // Only widgets of the active profile count here: a metric widget in another profile does not
    // keep the system sampling on.
    m_services->system().setNeeded(m_activeFamilies.contains(WidgetFamily::metric));
    m_services->media().setNeeded(m_activeFamilies.contains(WidgetFamily::music));
    m_services->calendar().setShownFamilies(m_activeFamilies);
}

// Runs an edit that returns a new configuration, or nothing when there is nothing to change, and
// publishes the result. Returns true only when a configuration was published. A DomainError
// becomes the store's error and leaves m_config as it was; other exceptions pass through to the
// caller.
template<typename Operation>
bool AppStore::assign(Operation &&operation)
{
    std::optional<DockConfiguration> changed;
    try {
        changed = operation();
    } catch (const DomainError &refusal) {
        // Refused now rather than kept in a configuration that no later save could write.
        setError(refusal.message());
        return false;
    }
    if (!changed) {
        return false;
    }
    // Published outside the try block, so an exception from a slot that runs during setConfig() is
    // not mistaken for a refusal of the edit.
    setConfig(std::move(*changed));
    return true;
}

// -- Saving ---------------------------------------------------------------------------------

void AppStore::scheduleSave()
{
    // A diagnostic store returns before the comparison, so it neither schedules a write nor emits
    // layoutChanged from here.
    if (m_environment.diagnostic) {
        return;
    }
    LayoutSignature signature(m_config);
    // Compared with the signature of the last scheduled layout, not with the previous
    // configuration. Two edits in a row that leave the layout alone therefore give one comparison
    // each and no signal.
    const bool layoutChanged = !(signature == m_layoutSignature);
    if (layoutChanged) {
        // Stored before the signal, so a slot that edits the configuration again is compared with
        // this layout and does not announce it twice.
        m_layoutSignature = std::move(signature);
        Q_EMIT this->layoutChanged();
    }
    // The file is told whether the layout changed, as it decides when the save falls due and then
    // calls save() through saveDue.
    m_services->file().schedule(layoutChanged);
}

// Writes the configuration as it is now, not as it was when the save was scheduled, so several
// edits can share one write. A store that did not become ready writes nothing, which keeps its
// contents from replacing the user's file.
void AppStore::save()
{
    if (!m_ready) {
        return;
    }
    m_services->file().save(m_config);
}

// -- Remote refresh -------------------------------------------------------------------------

void AppStore::refreshAll()
{
    // The active index has no element to point at when there are no profiles.
    if (m_config.profiles.isEmpty()) {
        return;
    }
    m_services->refresh().refreshAll(m_config.profiles.at(m_config.activeIndex()).widgets,
                                     m_config.weatherUsesFahrenheit());
}

// -- Widgets --------------------------------------------------------------------------------

void AppStore::update(const DockWidget &widget)
{
    // Read before the edit, because assign() replaces m_config and the old settings could no
    // longer be compared.
    const std::optional<DockWidget> old = WidgetOperations::find(m_config, widget.id);
    const DockConfiguration before = m_config;
    if (!assign([&] { return WidgetOperations::update(before, widget); })) {
        return;
    }
    // Reached only when the edit was accepted. A widget that was not found before, or whose
    // settings are equal, keeps its running refresh and any rate-limit wait.
    if (old && *old != widget && hasSettingsBoundRemoteState(widget.kind)) {
        // The tile keeps its last value until the next refresh.
        m_services->refresh().reset(widget.id);
    }
}

// Sets one option of a widget, or removes it when the value is nullopt. The widget is looked up in
// widgets(), and an id not found there is ignored, which matters for service answers that arrive
// after the widget has gone.
void AppStore::set(const QUuid &widget, const QString &key, const std::optional<QString> &value)
{
    const QList<DockWidget> active = widgets();
    const auto found = std::find_if(active.cbegin(), active.cend(),
                                    [&](const DockWidget &candidate) { return candidate.id == widget; });
    if (found == active.cend()) {
        return;
    }
    // Edited as a copy and passed to update(), so one option gets the same checks and the same
    // reset of remote state as a whole widget.
    DockWidget changed = *found;
    if (value) {
        changed.options.insert(key, *value);
    } else {
        changed.options.remove(key);
    }
    update(changed);
}

// Adds to the profile that belongs to the active display, which with a pinned display need not be
// the active profile.
void AppStore::add(const QString &kind)
{
    const int index = profileIndex(m_activeDisplay);
    assign([&] { return WidgetOperations::add(m_config, index, kind); });
}

// Unlike add(), this targets the active profile whatever the display, and tells the caller whether
// the widget was taken.
bool AppStore::addWidget(const DockWidget &widget)
{
    return assign([&] { return WidgetOperations::addCopy(m_config, m_config.activeIndex(), widget); });
}

// Removes the widget from the profile that holds it, then deletes its stored credentials once no
// profile holds it any more.
void AppStore::remove(const QUuid &widget)
{
    m_services->refresh().forget(widget);
    const int index = ProfileOperations::holderIndex(m_config, m_activeDisplay, widget);
    assign([&] { return WidgetOperations::remove(m_config, index, widget); });
    // Checked on the configuration after the edit. It covers both a refused removal and a widget
    // still held elsewhere: in either case the credentials are still in use and must stay.
    if (WidgetOperations::isHeld(m_config, widget)) {
        return;
    }
    // The widget stays removed whatever the keyring does; items it could not delete go with
    // the sweep at the next start.
    QCoro::connect(storeKeyringOutcome(keychain().deleteAll(widget)), this, [this](const QString &failure) {
        if (!failure.isEmpty()) {
            setError(QStringLiteral("A stored credential could not be removed: ") + failure);
        }
    });
}

// Moves within the profile that holds the widget, found by the widget's id and the active display,
// as the active profile may be a different one.
void AppStore::move(const QUuid &widget, int offset)
{
    const int index = ProfileOperations::holderIndex(m_config, m_activeDisplay, widget);
    assign([&] { return WidgetOperations::move(m_config, index, widget, offset); });
}

void AppStore::moveDisplayed(int from, int to)
{
    // The positions count the widgets shown on the display, which may differ from the profile's
    // own list. If the profile holds A, B, C and the display shows A, C, position 1 means C;
    // passing the shown ids lets the operation tell them apart.
    QList<QUuid> shown;
    for (const DockWidget &widget : displayedWidgets(m_activeDisplay)) {
        shown.append(widget.id);
    }
    const int index = profileIndex(m_activeDisplay);
    assign([&] { return WidgetOperations::moveShown(m_config, index, shown, from, to); });
}

// -- Profiles -------------------------------------------------------------------------------

void AppStore::selectProfile(const QUuid &profile)
{
    // The refresh follows the switch because refreshAll() reads the widgets of the profile that is
    // active at that moment.
    setConfig(ProfileOperations::select(m_config, profile));
    refreshAll();
}

// On a pinned display the choice changes that display's pin and leaves the active profile alone;
// with no display, or one without a pin, it switches the active profile.
void AppStore::selectProfile(const QUuid &profile, const std::optional<QString> &display)
{
    if (!display || !isPinned(*display)) {
        selectProfile(profile);
        return;
    }
    setConfig(ProfileOperations::pinDisplay(m_config, *display, profile));
    refreshAll();
}

void AppStore::newProfile(const QString &name, bool duplicate)
{
    assign([&] { return ProfileOperations::create(m_config, name, duplicate); });
}

void AppStore::deleteProfile(const QUuid &profile)
{
    assign([&] { return ProfileOperations::remove(m_config, profile); });
}

// -- Displays and running apps --------------------------------------------------------------

void AppStore::pinDisplay(const QString &display, const std::optional<QUuid> &profile)
{
    setConfig(ProfileOperations::pinDisplay(m_config, display, profile));
    refreshAll();
}

// -- Start-up -------------------------------------------------------------------------------

void AppStore::start()
{
    if (!m_ready) {
        return;
    }
    // Platform reads can be switched off by the environment; a diagnostic store that has them on
    // still gets this first reading before it stops below.
    if (m_environment.platformReads) {
        refreshApps();
        m_services->system().sample();
    }
    if (m_environment.diagnostic) {
        return;
    }

    // Moved before the clipboard watcher exists, so the old entries are in the store before new
    // copies can join them.
    migrateClipboardHistory();

    // The journal has to be in place before the restore on the next statement, which works from
    // what is recorded there.
    m_services->windows().setJournal(
        std::make_unique<WindowReservationJournal>(m_environment.paths.windowRecoveryFile()));
    m_services->windows().restoreReservations();

    // Connected before the remembered player is reconnected below, so a change of source during
    // that step is stored as well. No source clears the remembered one.
    connect(&m_services->media(), &MediaService::rememberedSourceChanged, this,
            [this](std::optional<MediaSource> source) {
                DockConfiguration configuration = m_config;
                configuration.rememberedMediaSource
                    = source ? std::optional(toString(*source)) : std::nullopt;
                setConfig(std::move(configuration));
            });
    connect(&m_services->productivity(), &NativeProductivity::connected, this, [this](const QString &key) {
        QStringList connections = m_config.nativeConnections.value_or(QStringList {});
        // A service that connects again is already listed; leaving here avoids a duplicate entry
        // and a needless save.
        if (connections.contains(key)) {
            return;
        }
        connections.append(key);
        DockConfiguration configuration = m_config;
        configuration.nativeConnections = connections;
        setConfig(std::move(configuration));
    });
    reconnectRememberedMedia();
    m_services->productivity().connectWanted(m_config.nativeConnections.value_or(QStringList {}),
                                             m_activeFamilies);

    // Must come before the two connections below, which need the watcher it creates.
    m_services->watchClipboard(m_environment, m_config.clipboardEnabled);
    connect(m_services->clipboardWatcher(), &ClipboardWatcher::failed, this, [this](const QString &sentence) {
        // Remembered apart from m_error, so that a later success can tell whether the message on
        // show is still this one.
        m_clipboardFailure = sentence;
        setError(sentence);
    });
    // The next copy that is kept shows the history works again: what the failure said goes, unless
    // something else was said since.
    connect(m_services->clipboardWatcher(), &ClipboardWatcher::kept, this, [this] {
        // If the clipboard failed with one sentence and another failure has since replaced it, the
        // texts differ and the newer message stays. Either way the remembered sentence is dropped.
        if (m_clipboardFailure && m_error == m_clipboardFailure) {
            setError(std::nullopt);
        }
        m_clipboardFailure.reset();
    });
    m_heartbeat->start();
    m_services->clockSteps().start();
    observeDesktop();

    loadCalendar();
    loadReminders();
    refreshAll();
    // Runs at the end of the start, on the configuration as the steps above left it.
    removeOrphanedCredentials();
}

void AppStore::reconnectRememberedMedia()
{
    // Reconnect the player the user last connected, while a now-playing widget is shown.
    if (!m_config.rememberedMediaSource || !m_activeFamilies.contains(WidgetFamily::music)) {
        return;
    }
    // A stored name that no longer matches a source gives nothing, and no player is connected.
    if (const auto source = mediaSourceFromString(*m_config.rememberedMediaSource)) {
        // A source remembered from a desktop where it had a player is followed as its stand-in.
        m_services->media().connectTo(MediaSources::here(*source));
    }
}

// Connects the desktop's observers that the environment provides; each may be absent. The deferred
// jobs have this store as their context, so Qt drops them if the store is destroyed first.
void AppStore::observeDesktop()
{
    // Each observer's work runs after the notification, as its own main-thread job.
    if (CalendarBackend *calendar = m_environment.calendar) {
        connect(calendar, &CalendarBackend::changed, this, [this] {
            QTimer::singleShot(0, this, [this] {
                loadCalendar();
                loadReminders();
            });
        });
    }
    if (SleepMonitor *sleep = m_environment.sleep) {
        // Runs inside the signal: the monitor lets the machine sleep once this returns.
        connect(sleep, &SleepMonitor::willSleep, this, [this] {
            // The pending save is cancelled because the next line writes the same state at once.
            // These calls must stay direct: deferred like the others, they could run only after
            // the machine has slept.
            cancelPendingSave();
            save();
            // On the disk before the machine sleeps, unless the disk hangs.
            m_services->file().finish();
        });
        connect(sleep, &SleepMonitor::didWake, this, [this] {
            QTimer::singleShot(0, this, [this] {
                // After a sleep the window reservations are put back first; the heartbeat then
                // runs at once, checking for a clock step and advancing the timers, without
                // waiting for its next beat.
                m_services->windows().restoreReservations();
                heartbeat();
                refreshAll();
            });
        });
    }
    if (RunningAppsSource *apps = m_environment.runningApps) {
        connect(apps, &RunningAppsSource::changed, this,
                [this] { QTimer::singleShot(0, this, &AppStore::refreshApps); });
    }
}

void AppStore::removeOrphanedCredentials()
{
    // Only the application's own store removes credentials, and only when the configuration
    // it read is the user's: a start on defaults must not delete the credentials of widgets
    // that an unreadable file still names.
    if (!m_environment.primary || !m_loadedFromFile) {
        return;
    }
    // Nor does the sweep start the keyring: a desktop session runs it from login, and where
    // nothing has started it the items wait for a start where it runs (a removed widget's
    // items are deleted with it anyway).
    QSet<QUuid> widgets;
    // Widgets of every profile count, not just the active one, since a credential counts as
    // orphaned when no profile names its widget.
    for (const DockProfile &profile : std::as_const(m_config.profiles)) {
        for (const DockWidget &widget : profile.widgets) {
            widgets.insert(widget.id);
        }
    }
    QCoro::connect(storeKeyringOutcome(m_services->keychain().removeOrphans(widgets)), this,
                   [](const QString &failure) {
                       // Tried again at the next start.
                       if (!failure.isEmpty()) {
                           // Only logged: the user did not ask for this sweep and can do nothing
                           // about it.
                           qCWarning(lcStore) << "Orphaned credentials could not be removed:" << failure;
                       }
                   });
}

// Moves the history once kept in the configuration into the clipboard store. An empty list means
// there is nothing to move, so later starts return at once.
void AppStore::migrateClipboardHistory()
{
    if (m_config.clipboard.isEmpty()) {
        return;
    }
    try {
        // The store must have the entries before the configuration drops them. If this throws, the
        // list stays in the configuration and the next start tries again.
        m_services->clipboard().migrate(m_config.clipboard);
    } catch (const std::exception &failure) {
        setError(QString::fromUtf8(failure.what()));
        return;
    }
    DockConfiguration configuration = m_config;
    configuration.clipboard.clear();
    setConfig(std::move(configuration));
}

// Switches to the profile scheduled for the given time, if there is one. The comparison with the
// active profile matters because this runs on each beat while rules exist: without it, each beat
// would publish, save and refresh everything.
void AppStore::applyProfileRules(const QDateTime &at)
{
    if (const std::optional<QUuid> profile = ProfileRules::scheduledProfile(m_config, at);
        profile && m_config.activeProfileID != *profile) {
        selectProfile(*profile);
    }
}

// The values are matched to the fields by position. The first three are sets of the same type, so
// swapping them would still compile and give the heartbeat wrong duties.
HeartbeatPlan::Gates AppStore::gates() const
{
    return HeartbeatPlan::Gates { m_activeFamilies,          m_activeKinds,
                                  m_activeConnectionModes,   m_services->system().isNeeded(),
                                  m_config.clipboardEnabled, m_services->media().video().isEnabled() };
}

// Runs one beat in a fixed order: clock step, readings, clipboard, scheduled profile, timers and
// routines, then the minute's work and the remote refresh. Later steps see the edits made by
// earlier ones.
void AppStore::heartbeat()
{
    using HeartbeatPlan::Duty;
    ProbeCounters::bump(Probe::heartbeat);
    const SignpostInterval interval("heartbeat");
    // A step of the wall clock moves the timers before they are advanced on it.
    m_services->clockSteps().check();
    // Taken once, so profile rules, timers and wallpapers in this beat all work with the same
    // moment.
    const QDateTime current = now();
    ++m_tick;
    // The minute's work runs on the first beat of each clock minute, with the tiles' next minute.
    const qint64 minute = m_clock.now().toSecsSinceEpoch() / 60;
    // Beats at epoch seconds 119 and 120 fall in minutes 1 and 2, so the second begins a minute;
    // one at 121 does not. The first beat has no earlier minute and begins none. As the test is
    // for a difference, a clock set back across a minute counts too.
    const bool minuteBegins = m_minute && *m_minute != minute;
    m_minute = minute;

    // Taken once per beat: the duties and the clipboard check below agree even if a profile switch
    // changes the active widgets in between.
    const HeartbeatPlan::Gates shown = gates();
    const QList<Duty> duties = HeartbeatPlan::duties(m_tick, shown, minuteBegins);
    const auto runs = [&duties](Duty duty) { return duties.contains(duty); };

    // The readings and the Claude activity refreshes, in the plan's order.
    for (const Duty duty : duties) {
        // This duty is no reading: it refreshes the widgets in that connection mode one by one,
        // while the other duties go to the readings. Duties handled further down are passed to
        // poll() as well.
        if (duty != Duty::claudeActivity) {
            m_readings->poll(duty);
            continue;
        }
        for (const DockWidget &widget : widgets()) {
            if (widget.options.value(WidgetOption::connectionMode) == ConnectionMode::claudeActivity) {
                refresh(widget);
            }
        }
    }
    if (ClipboardWatcher *watcher = m_services->clipboardWatcher()) {
        // Called on each beat, also with the clipboard off, so the watcher learns of both the
        // setting and whether a clipboard is on show.
        watcher->tick(m_config.clipboardEnabled, HeartbeatPlan::showsClipboard(shown));
    }
    // Most docks have no scheduled profiles; looking for none would copy the desktop options.
    if (m_config.desktop && !m_config.desktop->profileRules.isEmpty()) {
        // Before the timers step, so that step is computed on the configuration after a profile
        // switch and its result does not undo the switch.
        applyProfileRules(current);
    }

    // Timers and routines advance as one edit of the configuration.
    const RoutineStep step = RoutineStep::advance(m_config, current, m_finishedTimers);
    // Carried from beat to beat, so a countdown that has ended is announced once and not again on
    // the next beat.
    m_finishedTimers = step.finishedTimers;
    for (const RoutineStep::Notice &notice : step.notices) {
        notify(notice.title, notice.body);
    }
    // On most beats an idle dock has nothing to advance; skipping setConfig() then avoids signals
    // and a scheduled save on each beat.
    if (!step.changed.isEmpty()) {
        setConfig(step.applied(m_config));
    }

    m_services->runningApps().releaseIfDue();
    if (runs(Duty::minuteWork)) {
        // Repeated each minute because the wanted connections depend on the active families, which
        // may have changed since the start.
        m_services->productivity().connectWanted(m_config.nativeConnections.value_or(QStringList {}),
                                                 m_activeFamilies);
        m_services->wallpaper().tick(widgets(), current);
        loadCalendar();
        loadReminders();
    }
    if (runs(Duty::remoteRefresh)) {
        refreshAll();
    }
}

// -- Calendar and reminders -----------------------------------------------------------------

QList<CalendarEvent> AppStore::visibleEvents(const DockWidget &widget) const
{
    return m_services->calendar().visibleEvents(widget.kind, now(), QTimeZone::systemTimeZone());
}

QList<CalendarReminder> AppStore::visibleReminders(const DockWidget &widget) const
{
    return m_services->calendar().visibleReminders(widget.kind, now(), QTimeZone::systemTimeZone());
}

bool AppStore::hasCalendarAccess(CalendarBackend::Kind kind) const
{
    // Without a backend there is no access, and any answer short of full access counts as none.
    return m_services->calendar().backend()
        && m_services->calendar().backend()->access(kind) == CalendarBackend::Access::fullAccess;
}

// -- Timers, to-dos and water ---------------------------------------------------------------

void AppStore::addTodo(const QString &text)
{
    assign([&] { return WidgetOperations::addTodo(m_config, text); });
}

void AppStore::toggleTodo(const QUuid &todo)
{
    assign([&] { return WidgetOperations::toggleTodo(m_config, todo); });
}

void AppStore::toggleTimer(const DockWidget &widget)
{
    // The check below compares the widget before and after the toggle: a deadline that was missing
    // or empty and is now present means the countdown has just started.
    const DockWidget changed = TimeMath::toggled(widget, now());
    if (changed.options.contains(WidgetOption::deadline)
        && widget.options.value(WidgetOption::deadline).isEmpty()) {
        // A countdown started again may be announced again when it ends.
        m_finishedTimers.remove(widget.id);
    }
    update(changed);
}

// Forgetting the finished mark lets the next countdown of this widget be announced when it ends.
void AppStore::resetTimer(const DockWidget &widget)
{
    update(TimeMath::reset(widget));
    m_finishedTimers.remove(widget.id);
}

// -- Shutdown -------------------------------------------------------------------------------

void AppStore::shutdown()
{
    // The order matters: the machine's own state is restored while the services still work, the
    // beat stops so it makes no further edits, the services end their work, and only then is the
    // configuration saved, with whatever those steps changed.
    m_services->restoreMachine();
    m_heartbeat->stop();
    m_services->endWork();
    // The save below writes the current state, so a save still waiting would only repeat it.
    cancelPendingSave();
    save();
    m_services->clipboard().saveUnsaved();
    // Bounded: a disk that hangs keeps the last settings it took.
    m_services->file().finish();
}

// -- Configuration import and export --------------------------------------------------------

// -- Login item -----------------------------------------------------------------------------

void AppStore::login(bool enabled)
{
    LoginItem *const item = m_environment.loginItem;
    if (!item) {
        setError(QStringLiteral("Launching at login is not available on this desktop."));
        return;
    }
    try {
        // The login item is changed first and the setting only after that succeeded, so a failed
        // attempt leaves the stored setting as it was.
        if (enabled) {
            item->add();
        } else {
            item->remove();
        }
    } catch (const IoError &failure) {
        setError((enabled ? QStringLiteral("Halvorn could not be set to launch at login: ")
                          : QStringLiteral("Halvorn could not be kept from launching at login: "))
                 + FileFailure::reason(failure) + u'.');
        return;
    }
    DockConfiguration configuration = m_config;
    configuration.launchAtLogin = enabled;
    setConfig(std::move(configuration));
}

// -- Files, drops and the shelf -------------------------------------------------------------

void AppStore::routeDroppedFiles(const QList<QUrl> &urls, double x, const std::optional<QString> &display)
{
    // The drop position and the widgets shown on that display decide which tile takes the files;
    // those returned are the ones left for the shelf.
    if (const QList<QUrl> shelf
        = m_services->drops().drop(urls, x, displayedWidgets(display), m_config.spacing);
        !shelf.isEmpty()) {
        appendFiles(shelf);
    }
}

void AppStore::appendFiles(const QList<QUrl> &urls)
{
    // Each path added is a change of its own.
    for (const QString &path : FileShelf::localFiles(urls)) {
        try {
            // Built on m_config as the previous path left it. An empty result means the path
            // changes nothing, and the loop goes on to the next.
            if (std::optional<DockConfiguration> changed = FileShelf::append(m_config, path)) {
                setConfig(std::move(*changed));
            }
        } catch (const DomainError &refusal) {
            // The first refusal ends the loop: paths added before it stay on the shelf, and the
            // rest are not tried.
            setError(refusal.message());
            return;
        }
    }
}

QString AppStore::clipboardHeadline() const
{
    if (!m_config.clipboardEnabled) {
        return QStringLiteral("Enable Clipboard");
    }
    return m_services->clipboard().headline();
}

// -- App icons and dock background ----------------------------------------------------------

void AppStore::setCustomIcon(const QByteArray &bytes, const QString &filename, const QString &identity,
                             bool proven)
{
    // The picture is stored before the configuration is touched. An exception from this step is
    // not caught here, so it reaches the caller with the configuration unchanged.
    const DesktopOptions options = m_services->appearance().withCustomIcon(m_config.desktopOptions(), bytes,
                                                                           filename, identity, proven);
    DockConfiguration configuration = m_config;
    configuration.setDesktopOptions(options);
    setConfig(std::move(configuration));
    // Told after the new options are published, so whatever redraws its icons in response finds
    // them in the configuration.
    m_services->appearance().iconsChanged(options);
}

void AppStore::resetCustomIcon(const QString &identity)
{
    const std::optional<DesktopOptions> options
        = m_services->appearance().withoutCustomIcon(m_config.desktopOptions(), identity);
    DockConfiguration configuration = m_config;
    if (options) {
        configuration.setDesktopOptions(*options);
    }
    // Runs even when there was no custom icon to remove, so configChanged is emitted in that case
    // too; only the icon notice below is left out.
    setConfig(std::move(configuration));
    if (options) {
        m_services->appearance().iconsChanged(*options);
    }
}

void AppStore::setBackgroundImage(const QByteArray &bytes, const QString &filename)
{
    const DesktopOptions options
        = m_services->appearance().withBackground(m_config.desktopOptions(), bytes, filename);
    DockConfiguration configuration = m_config;
    configuration.setDesktopOptions(options);
    setConfig(std::move(configuration));
    m_services->appearance().backgroundChanged(options);
}

void AppStore::clearBackgroundImage()
{
    const std::optional<DesktopOptions> options
        = m_services->appearance().withoutBackground(m_config.desktopOptions());
    // No background was set: unlike resetCustomIcon(), this publishes nothing then.
    if (!options) {
        return;
    }
    DockConfiguration configuration = m_config;
    configuration.setDesktopOptions(*options);
    setConfig(std::move(configuration));
    m_services->appearance().backgroundChanged(*options);
}

// -- Spaces ---------------------------------------------------------------------------------

QUuid AppStore::applySpace(const SpacePreview &preview)
{
    // Comes first, so that a Space refused for lack of room leaves no pictures behind in the asset
    // store. Its result is not used, so a refusal has to arrive as an exception, which passes to
    // the caller.
    SpaceApplication::checkRoom(m_config);
    QMap<QString, QString> stored;
    const QString filename = preview.space.name + QStringLiteral(".png");
    // The read decoded each picture and drew it again as a PNG: its header is check enough, and
    // eight of them decoded again here would hold the main thread.
    for (auto it = preview.images.cbegin(); it != preview.images.cend(); ++it) {
        // Maps each picture's key in the Space to the id the asset store gave it; the new
        // configuration refers to the pictures by these ids.
        stored.insert(it.key(), m_services->assets().add(it.value(), filename, AssetStore::Check::header).id);
    }
    // Read once and shared by all the lookups, so the application folders are not worked out again
    // for each app.
    const QStringList folders = DesktopEntry::applicationFolders();
    SpaceApplication::Applied applied
        = SpaceApplication::apply(m_config, preview.space, stored, [&folders](const QString &identifier) {
              return SpaceApps::locate(identifier, folders);
          });
    setConfig(std::move(applied.configuration));
    CustomAppIconCache::shared().removeAll();
    DockBackgroundCache::shared().removeAll();
    refreshAll();
    // The id of the profile made for the Space, so the caller can refer to it.
    return applied.profile;
}

Space AppStore::makeSpace(const QString &name, const std::optional<QString> &author) const
{
    const QStringList folders = DesktopEntry::applicationFolders();
    AssetStore &assets = m_services->assets();
    return SpaceExport::make(
        name, author, m_config, widgets(),
        [&assets](const QString &id) -> std::optional<QByteArray> {
            // Caught for each picture on its own, so one failure does not stop the export of the
            // others.
            try {
                return assets.data(id);
            } catch (const std::exception &) {
                // A picture the store cannot give is left out of the Space.
                return std::nullopt;
            }
        },
        [&folders](const QString &path) { return SpaceApps::identifier(path, folders); });
}

// -- Workflows ------------------------------------------------------------------------------

void AppStore::runWorkflow(const QStringList &steps)
{
    // Passed as a function rather than a list, so the workflow can ask for the running apps again
    // after a step has started one. The platform's own list is preferred to the feed's.
    const auto running = [this] {
        return m_environment.runningApps ? m_environment.runningApps->list()
                                         : m_services->runningApps().apps();
    };
    if (const std::optional<QString> failure
        = Workflows::run(steps, m_environment.opener, m_environment.activator, running)) {
        setError(failure);
    }
}

// -- Voice memos, latest photo and screenshots ----------------------------------------------

// -- Notifications --------------------------------------------------------------------------

void AppStore::notify(const QString &title, const QString &body)
{
    // The setting is checked here for all callers, so the heartbeat's notices need no check of
    // their own and are dropped while notifications are off.
    if (m_config.notificationsEnabled) {
        m_services->notifications().post(title, body);
    }
}
