/*
 * Builds the desktop services, the store, the updater, the docks and the shell, and joins them
 * with signals so that menus, hot keys and dock tiles all reach the same command objects.
 * Construction creates and connects; launch() then shows things and must follow it, because it
 * uses what the constructor body made. Configuration flows from the store: its layoutChanged
 * signal refreshes the docks, appearance, hot keys and status item. Quitting passes through
 * aboutToQuit and signals through SignalGuard, and both end in terminate(), which does its work
 * once. A benchmark run ends the process by itself instead.
 */
#include "app/AppDelegate.h"

#include "app/Benchmark.h"
#include "app/SignalGuard.h"
#include "app/SingleInstance.h"
#include "model/common/BuildInfo.h"
#include "model/common/DisplayText.h"
#include "platform/Clock.h"
#include "platform/Opener.h"
#include "platform/calendar/DesktopCalendar.h"
#include "platform/calendar/DesktopNotes.h"
#include "platform/clipboard/SystemPasteboard.h"
#include "platform/contacts/DesktopContacts.h"
#include "platform/dbus/AccessibilityPortal.h"
#include "platform/dbus/AtSpiBus.h"
#include "platform/dbus/ColorSchemePortal.h"
#include "platform/dbus/DBusNotifier.h"
#include "platform/dbus/LogindPower.h"
#include "platform/dbus/LogindSleepMonitor.h"
#include "platform/dbus/MprisBus.h"
#include "platform/dbus/ScreenshotPortal.h"
#include "platform/dbus/UPowerAccessorySensors.h"
#include "platform/files/DesktopEntry.h"
#include "platform/files/DesktopOpener.h"
#include "platform/files/LoginItem.h"
#include "platform/mail/DesktopMailbox.h"
#include "platform/secrets/SecretServiceCredentialStore.h"
#include "platform/system/DesktopPermissionProbes.h"
#include "platform/system/SysfsBacklight.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DesktopColormap.h"
#include "platform/x11/X11DisplayList.h"
#include "platform/x11/X11DockWindowSystem.h"
#include "platform/x11/X11FullScreenWatcher.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11KeyboardGrab.h"
#include "platform/x11/X11PointerMonitor.h"
#include "platform/x11/X11RunningApps.h"
#include "platform/x11/X11WindowActivation.h"
#include "platform/x11/X11WindowCapture.h"
#include "platform/x11/X11WindowControl.h"
#include "services/audio/AppVolumeRecovery.h"
#include "services/audio/ApplicationAudio.h"
#include "services/handover/DesktopDock.h"
#include "services/updates/FeedUpdater.h"
#include "services/updates/UpdateController.h"
#include "services/updates/UpdateEligibility.h"
#include "store/AppStore.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockController.h"
#include "ui/dock/DockPanel.h"
#include "ui/shell/ApplicationMenu.h"
#include "ui/shell/ClassicMenu.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/ErrorNotices.h"
#include "ui/shell/GlobalHotKeys.h"
#include "ui/shell/MenuBarPanel.h"
#include "ui/shell/ShellCommands.h"
#include "ui/shell/ShellWindows.h"
#include "ui/shell/StatusItem.h"
#include "ui/shell/TextFieldPaste.h"
#include "ui/shell/WidgetOpener.h"
#include "ui/system/KeyboardCleaningOverlay.h"
#include "ui/theme/Appearance.h"
#include "ui/updates/UpdateWindow.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTimer>

// C++ initialises members in the order the header declares them, not in the order of this list. So
// m_x11 must stay declared above whatever takes *m_x11, m_windowControl above m_displays, and
// m_colorScheme above m_appearance. Destruction runs the other way round. `instance` may be null;
// the signal guard then gets a null flag.
AppDelegate::AppDelegate(SingleInstance *instance, const QString &storageFile, QObject *parent)
    : QObject(parent)
    , m_signals(std::make_unique<SignalGuard>(instance ? &instance->endingFlag() : nullptr))
    , m_colormap(std::make_unique<X11DesktopColormap>())
    , m_x11(std::make_unique<X11Connection>())
    , m_credentials(std::make_unique<SecretServiceCredentialStore>())
    , m_runningApps(std::make_unique<X11RunningApps>(*m_x11, DesktopEntry::applicationFolders(),
                                                     QStringLiteral("/proc")))
    , m_calendar(std::make_unique<DesktopCalendar>())
    , m_notes(std::make_unique<DesktopNotes>())
    , m_mail(std::make_unique<DesktopMailbox>())
    , m_contacts(std::make_unique<DesktopContacts>())
    , m_notifier(std::make_unique<DBusNotifier>())
    , m_pasteboard(std::make_unique<SystemPasteboard>())
    , m_sleep(std::make_unique<LogindSleepMonitor>())
    , m_dockPreferences(std::make_unique<DesktopDockPreferences>())
    , m_opener(std::make_unique<DesktopOpener>())
    , m_filePicker(std::make_unique<DialogFilePicker>())
    , m_activator(std::make_unique<X11WindowActivation>(*m_x11))
    , m_loginItem(
          std::make_unique<LoginItem>(LoginItem::defaultFolder(), QCoreApplication::applicationFilePath()))
    , m_screenshots(std::make_unique<ScreenshotPortal>())
    , m_mediaPlayers(std::make_unique<MprisBus>())
    , m_windowCapture(std::make_unique<X11WindowCapture>(*m_x11))
    , m_permissions(std::make_unique<DesktopPermissionProbes>())
    , m_windowControl(std::make_unique<X11WindowControl>(*m_x11))
    , m_accessibilityBus(std::make_unique<AtSpiBus>())
    , m_keyboardGrab(std::make_unique<X11KeyboardGrab>(*m_x11))
    , m_backlight(std::make_unique<SysfsBacklight>())
    , m_power(std::make_unique<LogindPower>())
    , m_accessories(std::make_unique<UPowerAccessorySensors>())
    , m_colorScheme(std::make_unique<ColorSchemePortal>())
    , m_accessibility(std::make_unique<AccessibilityPortal>())
    , m_appearance(std::make_unique<Appearance>(*m_colorScheme))
    , m_displays(std::make_unique<X11DisplayList>(*m_x11, *m_windowControl))
    , m_dockWindows(std::make_unique<X11DockWindowSystem>(*m_x11))
    , m_pointer(std::make_unique<X11PointerMonitor>(*m_x11))
    , m_fullScreen(std::make_unique<X11FullScreenWatcher>(*m_x11))
    , m_updateNetwork(std::make_unique<QNetworkAccessManager>())
    , m_applicationMenu(std::make_unique<ApplicationMenu>())
    , m_hotKeyGrabs(std::make_unique<X11HotKeys>(*m_x11))
    , m_instance(instance)
{
    // Before the first window is made.
    QCoreApplication::instance()->installEventFilter(m_colormap.get());
    // The store gets plain pointers, while the members keep ownership. These services are declared
    // above m_store in the header, so the store is destroyed before them and its pointers stay
    // valid for its whole life.
    AppStoreEnvironment environment;
    environment.paths = DataPaths::standard();
    // A given storageFile replaces only the configuration file's path and makes the store
    // non-primary; with an empty one the standard path stays and primary is true.
    if (!storageFile.isEmpty()) {
        environment.paths.configFile = storageFile;
    }
    environment.primary = storageFile.isEmpty();
    environment.credentials = m_credentials.get();
    environment.runningApps = m_runningApps.get();
    environment.calendar = m_calendar.get();
    environment.notes = m_notes.get();
    environment.mail = m_mail.get();
    environment.contacts = m_contacts.get();
    environment.notifier = m_notifier.get();
    environment.pasteboard = m_pasteboard.get();
    environment.sleep = m_sleep.get();
    environment.opener = m_opener.get();
    environment.filePicker = m_filePicker.get();
    environment.activator = m_activator.get();
    environment.loginItem = m_loginItem.get();
    environment.screenshots = m_screenshots.get();
    environment.mediaPlayers = m_mediaPlayers.get();
    environment.windowCapture = m_windowCapture.get();
    environment.permissions = m_permissions.get();
    environment.windowControl = m_windowControl.get();
    environment.accessibilityBus = m_accessibilityBus.get();
    environment.keyboardGrab = m_keyboardGrab.get();
    environment.backlight = m_backlight.get();
    environment.power = m_power.get();
    environment.accessories = m_accessories.get();
    // The environment is moved away here, so code further down has to read its paths through
    // m_store->environment().
    m_store = std::make_unique<AppStore>(std::move(environment));
    // Started before the docks, windows and menus are made, since their constructors are handed
    // this store.
    m_store->start();
    m_textPaste = std::make_unique<TextFieldPaste>(*m_pasteboard);
    // Installed on the application object, the filter sees events for the program's objects in the
    // main thread. Qt runs the filter installed last first, so this one comes before the colormap
    // filter.
    QCoreApplication::instance()->installEventFilter(m_textPaste.get());
    connect(m_textPaste.get(), &TextFieldPaste::refused, m_store.get(),
            [store = m_store.get()](const QString &sentence) { store->setError(sentence); });
    // Apps whose volume this program held when it last ended unexpectedly get their levels back.
    const QString audioFolder = m_store->environment().paths.configurationFolder();
    // Only a recovery file that lists at least one app brings up the audio object at this point.
    // With an empty list the call is skipped, and existing() is checked for null wherever the
    // levels are handed back.
    if (!AppVolumeRecovery::read(QDir(audioFolder).filePath(QString::fromLatin1(AppVolumeRecovery::fileName)))
             .apps.isEmpty()) {
        ApplicationAudio::shared(audioFolder);
    }

    const QString bundle = UpdateInstallabilities::bundleOf(QCoreApplication::applicationDirPath());
    FeedUpdater::Setup updaterSetup;
    // Taken from the standard paths and not from the store's environment, so a storageFile does
    // not move the updater's settings.
    updaterSetup.settingsFile = DataPaths::standard().configurationFolder() + QStringLiteral("/updates.json");
    updaterSetup.bundle = bundle;
    updaterSetup.clock = &Clock::system();
    updaterSetup.network = m_updateNetwork.get();
    // The installation has been replaced (or put back): this copy ends and the program there
    // starts, waiting for this one to be gone.
    updaterSetup.relaunch = [this, program = QString(bundle + QStringLiteral("/bin/halvorn"))] {
        // With an instance, it is marked as ending before the hand-over begins, and the instance
        // does the starting. Without one, the program is started directly from the path worked out
        // at construction: a bundle of /opt/app gives /opt/app/bin/halvorn.
        if (m_instance) {
            m_instance->setEnding();
            m_instance->handOverToTheNewBuild();
        } else {
            QProcess::startDetached(program, {});
        }
        // Quitting waits for the next turn of the event loop, so the updater's call to this
        // function returns first. The quit then reaches terminate() through aboutToQuit.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };
    m_updater = std::make_unique<FeedUpdater>(std::move(updaterSetup));
    UpdateController::Setup updates;
    updates.info = BuildInfoReader::thisBuild();
    updates.bundle = bundle;
    updates.updater = m_updater.get();
    // True once Benchmark::prepare() has stored its options, so prepare() has to run before this
    // constructor.
    updates.benchmarking = Benchmark::options().has_value();
    updates.systemVersion = UpdateEligibility::systemVersion(UpdateEligibility::defaultOsReleaseFile());
    m_updates = std::make_unique<UpdateController>(std::move(updates));
    m_updateWindow = std::make_unique<UpdateWindow>(*m_updater);
    // A plain pointer to an object owned here; the destructor resets it before m_updates is
    // destroyed.
    UpdateController::setCurrent(m_updates.get());

    // The controller holds on to services owned by this class. It comes before the windows, which
    // need its hand-over object, and before the commands and notices, which are given the dock as
    // well.
    m_dock = std::make_unique<DockController>(
        *m_store, *m_dockPreferences,
        DockServices { *m_displays, *m_dockWindows, *m_pointer, *m_fullScreen, Clock::system() });
    m_cleaningOverlays = std::make_unique<KeyboardCleaningOverlays>(m_store->cleaner());
    m_windows = std::make_unique<ShellWindows>(*m_store, *m_filePicker);
    m_windows->setDockHandOver(&m_dock->handOver());
    // Worked out anew on each call, so the answer follows the docks as they move and hide. Only
    // panels both visible and revealed count: with docks on two displays and one of them slid
    // away, the list holds one rectangle.
    m_windows->setDockFrames([this] {
        QList<QRect> frames;
        for (const QString &display : m_dock ? m_dock->panelDisplays() : QStringList()) {
            const DockPanel *panel = m_dock->panel(display);
            if (panel && panel->isVisible() && panel->isRevealed()) {
                frames.append(panel->frameGeometry());
            }
        }
        return frames;
    });
    m_opener->whenUnshown([store = m_store.get()](const QString &folder) {
        store->setError(
            QStringLiteral("Your desktop could not show this in its folder; open %1 in your file manager.")
                .arg(DisplayText::isolated(folder)));
    });
    m_commands = std::make_unique<ShellCommands>(*m_store, *m_windows, *m_dock, *m_updates, *m_opener);
    m_widgets = std::make_unique<WidgetOpener>(*m_store, *m_windows, Clock::system());
    m_status = std::make_unique<StatusItem>(*m_store);
    m_dockStatusMenu = std::make_unique<ClassicMenu>(*m_store);
    m_notices = std::make_unique<ErrorNotices>(*m_store, *m_windows, *m_widgets, m_dock.get());
    m_hotKeys = std::make_unique<GlobalHotKeys>(*m_store, *m_hotKeyGrabs);

    // The application menu's keys work in every window of the program.
    const QList<QAction *> keys = m_applicationMenu->keyedActions();
    // All three receive the same QAction objects, so a change to one action shows wherever it is
    // used.
    m_windows->setActions(keys);
    m_commands->setActions(keys);
    m_widgets->setActions(keys);

    // Every menu asks the one dispatcher; the status item's plain click opens its panel.
    connect(m_status.get(), &StatusItem::command, m_commands.get(), &ShellCommands::run);
    connect(m_dockStatusMenu.get(), &ClassicMenu::command, m_commands.get(), &ShellCommands::run);
    connect(m_status.get(), &StatusItem::panelRequested, m_commands.get(), &ShellCommands::toggleStatusPanel);
    // Hides the status panel as the menu opens, so the two do not stand open together.
    connect(m_status.get(), &StatusItem::menuOpening, &m_commands->statusPanel(), &MenuBarPanel::hide);
    connect(m_applicationMenu.get(), &ApplicationMenu::command, m_commands.get(), &ShellCommands::run);
    connect(m_commands.get(), &ShellCommands::quitRequested, qApp, &QCoreApplication::quit);
    connect(m_hotKeys.get(), &GlobalHotKeys::docksToggled, m_dock.get(), &DockController::toggle);
    // Goes through run() like the menu commands, so the hot key and the menus share one path.
    connect(m_hotKeys.get(), &GlobalHotKeys::commandBarToggled, m_commands.get(),
            [this] { m_commands->run(ShellCommand::commandBar); });

    DockActions &actions = m_dock->actions();
    // The menu belongs to m_dockStatusMenu; the dock actions receive only its address.
    actions.setStatusMenu(&m_dockStatusMenu->menu());
    actions.setApplicationItems(m_applicationMenu->ownItems());
    connect(&actions, &DockActions::commandRequested, m_commands.get(), &ShellCommands::run);
    connect(&actions, &DockActions::openRequested, m_widgets.get(), &WidgetOpener::open);
    connect(&actions, &DockActions::appPreviewRequested, m_widgets.get(), &WidgetOpener::scheduleAppPreview);
    connect(&actions, &DockActions::editRequested, m_windows.get(), &ShellWindows::editWidget);
    connect(&actions, &DockActions::appIconRequested, m_windows.get(), &ShellWindows::editAppIcon);
    // The docks stay in view and keep still while a widget panel, the editor or the library is open.
    connect(m_windows.get(), &ShellWindows::activePanelChanged, &actions, &DockActions::setPanelActive);
    connect(m_windows.get(), &ShellWindows::onboardingFinished, m_dock.get(), &DockController::refresh);
    connect(m_windows.get(), &ShellWindows::onboardingWantsDocks, m_dock.get(), &DockController::showDocks);
    connect(m_dock.get(), &DockController::laidOut, m_windows.get(), &ShellWindows::keepClearOfDocks);
    connect(m_updates.get(), &UpdateController::replacementPending, this, [this] {
        // m_terminated stays false here, so terminate() repeats these three steps when the program
        // quits. Each of them must therefore bear being called twice.
        if (ApplicationAudio *audio = ApplicationAudio::existing()) {
            audio->finish();
        }
        m_store->shutdown();
        m_dock->shutdown();
    });
    connect(m_accessibility.get(), &AccessibilityPreference::changed, this, &AppDelegate::applyAccessibility);
    // The signal reports later changes only, so the present settings are applied once by hand.
    // This has to come after the commands, widgets, windows and dock are made, because the method
    // uses all four.
    applyAccessibility();

    if (m_instance) {
        // Queued, like the two connections below, so the handler runs from the event loop and not
        // inside the instance's own signal. A quit() called before the loop runs would have no
        // effect.
        connect(m_instance, &SingleInstance::quitRequested, qApp, &QCoreApplication::quit,
                Qt::QueuedConnection);
        // A later launch of this build asks this copy to come forward: the user opened it again.
        connect(m_instance, &SingleInstance::activateRequested, this, &AppDelegate::reopen,
                Qt::QueuedConnection);
        connect(
            m_instance, &SingleInstance::openRequested, this,
            [this](const QString &path) { openFiles({ path }); }, Qt::QueuedConnection);
    }
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::terminate);
    // Announced from the event loop, so only once everything here is made and launched.
    connect(m_signals.get(), &SignalGuard::received, this, [this] {
        // exit() makes the event loop emit aboutToQuit, which calls terminate() a second time;
        // that call returns at once because m_terminated is already set.
        terminate();
        QCoreApplication::exit(0);
    });
}

// Does not call terminate(): stopping and saving belong to the quit and signal paths, before the
// members are destroyed.
AppDelegate::~AppDelegate()
{
    UpdateController::setCurrent(nullptr);
    // A keyring call can still be under way on the keychain's own thread, which nobody waits
    // for: the credential store it calls stays until the process ends.
    static_cast<void>(m_credentials.release());
}

void AppDelegate::launch()
{
    m_status->setVisible(m_store->config().desktopOptions().showMenuBarIcon);
    m_hotKeys->setup();
    // Connected after the first status item and hot key setup; from here on layoutChanged()
    // repeats those steps for every layout change.
    connect(m_store.get(), &AppStore::layoutChanged, this, &AppDelegate::layoutChanged);

    if (!m_store->config().onboardingComplete) {
        m_windows->showOnboarding();
    }
    applyAppearance();

    // The docks appear once launching has finished.
    QTimer::singleShot(0, this, [this] { m_dock->setMayShow(true); });
    // A benchmark measures from here and ends the process itself.
    Benchmark::arm(*m_permissions, [this] {
        if (ApplicationAudio *audio = ApplicationAudio::existing()) {
            audio->finish();
        }
        m_dock->shutdown();
    });
}

void AppDelegate::terminate()
{
    if (m_terminated) {
        return;
    }
    // Set before the work starts, so a call arriving while the steps below run returns at once.
    m_terminated = true;
    // From now on a later launch waits for this copy to end instead of handing itself to it.
    if (m_instance) {
        m_instance->setEnding();
    }
    // Every app gets its own levels back before the store goes.
    if (ApplicationAudio *audio = ApplicationAudio::existing()) {
        audio->finish();
    }
    m_store->shutdown();
    m_dock->shutdown();
    m_hotKeyGrabs->clear();
}

void AppDelegate::reopen()
{
    // A copy running a benchmark never answers later launches, so this is always a normal run.
    if (m_instance && m_instance->isStale()) {
        // Nothing here quits this copy; the settings are simply not opened.
        m_instance->handOverToTheNewBuild();
        return;
    }
    m_commands->run(ShellCommand::settings);
}

void AppDelegate::openFiles(const QStringList &paths)
{
    m_windows->openFiles(paths);
}

void AppDelegate::applyAppearance()
{
    m_appearance->setChoice(m_store->config().appAppearance);
}

void AppDelegate::applyAccessibility()
{
    // Read once, so the shell parts and the docks work from the same values. The shell parts take
    // only the reduced motion flag, while the dock actions take the whole set.
    const AccessibilitySettings settings = m_accessibility->settings();
    m_commands->setReduceMotion(settings.reduceMotion);
    m_widgets->setReduceMotion(settings.reduceMotion);
    m_windows->setReduceMotion(settings.reduceMotion);
    m_dock->actions().setAccessibility(settings);
}

// Does not look at what changed: everything that follows the configuration is set again, so each
// of these calls must be harmless when its own setting is the same as before.
void AppDelegate::layoutChanged()
{
    m_dock->refresh();
    applyAppearance();
    m_hotKeys->setup();
    m_status->setVisible(m_store->config().desktopOptions().showMenuBarIcon);
}
