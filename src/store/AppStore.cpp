#include "store/AppStore.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/common/AtomicFile.h"
#include "model/common/DomainError.h"
#include "model/configuration/ConfigurationChange.h"
#include "model/configuration/ProfileOperations.h"
#include "model/configuration/WidgetOperations.h"
#include "model/configuration/WidgetOption.h"
#include "model/diagnostics/ProbeCounters.h"
#include "model/routines/RoutineStep.h"
#include "model/routines/WaterMath.h"
#include "model/spaces/ProfileRules.h"
#include "model/time/CalendarSelection.h"
#include "model/time/HeartbeatPlan.h"
#include "model/time/MeetingLink.h"
#include "model/time/TimeMath.h"
#include "platform/CalendarBackend.h"
#include "platform/Clock.h"
#include "platform/FilePicker.h"
#include "platform/Opener.h"
#include "platform/RunningAppsSource.h"
#include "platform/SleepMonitor.h"
#include "platform/files/LoginItem.h"
#include "services/audio/AudioDevices.h"
#include "services/audio/BackgroundSounds.h"
#include "services/audio/SystemAudioDevices.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/clipboard/ClipboardWatcher.h"
#include "services/connection/Keychain.h"
#include "services/diagnostics/Signposts.h"
#include "services/icons/AssetStore.h"
#include "services/media/BrowserVideoPreview.h"
#include "services/media/MediaService.h"
#include "services/routines/NativeProductivity.h"
#include "services/system/KeyboardCleaner.h"
#include "services/system/ProcessMonitor.h"
#include "services/system/RadioService.h"
#include "services/system/SystemMetrics.h"
#include "services/system/SystemTemperature.h"
#include "services/system/WallpaperService.h"
#include "services/windows/WindowReservationJournal.h"
#include "services/windows/WindowService.h"
#include "services/windows/ZoomMeetingService.h"
#include "store/AppearanceAssets.h"
#include "store/CalendarFeed.h"
#include "store/Captures.h"
#include "store/ConfigurationFile.h"
#include "store/ConfigurationTransfer.h"
#include "store/FileShelf.h"
#include "store/FolderCopies.h"
#include "store/InstalledApps.h"
#include "store/MachineReadings.h"
#include "store/NearbySharing.h"
#include "store/Notifications.h"
#include "store/RemoteRefresh.h"
#include "store/RunningAppsFeed.h"
#include "store/StoreLog.h"
#include "store/Workflows.h"

#include <QPointer>
#include <QTimer>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto heartbeatInterval = 1s;

constexpr qint64 assetItemLimit = 20'971'520;
constexpr qint64 assetTotalLimit = 209'715'200;
constexpr int assetArchivedLimit = 20;

// Widgets whose remote state belongs to their settings: a change voids a running refresh and
// a rate-limit wait. Kinds outside the catalog fall back to "integration".
bool hasSettingsBoundRemoteState(const QString &kind)
{
    const QString family = Catalog::find(kind).family;
    return family == WidgetFamily::weather || family == WidgetFamily::integration;
}

// The store's own services, as the heartbeat polls them.
class ServiceReadings : public MachineReadings
{
public:
    ServiceReadings(AppStore &store)
        : m_store(store)
    {
    }

    void refreshTemperatures() override { m_store.temperature().refresh(); }
    void refreshProcesses() override { m_store.processes().refresh(); }
    void refreshMeeting() override { m_store.zoom().refresh(); }
    void refreshMedia() override { m_store.media().refresh(); }
    void stopVideoPreview() override
    {
        BrowserVideoPreview &video = m_store.media().video();
        video.clear();
        video.setEnabled(false);
        video.setError(QString());
    }
    void refreshAudioDevices() override { m_store.audioDevices().refresh(); }
    void sampleSystem() override { m_store.system().sample(); }

private:
    AppStore &m_store;
};

} // namespace

AppStore::AppStore(AppStoreEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_clock(m_environment.clock ? *m_environment.clock : Clock::system())
    , m_layoutSignature(DockConfiguration {})
{
    Q_ASSERT(m_environment.credentials);
    const DataPaths &paths = m_environment.paths;
    m_file = std::make_unique<ConfigurationFile>(paths.configFile, m_clock);
    m_refresh = std::make_unique<RemoteRefresh>(m_clock, m_environment.loaders);
    m_refresh->setWebProfileFolder(paths.webProfileFolder());
    m_runningApps = std::make_unique<RunningAppsFeed>(m_environment.runningApps);
    m_calendar = std::make_unique<CalendarFeed>(m_environment.calendar);
    m_captures = std::make_unique<Captures>(m_clock, m_environment.screenshots,
                                            Captures::Folders { paths.voiceMemosFolder(),
                                                                m_environment.picturesFolder,
                                                                m_environment.desktopFolder });
    m_notifications = std::make_unique<Notifications>(m_environment.notifier);
    m_folderCopies = std::make_unique<FolderCopies>();

    m_system = std::make_unique<SystemMetrics>(m_clock);
    m_installedApps = std::make_unique<InstalledApps>(InstalledApps::defaultFolders(), m_clock);
    m_windows = std::make_unique<WindowService>();
    m_processes = std::make_unique<ProcessMonitor>(m_clock);
    m_temperature = std::make_unique<SystemTemperature>();
    m_productivity = std::make_unique<NativeProductivity>();
    m_media
        = std::make_unique<MediaService>(m_clock, m_environment.mediaPlayers, m_environment.windowCapture);
    m_zoom = std::make_unique<ZoomMeetingService>();
    m_audioAccess = std::make_unique<SystemAudioDevices>();
    m_audioDevices = std::make_unique<AudioDevices>(*m_audioAccess);
    m_radio = std::make_unique<RadioService>(m_clock);
    m_sounds = std::make_unique<BackgroundSounds>();
    m_wallpaper = std::make_unique<WallpaperService>(m_clock);
    m_cleaner = std::make_unique<KeyboardCleaner>(m_environment.keyboardGrab, m_clock);
    m_assets
        = std::make_unique<AssetStore>(paths.dataFolder, assetItemLimit, assetTotalLimit, assetArchivedLimit);
    m_appearance = std::make_unique<AppearanceAssets>(*m_assets, m_environment.primary);
    m_clipboard = std::make_unique<ClipboardStore>(paths.dataFolder);
    m_keychain = m_environment.credentialService.isEmpty()
        ? std::make_unique<Keychain>(*m_environment.credentials)
        : std::make_unique<Keychain>(*m_environment.credentials, m_environment.credentialService);
    m_refresh->setKeychain(m_keychain.get());
    m_ownReadings = std::make_unique<ServiceReadings>(*this);
    m_readings = m_environment.readings ? m_environment.readings : m_ownReadings.get();
    connectServices();

    if (m_environment.diagnostic) {
        m_config.validate();
        m_ready = true;
    } else {
        m_file->removeLeftovers();
        ConfigurationFile::Loaded loaded = m_file->load();
        m_config = std::move(loaded.configuration);
        m_ready = loaded.ready;
        m_loadedFromFile = loaded.fromFile;
        if (loaded.error) {
            setError(loaded.error);
        }
    }
    if (!m_ready) {
        return;
    }
    refreshActiveWidgetIndex();
    m_layoutSignature = LayoutSignature(m_config);
}

AppStore::~AppStore()
{
    // The remote readings run on a thread of their own and read the keychain: stop them first.
    m_refresh.reset();
}

void AppStore::connectServices()
{
    connect(m_file.get(), &ConfigurationFile::saveDue, this, &AppStore::save);
    connect(m_refresh.get(), &RemoteRefresh::remoteChanged, this, &AppStore::remoteChanged);
    connect(m_runningApps.get(), &RunningAppsFeed::changed, this, [this] {
        Q_EMIT runningAppsChanged();
        if (m_config.liveApps) {
            Q_EMIT layoutChanged();
        }
    });
    connect(m_calendar.get(), &CalendarFeed::eventsChanged, this, &AppStore::eventsChanged);
    connect(m_calendar.get(), &CalendarFeed::remindersChanged, this, &AppStore::remindersChanged);
    connect(m_calendar.get(), &CalendarFeed::failed, this,
            [this](const QString &message) { setError(message); });
    connect(m_calendar.get(), &CalendarFeed::accessAnswered, this, [this](CalendarBackend::Kind kind) {
        if (kind == CalendarBackend::Kind::events) {
            loadCalendar();
        } else {
            loadReminders();
        }
    });
    connect(m_wallpaper.get(), &WallpaperService::applied, this,
            [this](const QUuid &widget, const QString &path, const QString &changedAt) {
                set(widget, WidgetOption::currentWallpaper, path);
                set(widget, WidgetOption::lastWallpaperChange, changedAt);
            });
    connect(m_captures.get(), &Captures::recordingChanged, this, &AppStore::recordingChanged);
    connect(m_captures.get(), &Captures::photoChanged, this, &AppStore::photoChanged);
    connect(m_captures.get(), &Captures::failed, this, [this](const QString &message) { setError(message); });
    connect(m_folderCopies.get(), &FolderCopies::finished, this,
            [this](const QString &, const QStringList &failures) {
                for (const QString &failure : failures) {
                    setError(failure);
                }
            });
    connect(m_notifications.get(), &Notifications::permissionAnswered, this,
            [this](bool granted, const std::optional<QString> &failure) {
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
    const ConfigurationChange change = ConfigurationChange::between(m_config, configuration);
    m_config = std::move(configuration);
    ProbeCounters::bump(Probe::configMutation);
    refreshActiveWidgetIndex();
    if (m_ready) {
        scheduleSave();
    }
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

void AppStore::setError(std::optional<QString> message)
{
    m_error = std::move(message);
    Q_EMIT errorChanged();
}

const QHash<QUuid, RemoteValue> &AppStore::remote() const
{
    return m_refresh->values();
}

const QList<RunningApp> &AppStore::runningApps() const
{
    return m_runningApps->apps();
}

WeatherLocation &AppStore::weatherLocation()
{
    return m_refresh->weatherLocation();
}

PerplexityUsage &AppStore::perplexity()
{
    return m_refresh->perplexity();
}

QDateTime AppStore::now() const
{
    return m_frozenDate.value_or(m_clock.now());
}

void AppStore::refreshActiveWidgetIndex()
{
    QSet<QString> families;
    QSet<QString> kinds;
    QSet<QString> modes;
    if (!m_config.profiles.isEmpty()) {
        for (const DockWidget &widget : m_config.profiles.at(m_config.activeIndex()).widgets) {
            families.insert(Catalog::find(widget.kind).family);
            kinds.insert(widget.kind);
            modes.insert(widget.options.value(WidgetOption::connectionMode));
        }
    }
    m_activeFamilies = std::move(families);
    m_activeKinds = std::move(kinds);
    m_activeConnectionModes = std::move(modes);
    m_system->setNeeded(m_activeFamilies.contains(WidgetFamily::metric));
    m_media->setNeeded(m_activeFamilies.contains(WidgetFamily::music));
    m_calendar->setShownFamilies(m_activeFamilies);
}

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
    setConfig(std::move(*changed));
    return true;
}

// -- Saving ---------------------------------------------------------------------------------

void AppStore::scheduleSave()
{
    if (m_environment.diagnostic) {
        return;
    }
    LayoutSignature signature(m_config);
    const bool layoutChanged = !(signature == m_layoutSignature);
    if (layoutChanged) {
        m_layoutSignature = std::move(signature);
        Q_EMIT this->layoutChanged();
    }
    m_file->schedule(layoutChanged);
}

void AppStore::cancelPendingSave()
{
    m_file->cancel();
}

void AppStore::save()
{
    if (!m_ready) {
        return;
    }
    if (const std::optional<QString> failure = m_file->save(m_config)) {
        setError(failure);
    }
}

// -- Remote refresh -------------------------------------------------------------------------

void AppStore::refresh(const DockWidget &widget)
{
    m_refresh->refresh(widget, m_config.weatherUsesFahrenheit());
}

void AppStore::refreshAll()
{
    if (m_config.profiles.isEmpty()) {
        return;
    }
    m_refresh->refreshAll(m_config.profiles.at(m_config.activeIndex()).widgets,
                          m_config.weatherUsesFahrenheit());
}

std::optional<QDateTime> AppStore::retryAt(const QUuid &widget) const
{
    return m_refresh->retryAt(widget);
}

// -- Widgets --------------------------------------------------------------------------------

QList<DockWidget> AppStore::widgets() const
{
    return m_config.profiles.value(m_config.activeIndex()).widgets;
}

void AppStore::update(const DockWidget &widget)
{
    const std::optional<DockWidget> old = WidgetOperations::find(m_config, widget.id);
    const DockConfiguration before = m_config;
    if (!assign([&] { return WidgetOperations::update(before, widget); })) {
        return;
    }
    if (old && *old != widget && hasSettingsBoundRemoteState(widget.kind)) {
        // The tile keeps its last value until the next refresh.
        m_refresh->reset(widget.id);
    }
}

void AppStore::set(const QUuid &widget, const QString &key, const std::optional<QString> &value)
{
    const QList<DockWidget> active = widgets();
    const auto found = std::find_if(active.cbegin(), active.cend(),
                                    [&](const DockWidget &candidate) { return candidate.id == widget; });
    if (found == active.cend()) {
        return;
    }
    DockWidget changed = *found;
    if (value) {
        changed.options.insert(key, *value);
    } else {
        changed.options.remove(key);
    }
    update(changed);
}

void AppStore::add(const QString &kind)
{
    const int index = profileIndex(m_activeDisplay);
    assign([&] { return WidgetOperations::add(m_config, index, kind); });
}

bool AppStore::addWidget(const DockWidget &widget)
{
    return assign([&] { return WidgetOperations::addCopy(m_config, m_config.activeIndex(), widget); });
}

void AppStore::remove(const QUuid &widget)
{
    m_refresh->forget(widget);
    const int index = ProfileOperations::holderIndex(m_config, m_activeDisplay, widget);
    assign([&] { return WidgetOperations::remove(m_config, index, widget); });
    if (WidgetOperations::isHeld(m_config, widget)) {
        return;
    }
    try {
        keychain().deleteAll(widget);
    } catch (const std::exception &failure) {
        // The widget stays removed; its orphaned items go at the next start.
        setError(QStringLiteral("A stored credential could not be removed: ")
                 + QString::fromUtf8(failure.what()));
    }
}

void AppStore::move(const QUuid &widget, int offset)
{
    const int index = ProfileOperations::holderIndex(m_config, m_activeDisplay, widget);
    assign([&] { return WidgetOperations::move(m_config, index, widget, offset); });
}

void AppStore::moveDisplayed(int from, int to)
{
    QList<QUuid> shown;
    for (const DockWidget &widget : displayedWidgets(m_activeDisplay)) {
        shown.append(widget.id);
    }
    const int index = profileIndex(m_activeDisplay);
    assign([&] { return WidgetOperations::moveShown(m_config, index, shown, from, to); });
}

// -- Profiles -------------------------------------------------------------------------------

DockProfile AppStore::profile() const
{
    return m_config.profiles.value(m_config.activeIndex());
}

void AppStore::selectProfile(const QUuid &profile)
{
    setConfig(ProfileOperations::select(m_config, profile));
    refreshAll();
}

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

int AppStore::profileIndex(const std::optional<QString> &display) const
{
    return ProfileOperations::profileIndex(m_config, display);
}

// -- Displays and running apps --------------------------------------------------------------

QList<DockWidget> AppStore::displayedWidgets() const
{
    return ProfileOperations::displayedWidgets(m_config, std::nullopt);
}

QList<DockWidget> AppStore::displayedWidgets(const std::optional<QString> &display) const
{
    return ProfileOperations::displayedWidgets(m_config, display);
}

bool AppStore::isPinned(const QString &display) const
{
    return ProfileOperations::isPinned(m_config, display);
}

void AppStore::pinDisplay(const QString &display, const std::optional<QUuid> &profile)
{
    setConfig(ProfileOperations::pinDisplay(m_config, display, profile));
    refreshAll();
}

QList<RunningApp> AppStore::unpinnedRunningApps() const
{
    return m_runningApps->unpinned(widgets());
}

void AppStore::apply(const QList<RunningApp> &apps)
{
    m_runningApps->apply(apps, now());
}

void AppStore::holdRunningApps()
{
    m_runningApps->hold(now());
}

void AppStore::releaseRunningApps()
{
    m_runningApps->release(now());
}

// -- Start-up -------------------------------------------------------------------------------

QString AppStore::defaultStorageDirectory()
{
    return DataPaths::standard().dataFolder;
}

void AppStore::start()
{
    if (!m_ready) {
        return;
    }
    if (m_environment.platformReads) {
        refreshApps();
        m_system->sample();
    }
    if (m_environment.diagnostic) {
        return;
    }

    migrateClipboardHistory();

    m_windows->setJournal(
        std::make_unique<WindowReservationJournal>(m_environment.paths.windowRecoveryFile()));
    m_windows->restoreReservations();

    connect(m_media.get(), &MediaService::rememberedSourceChanged, this,
            [this](std::optional<MediaSource> source) {
                DockConfiguration configuration = m_config;
                configuration.rememberedMediaSource
                    = source ? std::optional(toString(*source)) : std::nullopt;
                setConfig(std::move(configuration));
            });
    connect(m_productivity.get(), &NativeProductivity::connected, this, [this](const QString &key) {
        QStringList connections = m_config.nativeConnections.value_or(QStringList {});
        if (connections.contains(key)) {
            return;
        }
        connections.append(key);
        DockConfiguration configuration = m_config;
        configuration.nativeConnections = connections;
        setConfig(std::move(configuration));
    });
    reconnectRememberedMedia();
    m_productivity->connectWanted(m_config.nativeConnections.value_or(QStringList {}), m_activeFamilies,
                                  m_runningApps->apps());

    m_clipboardWatcher = std::make_unique<ClipboardWatcher>(m_environment.pasteboard, *m_clipboard,
                                                            HeartbeatPlan::capturesClipboard(gates()));
    scheduleHeartbeat();
    observeDesktop();

    loadCalendar();
    loadReminders();
    refreshAll();
    removeOrphanedCredentials();
}

void AppStore::reconnectRememberedMedia()
{
    // Reconnect the player the user last connected, while a now-playing widget is shown.
    if (!m_config.rememberedMediaSource || !m_activeFamilies.contains(WidgetFamily::music)) {
        return;
    }
    if (const auto source = mediaSourceFromString(*m_config.rememberedMediaSource)) {
        m_media->connectTo(*source);
    }
}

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
            cancelPendingSave();
            save();
        });
        connect(sleep, &SleepMonitor::didWake, this, [this] {
            QTimer::singleShot(0, this, [this] {
                m_windows->restoreReservations();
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
    if (!m_keychain->running()) {
        return;
    }
    QSet<QUuid> widgets;
    for (const DockProfile &profile : std::as_const(m_config.profiles)) {
        for (const DockWidget &widget : profile.widgets) {
            widgets.insert(widget.id);
        }
    }
    try {
        m_keychain->removeOrphans(widgets);
    } catch (const std::exception &failure) {
        // Tried again at the next start.
        qCWarning(lcStore) << "Orphaned credentials could not be removed:" << failure.what();
    }
}

void AppStore::scheduleHeartbeat()
{
    const QPointer<AppStore> guard(this);
    // On the whole second, where a shown seconds hand redraws too, so both share one wake-up; at
    // least half an interval on, so a timer that fires a little early never beats twice.
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    const qint64 interval = std::chrono::milliseconds(heartbeatInterval).count();
    const qint64 next = (now + interval / 2) / interval * interval + interval;
    const std::chrono::milliseconds delay(next - now);
    // The beat that just ran is armed again where the clock allows, rather than made afresh
    // every second.
    if (m_heartbeat && m_heartbeat->again(delay)) {
        return;
    }
    m_heartbeat = m_clock.schedule(delay, [guard] {
        if (!guard) {
            return;
        }
        guard->scheduleHeartbeat();
        guard->heartbeat();
    });
}

void AppStore::refreshApps()
{
    m_runningApps->refresh(now());
}

void AppStore::migrateClipboardHistory()
{
    if (m_config.clipboard.isEmpty()) {
        return;
    }
    try {
        m_clipboard->migrate(m_config.clipboard);
    } catch (const std::exception &failure) {
        setError(QString::fromUtf8(failure.what()));
        return;
    }
    // The configuration keeps the texts until a history that outlives the program holds them.
    if (!m_clipboard->isPersistent()) {
        return;
    }
    DockConfiguration configuration = m_config;
    configuration.clipboard.clear();
    setConfig(std::move(configuration));
}

void AppStore::applyProfileRules(const QDateTime &at)
{
    if (const std::optional<QUuid> profile = ProfileRules::scheduledProfile(m_config, at);
        profile && m_config.activeProfileID != *profile) {
        selectProfile(*profile);
    }
}

HeartbeatPlan::Gates AppStore::gates() const
{
    return HeartbeatPlan::Gates { m_activeFamilies,          m_activeKinds,
                                  m_activeConnectionModes,   m_system->isNeeded(),
                                  m_config.clipboardEnabled, m_media->video().isEnabled() };
}

void AppStore::heartbeat()
{
    using HeartbeatPlan::Duty;
    ProbeCounters::bump(Probe::heartbeat);
    const SignpostInterval interval("heartbeat");
    const QDateTime current = now();
    ++m_tick;

    const QList<Duty> duties = HeartbeatPlan::duties(m_tick, gates());
    const auto runs = [&duties](Duty duty) { return duties.contains(duty); };

    if (runs(Duty::temperature)) {
        m_readings->refreshTemperatures();
    }
    if (runs(Duty::processes)) {
        m_readings->refreshProcesses();
    }
    if (runs(Duty::zoom)) {
        m_readings->refreshMeeting();
    }
    if (runs(Duty::claudeActivity)) {
        for (const DockWidget &widget : widgets()) {
            if (widget.options.value(WidgetOption::connectionMode) == ConnectionMode::claudeActivity) {
                refresh(widget);
            }
        }
    }
    if (runs(Duty::media)) {
        m_readings->refreshMedia();
    }
    if (runs(Duty::videoPreviewOff)) {
        m_readings->stopVideoPreview();
    }
    if (runs(Duty::audioDevices)) {
        m_readings->refreshAudioDevices();
    }
    if (runs(Duty::systemSample)) {
        m_readings->sampleSystem();
    }
    if (m_clipboardWatcher) {
        try {
            m_clipboardWatcher->tick(runs(Duty::clipboardCapture));
        } catch (const std::exception &failure) {
            setError(QString::fromUtf8(failure.what()));
        }
    }
    // Most docks have no scheduled profiles; looking for none would copy the desktop options.
    if (m_config.desktop && !m_config.desktop->profileRules.isEmpty()) {
        applyProfileRules(current);
    }

    // Timers and routines advance as one edit of the configuration.
    const RoutineStep step = RoutineStep::advance(m_config, current, m_finishedTimers);
    m_finishedTimers = step.finishedTimers;
    for (const RoutineStep::Notice &notice : step.notices) {
        notify(notice.title, notice.body);
    }
    if (!step.changed.isEmpty()) {
        setConfig(step.applied(m_config));
    }

    m_runningApps->releaseIfDue(current);
    if (runs(Duty::minuteWork)) {
        m_productivity->connectWanted(m_config.nativeConnections.value_or(QStringList {}), m_activeFamilies,
                                      m_runningApps->apps());
        m_wallpaper->tick(widgets(), current);
        loadCalendar();
        loadReminders();
    }
    if (runs(Duty::remoteRefresh)) {
        refreshAll();
    }
}

// -- Calendar and reminders -----------------------------------------------------------------

const QList<CalendarEvent> &AppStore::events() const
{
    return m_calendar->events();
}

const QList<CalendarReminder> &AppStore::reminders() const
{
    return m_calendar->reminders();
}

const QString &AppStore::calendarMessage() const
{
    return m_calendar->calendarMessage();
}

const QString &AppStore::reminderMessage() const
{
    return m_calendar->reminderMessage();
}

void AppStore::loadCalendar()
{
    m_calendar->loadCalendar(now());
}

void AppStore::loadReminders()
{
    m_calendar->loadReminders();
}

void AppStore::enableCalendar()
{
    m_calendar->requestAccess(CalendarBackend::Kind::events);
}

void AppStore::enableReminders()
{
    m_calendar->requestAccess(CalendarBackend::Kind::reminders);
}

void AppStore::completeReminder(const CalendarReminder &reminder)
{
    m_calendar->completeReminder(reminder);
}

QList<CalendarEvent> AppStore::visibleEvents(const DockWidget &widget) const
{
    return CalendarSelection::visibleEvents(
        widget.kind, events(), now(), QTimeZone::systemTimeZone(),
        [](const CalendarEvent &event) { return meetingURL(event).has_value(); });
}

QList<CalendarReminder> AppStore::visibleReminders(const DockWidget &widget) const
{
    return CalendarSelection::visibleReminders(widget.kind, reminders(), now(), QTimeZone::systemTimeZone());
}

std::optional<QUrl> AppStore::meetingURL(const CalendarEvent &event)
{
    return MeetingLink::ofEvent(event.url, event.location, event.notes);
}

bool AppStore::hasCalendarAccess(CalendarBackend::Kind kind) const
{
    return m_calendar->backend()
        && m_calendar->backend()->access(kind) == CalendarBackend::Access::fullAccess;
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

QString AppStore::dayKey() const
{
    return WaterMath::dayKey(now());
}

int AppStore::waterCount(const DockWidget &widget) const
{
    return WaterMath::count(widget, dayKey());
}

void AppStore::drink(const DockWidget &widget)
{
    update(WaterMath::drank(widget, dayKey()));
}

void AppStore::toggleTimer(const DockWidget &widget)
{
    const DockWidget changed = TimeMath::toggled(widget, now());
    if (changed.options.contains(WidgetOption::deadline)
        && !widget.options.contains(WidgetOption::deadline)) {
        // A countdown started again may be announced again when it ends.
        m_finishedTimers.remove(widget.id);
    }
    update(changed);
}

void AppStore::resetTimer(const DockWidget &widget)
{
    update(TimeMath::reset(widget));
    m_finishedTimers.remove(widget.id);
}

// -- Shutdown -------------------------------------------------------------------------------

void AppStore::shutdown()
{
    m_installedApps->stop();
    // The remembered player stays in the configuration for the next start.
    m_media->disconnectSource(false);
    m_zoom->disconnectMeeting();
    m_sounds->stop();
    m_cleaner->stop();
    m_windows->stopPreviews();
    m_windows->restoreReservations();
    m_heartbeat.reset();
    m_refresh->cancelAll();
    m_captures->stopRecording();
    cancelPendingSave();
    save();
}

// -- Configuration import and export --------------------------------------------------------

void AppStore::importConfiguration()
{
    FilePicker *const picker = m_environment.filePicker;
    if (!picker) {
        return;
    }
    FilePicker::Request request;
    request.mimeTypes = { QStringLiteral("application/json") };
    const QPointer<AppStore> self(this);
    picker->pick(request, [self](const QStringList &paths) {
        if (!self || paths.isEmpty()) {
            return;
        }
        DockConfiguration imported;
        try {
            imported = ConfigurationTransfer::read(paths.first());
        } catch (const DomainError &failure) {
            self->setError(failure.message());
            return;
        }
        // Answers still on their way belong to the old widgets and are dropped.
        self->m_refresh->clear();
        self->setConfig(std::move(imported));
        self->refreshAll();
    });
}

void AppStore::exportConfiguration()
{
    FilePicker *const picker = m_environment.filePicker;
    if (!picker) {
        return;
    }
    FilePicker::Request request;
    request.mimeTypes = { QStringLiteral("application/json") };
    request.save = true;
    request.suggestedName = QString::fromLatin1(ConfigurationTransfer::suggestedName);
    const QPointer<AppStore> self(this);
    picker->pick(request, [self](const QStringList &paths) {
        if (!self || paths.isEmpty()) {
            return;
        }
        try {
            ConfigurationTransfer::write(self->m_config, paths.first());
        } catch (const DomainError &failure) {
            self->setError(failure.message());
        }
    });
}

// -- Login item -----------------------------------------------------------------------------

void AppStore::login(bool enabled)
{
    LoginItem *const item = m_environment.loginItem;
    if (!item) {
        setError(QStringLiteral("Launching at login is not available on this desktop."));
        return;
    }
    try {
        if (enabled) {
            item->add();
        } else {
            item->remove();
        }
    } catch (const IoError &failure) {
        setError((enabled ? QStringLiteral("Halvorn could not be set to launch at login: ")
                          : QStringLiteral("Halvorn could not be kept from launching at login: "))
                 + endSentence(failure.message()));
        return;
    }
    DockConfiguration configuration = m_config;
    configuration.launchAtLogin = enabled;
    setConfig(std::move(configuration));
}

// -- Files, drops and the shelf -------------------------------------------------------------

void AppStore::routeDroppedFiles(const QList<QUrl> &urls, double x, const std::optional<QString> &display)
{
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        if (!FileShelf::localFiles({ url }).isEmpty()) {
            files.append(url);
        }
    }
    if (files.isEmpty()) {
        return;
    }
    const DropRouting::Target target = FileShelf::route(x, displayedWidgets(display), m_config.spacing);
    switch (target.kind) {
    case DropRouting::Target::Kind::airDrop:
        sendViaAirDrop(files);
        break;
    case DropRouting::Target::Kind::folder:
        copyIntoFolder(files, QUrl::fromLocalFile(target.path));
        break;
    case DropRouting::Target::Kind::none:
        appendFiles(files);
        break;
    }
}

void AppStore::appendFiles(const QList<QUrl> &urls)
{
    // Each path added is a change of its own.
    for (const QString &path : FileShelf::localFiles(urls)) {
        try {
            if (std::optional<DockConfiguration> changed = FileShelf::append(m_config, path)) {
                setConfig(std::move(*changed));
            }
        } catch (const DomainError &refusal) {
            setError(refusal.message());
            return;
        }
    }
}

void AppStore::sendViaAirDrop(const QList<QUrl> &urls)
{
    const QString sharing = NearbySharing::entry(m_installedApps->folders());
    if (sharing.isEmpty() || !m_environment.opener) {
        setError(NearbySharing::unavailableMessage());
        return;
    }
    if (!m_environment.opener->launchEntry(sharing, FileShelf::localFiles(urls))) {
        setError(NearbySharing::failedMessage());
    }
}

void AppStore::copyIntoFolder(const QList<QUrl> &urls, const QUrl &folder)
{
    m_folderCopies->copy(FileShelf::localFiles(urls), FileShelf::localFiles({ folder }).value(0));
}

void AppStore::chooseFiles(const std::optional<DockWidget> &widget, bool directory, bool apps)
{
    FilePicker *const picker = m_environment.filePicker;
    if (!picker) {
        return;
    }
    FilePicker::Request request;
    request.directories = directory;
    request.multiple = !widget || widget->kind == QLatin1String("appFolder");
    request.applications = apps;

    const QPointer<AppStore> self(this);
    picker->pick(request, [self, widget](const QStringList &paths) {
        if (!self) {
            return;
        }
        if (!widget) {
            QList<QUrl> urls;
            for (const QString &path : paths) {
                urls.append(QUrl::fromLocalFile(path));
            }
            self->appendFiles(urls);
            return;
        }
        self->set(widget->id, WidgetOption::path,
                  paths.isEmpty() ? std::nullopt : std::optional(paths.first()));
        if (widget->kind == QLatin1String("appFolder")) {
            self->set(widget->id, WidgetOption::paths, paths.join(QLatin1Char('\n')));
        }
    });
}

QString AppStore::clipboardHeadline() const
{
    if (!m_config.clipboardEnabled) {
        return QStringLiteral("Enable Clipboard");
    }
    return m_clipboard->headline();
}

// -- App icons and dock background ----------------------------------------------------------

void AppStore::setCustomIcon(const QByteArray &bytes, const QString &filename, const QString &identity)
{
    const DesktopOptions options
        = m_appearance->withCustomIcon(m_config.desktopOptions(), bytes, filename, identity);
    DockConfiguration configuration = m_config;
    configuration.setDesktopOptions(options);
    setConfig(std::move(configuration));
    m_appearance->iconsChanged(options);
}

void AppStore::resetCustomIcon(const QString &identity)
{
    const std::optional<DesktopOptions> options
        = m_appearance->withoutCustomIcon(m_config.desktopOptions(), identity);
    DockConfiguration configuration = m_config;
    if (options) {
        configuration.setDesktopOptions(*options);
    }
    setConfig(std::move(configuration));
    if (options) {
        m_appearance->iconsChanged(*options);
    }
}

QImage AppStore::appIcon(const QString &path, int side) const
{
    return m_appearance->appIcon(m_config, path, side);
}

QImage AppStore::appIcon(const RunningApp &app, int side) const
{
    return m_appearance->appIcon(m_config, app, side);
}

void AppStore::setBackgroundImage(const QByteArray &bytes, const QString &filename)
{
    const DesktopOptions options = m_appearance->withBackground(m_config.desktopOptions(), bytes, filename);
    DockConfiguration configuration = m_config;
    configuration.setDesktopOptions(options);
    setConfig(std::move(configuration));
    m_appearance->backgroundChanged(options);
}

void AppStore::clearBackgroundImage()
{
    const std::optional<DesktopOptions> options = m_appearance->withoutBackground(m_config.desktopOptions());
    if (!options) {
        return;
    }
    DockConfiguration configuration = m_config;
    configuration.setDesktopOptions(*options);
    setConfig(std::move(configuration));
    m_appearance->backgroundChanged(*options);
}

void AppStore::collectUnusedAssets()
{
    m_appearance->collectUnused(m_config.desktopOptions());
}

// -- Workflows ------------------------------------------------------------------------------

void AppStore::runWorkflow(const QStringList &steps)
{
    const auto running = [this] {
        return m_environment.runningApps ? m_environment.runningApps->list() : m_runningApps->apps();
    };
    if (const std::optional<QString> failure
        = Workflows::run(steps, m_environment.opener, m_environment.activator, running)) {
        setError(failure);
    }
}

// -- Voice memos, latest photo and screenshots ----------------------------------------------

void AppStore::screenshot()
{
    m_captures->screenshot(m_config.screenshotFolder);
}

void AppStore::toggleRecording()
{
    m_captures->toggleRecording();
}

bool AppStore::isRecording() const
{
    return m_captures->isRecording();
}

void AppStore::stopRecording()
{
    m_captures->stopRecording();
}

void AppStore::loadPhoto()
{
    m_captures->loadPhoto();
}

const std::optional<QImage> &AppStore::photo() const
{
    return m_captures->photo();
}

// -- Notifications --------------------------------------------------------------------------

void AppStore::notify(const QString &title, const QString &body)
{
    if (m_config.notificationsEnabled) {
        m_notifications->post(title, body);
    }
}

void AppStore::enableNotifications()
{
    m_notifications->requestPermission();
}
