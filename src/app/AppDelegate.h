#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class AccessibilityBus;
class AccessibilityPreference;
class AppActivator;
class AccessorySensors;
class Appearance;
class ApplicationMenu;
class ClassicMenu;
class AppStore;
class Backlight;
class CalendarBackend;
class ColorSchemePreference;
class ContactsSource;
class CredentialStore;
class DisplayList;
class DockController;
class DockPreferenceAccess;
class DockWindowSystem;
class FeedUpdater;
class ErrorNotices;
class FilePicker;
class FullScreenWatcher;
class GlobalHotKeys;
class HotKeys;
class KeyboardGrab;
class KeyboardCleaningOverlays;
class LoginItem;
class MailSource;
class MediaPlayerBus;
class NotesSource;
class Notifier;
class Opener;
class Pasteboard;
class PointerMonitor;
class QNetworkAccessManager;
class RunningAppsSource;
class ScreenshotPortal;
class ShellCommands;
class ShellWindows;
class SignalGuard;
class SingleInstance;
class SleepMonitor;
class StatusItem;
class SystemPower;
class TextFieldPaste;
class UpdateController;
class UpdateWindow;
class WidgetOpener;
class WindowCapture;
class PermissionProbes;
class X11Connection;
class X11DesktopColormap;
class X11WindowControl;

// The root object of the running application: it builds the desktop services, the store, the
// docks and the shell and connects them, launches them, and runs the one termination path for
// quitting and for signals. What the menus and the tiles ask for is carried out by the shell.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // Creates the store on the user's data folder, or on `storageFile` when one is given.
    explicit AppDelegate(SingleInstance *instance, const QString &storageFile = {},
                         QObject *parent = nullptr);
    ~AppDelegate() override;

    // Launch steps: status item, hot keys, onboarding, appearance; then the docks may show, and
    // last a prepared benchmark starts measuring.
    void launch();
    // Stops everything and saves; used by quitting and by SIGTERM, SIGINT and SIGHUP alike.
    void terminate();

    // The user opened the application again while it runs: a copy whose executable has been
    // replaced starts the new build, which then takes its place; otherwise the settings open.
    void reopen();
    // Files the desktop asks the program to open: a Space file opens in the Spaces window.
    void openFiles(const QStringList &paths);

private:
    void applyAppearance();
    // Hands the desktop's accessibility settings to the docks and the panels' presentations.
    void applyAccessibility();
    // Follows the configuration after a layout change.
    void layoutChanged();

    // Made first: from here on SIGTERM, SIGINT and SIGHUP end the program through terminate().
    std::unique_ptr<SignalGuard> m_signals;
    // Outlives every window.
    std::unique_ptr<X11DesktopColormap> m_colormap;
    // Before the desktop facilities below, which work on it, and gone after them.
    std::unique_ptr<X11Connection> m_x11;
    std::unique_ptr<CredentialStore> m_credentials;
    std::unique_ptr<RunningAppsSource> m_runningApps;
    std::unique_ptr<CalendarBackend> m_calendar;
    std::unique_ptr<NotesSource> m_notes;
    std::unique_ptr<MailSource> m_mail;
    std::unique_ptr<ContactsSource> m_contacts;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<Pasteboard> m_pasteboard;
    std::unique_ptr<SleepMonitor> m_sleep;
    std::unique_ptr<DockPreferenceAccess> m_dockPreferences;
    std::unique_ptr<Opener> m_opener;
    std::unique_ptr<FilePicker> m_filePicker;
    std::unique_ptr<AppActivator> m_activator;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<ScreenshotPortal> m_screenshots;
    std::unique_ptr<MediaPlayerBus> m_mediaPlayers;
    std::unique_ptr<WindowCapture> m_windowCapture;
    std::unique_ptr<PermissionProbes> m_permissions;
    std::unique_ptr<X11WindowControl> m_windowControl;
    std::unique_ptr<AccessibilityBus> m_accessibilityBus;
    std::unique_ptr<KeyboardGrab> m_keyboardGrab;
    std::unique_ptr<Backlight> m_backlight;
    std::unique_ptr<SystemPower> m_power;
    std::unique_ptr<AccessorySensors> m_accessories;
    std::unique_ptr<ColorSchemePreference> m_colorScheme;
    std::unique_ptr<AccessibilityPreference> m_accessibility;
    std::unique_ptr<Appearance> m_appearance;
    std::unique_ptr<AppStore> m_store;
    // Pastes into every text field of the program without waiting on the clipboard's owner.
    std::unique_ptr<TextFieldPaste> m_textPaste;
    // The desktop facilities of the docks.
    std::unique_ptr<DisplayList> m_displays;
    std::unique_ptr<DockWindowSystem> m_dockWindows;
    std::unique_ptr<PointerMonitor> m_pointer;
    std::unique_ptr<FullScreenWatcher> m_fullScreen;
    std::unique_ptr<DockController> m_dock;
    // The updater, its network and its window; the controller decides whether it runs.
    std::unique_ptr<QNetworkAccessManager> m_updateNetwork;
    std::unique_ptr<FeedUpdater> m_updater;
    std::unique_ptr<UpdateController> m_updates;
    std::unique_ptr<UpdateWindow> m_updateWindow;
    std::unique_ptr<KeyboardCleaningOverlays> m_cleaningOverlays;
    std::unique_ptr<ShellWindows> m_windows;
    std::unique_ptr<ApplicationMenu> m_applicationMenu;
    std::unique_ptr<ShellCommands> m_commands;
    std::unique_ptr<WidgetOpener> m_widgets;
    std::unique_ptr<StatusItem> m_status;
    // The status item's menu as the docks' menus offer it.
    std::unique_ptr<ClassicMenu> m_dockStatusMenu;
    std::unique_ptr<ErrorNotices> m_notices;
    std::unique_ptr<HotKeys> m_hotKeyGrabs;
    std::unique_ptr<GlobalHotKeys> m_hotKeys;
    QPointer<SingleInstance> m_instance;
    bool m_terminated = false;
};
