/*
 * Builds the store's services from one environment and connects those that depend on each other. A
 * service that borrows another is made after it, and the clipboard watcher waits for its own call,
 * watchClipboard(). The machine readings are passed straight on to the services that take them.
 * Stopping is split in two: endWork() cancels remote jobs and ends a recording, while
 * restoreMachine() stops or disconnects the services listed there.
 */
#include "store/StoreServices.h"

#include "model/common/AtomicFile.h"
#include "model/common/BlockingPool.h"
#include "model/icons/CustomizedFolder.h"
#include "services/audio/AudioDevices.h"
#include "services/audio/BackgroundSounds.h"
#include "services/audio/SystemAudioDevices.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/clipboard/ClipboardWatcher.h"
#include "services/connection/Keychain.h"
#include "services/diagnostics/DiagnosticsExport.h"
#include "services/icons/AssetStore.h"
#include "services/icons/FolderIconService.h"
#include "services/media/BrowserVideoPreview.h"
#include "services/media/MediaService.h"
#include "services/routines/NativeProductivity.h"
#include "services/system/KeyboardCleaner.h"
#include "services/system/ProcessMonitor.h"
#include "services/system/RadioService.h"
#include "services/system/SystemMetrics.h"
#include "services/system/SystemTemperature.h"
#include "services/system/WallpaperService.h"
#include "services/windows/WindowService.h"
#include "services/windows/ZoomMeetingService.h"
#include "store/AppStoreEnvironment.h"
#include "store/AppearanceAssets.h"
#include "store/CalendarFeed.h"
#include "store/Captures.h"
#include "store/ClockStepWatch.h"
#include "store/ConfigurationExchange.h"
#include "store/ConfigurationFile.h"
#include "store/FileDrops.h"
#include "store/FolderCopies.h"
#include "store/InstalledApps.h"
#include "store/Notifications.h"
#include "store/RemoteRefresh.h"
#include "store/RunningAppsFeed.h"
#include "store/StoreLog.h"

#include <QDir>
#include <QThreadPool>

namespace {

constexpr qint64 assetItemLimit = 20'971'520;
// Ten times the item limit: 10 × 20,971,520 = 209,715,200. Changing one alone alters how many
// items of the largest size fit.
constexpr qint64 assetTotalLimit = 209'715'200;
constexpr int assetArchivedLimit = 20;

} // namespace

// RemoteRefresh and RunningAppsFeed keep references to the clock, so it must outlive this object.
StoreServices::StoreServices(const AppStoreEnvironment &environment, Clock &clock,
                             const DockConfiguration &configuration)
{
    const DataPaths &paths = environment.paths;
    m_file = std::make_unique<ConfigurationFile>(paths.configFile, clock);
    // The loaders are copied out of the constant environment; an empty one makes the refresh use
    // the program's own reader.
    m_refresh = std::make_unique<RemoteRefresh>(clock, environment.loaders);
    // Has to be set before the first perplexity() call, which copies the folder into its setup and
    // does not read it again.
    m_refresh->setWebProfileFolder(paths.webProfileFolder());
    // The feed stores this as a plain pointer and does not own it, so the source must outlive the
    // feed.
    m_runningApps = std::make_unique<RunningAppsFeed>(environment.runningApps, clock);
    m_calendar = std::make_unique<CalendarFeed>(environment.calendar);
    m_captures
        = std::make_unique<Captures>(clock, environment.screenshots,
                                     Captures::Folders { paths.voiceMemosFolder(), environment.picturesFolder,
                                                         environment.desktopFolder });
    m_notifications = std::make_unique<Notifications>(environment.notifier);
    m_folderCopies = std::make_unique<FolderCopies>();
    m_clockSteps = std::make_unique<ClockStepWatch>(clock);

    m_system = std::make_unique<SystemMetrics>(clock);
    m_installedApps = std::make_unique<InstalledApps>(InstalledApps::defaultFolders(), clock);
    m_windows = std::make_unique<WindowService>(environment.windowControl, environment.runningApps,
                                                 environment.windowCapture);
    m_processes = std::make_unique<ProcessMonitor>(clock);
    m_temperature = std::make_unique<SystemTemperature>();
    m_productivity = std::make_unique<NativeProductivity>(clock, environment.notes, environment.mail,
                                                          environment.contacts);
    m_media = std::make_unique<MediaService>(clock, environment.mediaPlayers, environment.windowCapture);
    m_zoom = std::make_unique<ZoomMeetingService>(environment.accessibilityBus, environment.runningApps,
                                                  environment.windowCapture, environment.activator);
    m_audioAccess = std::make_unique<SystemAudioDevices>();
    // Takes the device access by reference, so m_audioAccess has to be made first.
    m_audioDevices = std::make_unique<AudioDevices>(*m_audioAccess);
    m_radio = std::make_unique<RadioService>(clock);
    m_sounds = std::make_unique<BackgroundSounds>(QDir(paths.dataFolder).filePath(QStringLiteral("Sounds")));
    m_wallpaper = std::make_unique<WallpaperService>(clock);
    m_cleaner = std::make_unique<KeyboardCleaner>(environment.keyboardGrab, clock);
    m_assets
        = std::make_unique<AssetStore>(paths.dataFolder, assetItemLimit, assetTotalLimit, assetArchivedLimit);
    m_appearance = std::make_unique<AppearanceAssets>(*m_assets, environment.primary);
    m_clipboard = std::make_unique<ClipboardStore>(paths.dataFolder);
    // Both branches dereference the credentials, so the environment must supply them; the service
    // name is passed on only when one is set.
    m_keychain = environment.credentialService.isEmpty()
        ? std::make_unique<Keychain>(*environment.credentials)
        : std::make_unique<Keychain>(*environment.credentials, environment.credentialService);
    // Possible only now that the keychain exists. The refresh keeps the bare pointer and passes it
    // to readings on its service thread, so the keychain must not go before that thread has
    // stopped.
    m_refresh->setKeychain(m_keychain.get());
    // Borrows the installed apps and the folder copies made above.
    m_drops = std::make_unique<FileDrops>(*m_installedApps, *m_folderCopies, environment.opener,
                                          environment.filePicker);
    m_exchange = std::make_unique<ConfigurationExchange>(configuration, environment.filePicker);
    m_diagnostics = std::make_unique<DiagnosticsExport>(configuration, environment.filePicker,
                                                        environment.permissions, environment.build);
}

// ~RemoteRefresh() cancels the jobs, and then its service thread is the first member destroyed
// because it is declared last. The explicit reset keeps this order independent of how the members
// of this class are declared.
StoreServices::~StoreServices()
{
    // The remote readings run on a thread of their own and read the keychain: stop them first.
    m_refresh.reset();
}

void StoreServices::watchClipboard(const AppStoreEnvironment &environment, bool switchedOn)
{
    // On a second call the new watcher is built before the old one is destroyed, so both exist for
    // a moment.
    m_clipboardWatcher = std::make_unique<ClipboardWatcher>(environment.pasteboard, *m_clipboard, switchedOn);
}

// Leaves the remote refresh and the captures alone; endWork() deals with those.
void StoreServices::restoreMachine()
{
    m_installedApps->stop();
    // The remembered player stays in the configuration for the next start.
    m_media->disconnectSource(false);
    m_zoom->disconnectMeeting();
    m_sounds->stop();
    m_cleaner->stop();
    m_windows->stopPreviews();
    m_windows->restoreReservations();
}

void StoreServices::endWork()
{
    // Only marks the jobs. Those still waiting are skipped when their turn comes, and a running
    // one drops its answer when its loader returns. Values already published stay.
    m_refresh->cancelAll();
    m_captures->stopRecording();
}

void StoreServices::removeLeftovers(const QString &dataFolder)
{
    // Made on the first call and reused by later ones.
    static QThreadPool &pool = BlockingPool::make(1);
    // Only what was there before this start: the writes of this run have not begun.
    const QDateTime started = QDateTime::currentDateTimeUtc();
    // The task captures copies and not this object, so it can run on after the call has returned.
    pool.start([dataFolder, started] {
        const auto ownFile = [](QStringView name) {
            // Only these two exact names pass. The filter goes to the AtomicFile sweep alone; the
            // other three sweeps get none.
            return name == QLatin1String(DataPaths::commandUsageFileName)
                || name == QLatin1String(CustomizedFolderFile::fileName);
        };
        // The language does not fix the order in which the operands of + are evaluated, so no
        // sweep may rely on another having run. Counts of 2, 0, 1 and 0 give one log line with 3;
        // four zeros log nothing.
        const int removed = AtomicFile::removeLeftovers(dataFolder, ownFile, started)
            + ClipboardStore::removeLeftovers(dataFolder, started)
            + AssetStore::removeLeftovers(dataFolder, started)
            + FolderIconService::removeLeftovers(QDir(dataFolder).filePath(QLatin1String(FolderIconService::folderName)),
                                                 started);
        if (removed > 0) {
            qCInfo(lcStore) << "Removed" << removed << "leftovers of interrupted saves from" << dataFolder;
        }
    });
}

// This and the six methods below bear the names that MachineReadings::poll() calls, one per duty.
// They use their services without a null check, relying on the constructor having made them all.
void StoreServices::refreshTemperatures()
{
    m_temperature->refresh();
}

void StoreServices::refreshProcesses()
{
    m_processes->refresh();
}

void StoreServices::refreshMeeting()
{
    m_zoom->refresh();
}

void StoreServices::refreshMedia()
{
    m_media->poll();
}

void StoreServices::stopVideoPreview()
{
    // The preview belongs to the media service, so it is reached through m_media. Besides dropping
    // the content and switching it off, the error is reset too, or an old message would outlast
    // the preview it was about.
    BrowserVideoPreview &video = m_media->video();
    video.clear();
    video.setEnabled(false);
    video.setError(QString());
}

void StoreServices::refreshAudioDevices()
{
    m_audioDevices->refresh();
}

void StoreServices::sampleSystem()
{
    m_system->sample();
}
