#pragma once

#include "model/DockWidget.h"
#include "ui/shell/WidgetPanelWindow.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class AppActivator;
class Appearance;
class ApplicationMenu;
class AppStore;
class CalendarBackend;
class ColorSchemePreference;
class CommandBarWindow;
class CredentialStore;
class DisplayList;
class DockController;
class DockPreferenceAccess;
class DockWindowSystem;
class FilePicker;
class FullScreenWatcher;
class GlobalHotKeys;
class HotKeys;
class KeyboardCleaningOverlays;
class LoginItem;
class MenuBarPanel;
class Notifier;
class Opener;
class Pasteboard;
class PointerMonitor;
class RunningAppsSource;
class ScheduledWork;
class ScreenshotPortal;
class ShellWindows;
class SignalGuard;
class SingleInstance;
class SleepMonitor;
class StatusItem;
class UpdateController;
struct DockWidget;

// The root object of the running application: it creates the desktop services and the store,
// launches the dock, and runs the one termination path for quitting and for signals.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // Creates the store on the user's data folder, or on `storageFile` when one is given.
    explicit AppDelegate(SingleInstance *instance, const QString &storageFile = {},
                         QObject *parent = nullptr);
    ~AppDelegate() override;

    // The running delegate, empty until launch completes.
    static AppDelegate *shared();

    AppStore &store() const { return *m_store; }
    DockController &dock();
    UpdateController &updates();

    // Launch steps: status item, hot keys, callbacks, exit guards, updates, onboarding,
    // appearance; then the docks may show.
    void launch();
    // Stops everything and saves; used by quitting and by SIGTERM, SIGINT and SIGHUP alike.
    void terminate();

    // The user opened the application again while it runs: a copy whose executable has been
    // replaced starts the new build, which then takes its place; otherwise the settings open.
    void reopen();
    void applyAppearance();
    void updatesAction();
    void restoreDockAction();

    // The secondary windows.
    void showSettings(const std::optional<QString> &section = std::nullopt);
    void showOnboarding();
    void showLibrary();
    void showFolderIcons();
    void editWidget(const DockWidget &widget);
    void editAppIcon(const QString &path, const QString &name);
    void showSpaces();
    void exportSpaceAction();
    // Files the desktop asks the program to open: a Space file opens in the Spaces window.
    void openFiles(const QStringList &paths);

    void showCommandBar();
    void hideCommandBar();
    // Shows the command bar unless it is open, then hides it.
    void commandBarAction();

    // Once launched.
    StatusItem *statusItem() const { return m_status.get(); }
    MenuBarPanel *menuBarPanel() const { return m_menuBarPanel.get(); }
    CommandBarWindow *commandBar() const { return m_commandBar.get(); }
    ShellWindows &windows() const { return *m_windows; }
    // A click on a tile: brings its app forward, shows its folder, runs its workflow, does
    // nothing for a spacer, or opens the widget's panel beside the pointer.
    void openWidget(const DockWidget &widget);
    // The pointer entered (inside) or left an app's icon: after a short rest on a running app's
    // icon, the panel of its windows opens, when window previews are on and no panel is open.
    void scheduleAppPreview(const QString &path, bool inside);
    // A window of the program is on screen: the widget panel, the command bar, the status item's
    // panel or any secondary window.
    bool hasActivePanel() const;
    // The one widget panel, also when closed; none before the first.
    WidgetPanelWindow *popover() const { return m_popover; }
    // Closes the widget panel and lets it go.
    void closeWidgetPanel();

private:
    void setupMenu();
    void setupApplicationMenu();
    void setupHotKey();

    std::unique_ptr<CredentialStore> m_credentials;
    std::unique_ptr<RunningAppsSource> m_runningApps;
    std::unique_ptr<CalendarBackend> m_calendar;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<Pasteboard> m_pasteboard;
    std::unique_ptr<SleepMonitor> m_sleep;
    std::unique_ptr<DockPreferenceAccess> m_dockPreferences;
    std::unique_ptr<Opener> m_opener;
    std::unique_ptr<FilePicker> m_filePicker;
    std::unique_ptr<AppActivator> m_activator;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<ScreenshotPortal> m_screenshots;
    std::unique_ptr<ColorSchemePreference> m_colorScheme;
    std::unique_ptr<Appearance> m_appearance;
    std::unique_ptr<AppStore> m_store;
    // The desktop facilities of the docks, made with the dock controller.
    std::unique_ptr<DisplayList> m_displays;
    std::unique_ptr<DockWindowSystem> m_dockWindows;
    std::unique_ptr<PointerMonitor> m_pointer;
    std::unique_ptr<FullScreenWatcher> m_fullScreen;
    std::unique_ptr<DockController> m_dock;
    std::unique_ptr<UpdateController> m_updates;
    std::unique_ptr<SignalGuard> m_signals;
    std::unique_ptr<KeyboardCleaningOverlays> m_cleaningOverlays;
    std::unique_ptr<ShellWindows> m_windows;
    std::unique_ptr<MenuBarPanel> m_menuBarPanel;
    std::unique_ptr<StatusItem> m_status;
    std::unique_ptr<ApplicationMenu> m_applicationMenu;
    std::unique_ptr<CommandBarWindow> m_commandBar;
    std::unique_ptr<HotKeys> m_hotKeyGrabs;
    std::unique_ptr<GlobalHotKeys> m_hotKeys;
    QPointer<SingleInstance> m_instance;
    QPointer<WidgetPanelWindow> m_popover;
    std::unique_ptr<ScheduledWork> m_hoverWork;
    bool m_terminated = false;
};
