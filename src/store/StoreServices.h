#pragma once

#include "store/MachineReadings.h"

#include <memory>

class AppearanceAssets;
class AssetStore;
class AudioDeviceAccess;
class AudioDevices;
class BackgroundSounds;
class CalendarFeed;
class Captures;
class ClipboardStore;
class ClipboardWatcher;
class Clock;
class ClockStepWatch;
class ConfigurationExchange;
class ConfigurationFile;
class DiagnosticsExport;
class FileDrops;
class FolderCopies;
class InstalledApps;
class KeyboardCleaner;
class Keychain;
class MediaService;
class NativeProductivity;
class Notifications;
class ProcessMonitor;
class RadioService;
class RemoteRefresh;
class RunningAppsFeed;
class SystemMetrics;
class SystemTemperature;
class WallpaperService;
class WindowService;
class ZoomMeetingService;
struct AppStoreEnvironment;
struct DockConfiguration;

// The services the store is a facade over, made from its environment and owned in one place.
// They are also what the heartbeat polls by default. Main thread only.
class StoreServices : public MachineReadings
{
public:
    // configuration: the store's own, which the exports write.
    StoreServices(const AppStoreEnvironment &environment, Clock &clock,
                  const DockConfiguration &configuration);
    ~StoreServices() override;

    ConfigurationFile &file() const { return *m_file; }
    RemoteRefresh &refresh() const { return *m_refresh; }
    RunningAppsFeed &runningApps() const { return *m_runningApps; }
    CalendarFeed &calendar() const { return *m_calendar; }
    Captures &captures() const { return *m_captures; }
    Notifications &notifications() const { return *m_notifications; }
    FolderCopies &folderCopies() const { return *m_folderCopies; }
    ClockStepWatch &clockSteps() const { return *m_clockSteps; }
    FileDrops &drops() const { return *m_drops; }
    ConfigurationExchange &exchange() const { return *m_exchange; }
    DiagnosticsExport &diagnostics() const { return *m_diagnostics; }

    SystemMetrics &system() const { return *m_system; }
    InstalledApps &installedApps() const { return *m_installedApps; }
    WindowService &windows() const { return *m_windows; }
    ProcessMonitor &processes() const { return *m_processes; }
    SystemTemperature &temperature() const { return *m_temperature; }
    NativeProductivity &productivity() const { return *m_productivity; }
    MediaService &media() const { return *m_media; }
    ZoomMeetingService &zoom() const { return *m_zoom; }
    AudioDevices &audioDevices() const { return *m_audioDevices; }
    RadioService &radio() const { return *m_radio; }
    BackgroundSounds &sounds() const { return *m_sounds; }
    WallpaperService &wallpaper() const { return *m_wallpaper; }
    KeyboardCleaner &cleaner() const { return *m_cleaner; }
    AssetStore &assets() const { return *m_assets; }
    AppearanceAssets &appearance() const { return *m_appearance; }
    ClipboardStore &clipboard() const { return *m_clipboard; }
    Keychain &keychain() const { return *m_keychain; }

    // Starts taking copies from the pasteboard into the clipboard history; null until then.
    void watchClipboard(const AppStoreEnvironment &environment, bool switchedOn);
    ClipboardWatcher *clipboardWatcher() const { return m_clipboardWatcher.get(); }

    // What quitting puts back, in this order: watchers, players, the meeting, sounds, the keyboard
    // cleaner, window previews and moved windows. The remembered player stays.
    void restoreMachine();
    // What quitting ends after the heartbeat: the refresh jobs (each drops its answer) and a
    // recording.
    void endWork();

    // Starts removing what writes into the data folder, its clipboard history, pictures and folder
    // icons that a crash interrupted left there, off the main thread: those folders can be large.
    static void removeLeftovers(const QString &dataFolder);

    void refreshTemperatures() override;
    void refreshProcesses() override;
    void refreshMeeting() override;
    void refreshMedia() override;
    void stopVideoPreview() override;
    void refreshAudioDevices() override;
    void sampleSystem() override;

private:
    std::unique_ptr<ConfigurationFile> m_file;
    std::unique_ptr<RemoteRefresh> m_refresh;
    std::unique_ptr<RunningAppsFeed> m_runningApps;
    std::unique_ptr<CalendarFeed> m_calendar;
    std::unique_ptr<Captures> m_captures;
    std::unique_ptr<Notifications> m_notifications;
    std::unique_ptr<FolderCopies> m_folderCopies;
    std::unique_ptr<ClockStepWatch> m_clockSteps;

    std::unique_ptr<SystemMetrics> m_system;
    std::unique_ptr<InstalledApps> m_installedApps;
    std::unique_ptr<WindowService> m_windows;
    std::unique_ptr<ProcessMonitor> m_processes;
    std::unique_ptr<SystemTemperature> m_temperature;
    std::unique_ptr<NativeProductivity> m_productivity;
    std::unique_ptr<MediaService> m_media;
    std::unique_ptr<ZoomMeetingService> m_zoom;
    std::unique_ptr<AudioDeviceAccess> m_audioAccess;
    std::unique_ptr<AudioDevices> m_audioDevices;
    std::unique_ptr<RadioService> m_radio;
    std::unique_ptr<BackgroundSounds> m_sounds;
    std::unique_ptr<WallpaperService> m_wallpaper;
    std::unique_ptr<KeyboardCleaner> m_cleaner;
    std::unique_ptr<AssetStore> m_assets;
    std::unique_ptr<AppearanceAssets> m_appearance;
    std::unique_ptr<ClipboardStore> m_clipboard;
    std::unique_ptr<ClipboardWatcher> m_clipboardWatcher;
    std::unique_ptr<Keychain> m_keychain;
    std::unique_ptr<FileDrops> m_drops;
    std::unique_ptr<ConfigurationExchange> m_exchange;
    std::unique_ptr<DiagnosticsExport> m_diagnostics;
};
