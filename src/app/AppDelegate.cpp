#include "app/AppDelegate.h"

#include "app/SignalGuard.h"
#include "app/SingleInstance.h"
#include "services/handover/DockPreferences.h"
#include "model/WidgetOpening.h"
#include "platform/Clock.h"
#include "platform/Opener.h"
#include "platform/calendar/EdsCalendarBackend.h"
#include "platform/clipboard/SystemPasteboard.h"
#include "platform/dbus/ColorSchemePortal.h"
#include "platform/dbus/DBusNotifier.h"
#include "platform/dbus/LogindSleepMonitor.h"
#include "platform/dbus/ScreenshotPortal.h"
#include "platform/files/DesktopEntry.h"
#include "platform/files/DesktopOpener.h"
#include "platform/files/LoginItem.h"
#include "platform/secrets/SecretServiceCredentialStore.h"
#include "platform/x11/X11DisplayList.h"
#include "platform/x11/X11DockWindowSystem.h"
#include "platform/x11/X11FullScreenWatcher.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11PointerMonitor.h"
#include "platform/x11/X11RunningApps.h"
#include "platform/x11/X11WindowActivation.h"
#include "store/AppStore.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockController.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/shell/ApplicationMenu.h"
#include "ui/shell/CommandBarWindow.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/GlobalHotKeys.h"
#include "ui/shell/MenuBarPanel.h"
#include "ui/shell/ShellWindows.h"
#include "ui/shell/StatusItem.h"
#include "ui/shell/WidgetPanelWindow.h"
#include "ui/system/KeyboardCleaningOverlay.h"
#include "ui/theme/Appearance.h"
#include "services/updates/UpdateController.h"
#include "services/windows/AppActivation.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

QPointer<AppDelegate> sharedDelegate;

// How long the pointer rests on a running app's icon before its windows are shown.
constexpr auto previewDelay = 400ms;

} // namespace

AppDelegate::AppDelegate(SingleInstance *instance, const QString &storageFile, QObject *parent)
    : QObject(parent)
    , m_credentials(std::make_unique<SecretServiceCredentialStore>())
    , m_runningApps(
          std::make_unique<X11RunningApps>(DesktopEntry::applicationFolders(), QStringLiteral("/proc")))
    , m_calendar(std::make_unique<EdsCalendarBackend>())
    , m_notifier(std::make_unique<DBusNotifier>())
    , m_pasteboard(std::make_unique<SystemPasteboard>())
    , m_sleep(std::make_unique<LogindSleepMonitor>())
    , m_dockPreferences(std::make_unique<DockPreferences>(DockPreferences::defaultFolder()))
    , m_opener(std::make_unique<DesktopOpener>())
    , m_filePicker(std::make_unique<DialogFilePicker>())
    , m_activator(std::make_unique<X11WindowActivation>())
    , m_loginItem(
          std::make_unique<LoginItem>(LoginItem::defaultFolder(), QCoreApplication::applicationFilePath()))
    , m_screenshots(std::make_unique<ScreenshotPortal>())
    , m_colorScheme(std::make_unique<ColorSchemePortal>())
    , m_appearance(std::make_unique<Appearance>(*m_colorScheme))
    , m_instance(instance)
{
    AppStoreEnvironment environment;
    environment.paths = DataPaths::standard();
    if (!storageFile.isEmpty()) {
        environment.paths.configFile = storageFile;
    }
    environment.primary = storageFile.isEmpty();
    environment.credentials = m_credentials.get();
    environment.runningApps = m_runningApps.get();
    environment.calendar = m_calendar.get();
    environment.notifier = m_notifier.get();
    environment.pasteboard = m_pasteboard.get();
    environment.sleep = m_sleep.get();
    environment.opener = m_opener.get();
    environment.filePicker = m_filePicker.get();
    environment.activator = m_activator.get();
    environment.loginItem = m_loginItem.get();
    environment.screenshots = m_screenshots.get();
    m_store = std::make_unique<AppStore>(std::move(environment));
    m_store->start();
    m_cleaningOverlays = std::make_unique<KeyboardCleaningOverlays>(m_store->cleaner());
    m_windows = std::make_unique<ShellWindows>(*m_store, *m_filePicker);
    connect(m_windows.get(), &ShellWindows::onboardingFinished, this, [this] { dock().refresh(); });
    // The docks stay in view and keep still while any window of the program is open.
    connect(m_windows.get(), &ShellWindows::activePanelChanged, this, [this](bool active) {
        if (m_dock) {
            m_dock->actions().setPanelActive(active);
        }
    });
    m_menuBarPanel = std::make_unique<MenuBarPanel>();

    if (m_instance) {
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
}

AppDelegate::~AppDelegate() = default;

AppDelegate *AppDelegate::shared()
{
    return sharedDelegate;
}

DockController &AppDelegate::dock()
{
    if (!m_dock) {
        m_displays = std::make_unique<X11DisplayList>();
        m_dockWindows = std::make_unique<X11DockWindowSystem>();
        m_pointer = std::make_unique<X11PointerMonitor>();
        m_fullScreen = std::make_unique<X11FullScreenWatcher>();
        m_dock = std::make_unique<DockController>(
            *m_store, *m_dockPreferences,
            DockServices { *m_displays, *m_dockWindows, *m_pointer, *m_fullScreen, Clock::system() });
        DockActions &actions = m_dock->actions();
        // Onboarding may be open before the docks exist.
        actions.setPanelActive(hasActivePanel());
        connect(&actions, &DockActions::openRequested, this, &AppDelegate::openWidget);
        connect(&actions, &DockActions::appPreviewRequested, this, &AppDelegate::scheduleAppPreview);
        connect(&actions, &DockActions::settingsRequested, this, [this] { showSettings(); });
        connect(&actions, &DockActions::addRequested, this, &AppDelegate::showLibrary);
        connect(&actions, &DockActions::editRequested, this, [this](const DockWidget &widget) {
            closeWidgetPanel();
            editWidget(widget);
        });
        connect(&actions, &DockActions::appIconRequested, this,
                [this](const QString &path, const QString &name) {
                    closeWidgetPanel();
                    editAppIcon(path, name);
                });
    }
    return *m_dock;
}

UpdateController &AppDelegate::updates()
{
    if (!m_updates) {
        m_updates = std::make_unique<UpdateController>();
        connect(m_updates.get(), &UpdateController::replacementPending, this, [this] {
            store().shutdown();
            dock().shutdown();
        });
    }
    return *m_updates;
}

void AppDelegate::launch()
{
    sharedDelegate = this;
    setupMenu();
    setupApplicationMenu();
    setupHotKey();

    connect(m_store.get(), &AppStore::layoutChanged, this, [this] {
        dock().refresh();
        applyAppearance();
        setupHotKey();
        m_status->setVisible(store().config().desktopOptions().showMenuBarIcon);
    });

    m_signals = std::make_unique<SignalGuard>();
    connect(m_signals.get(), &SignalGuard::received, this, [this] {
        terminate();
        QCoreApplication::exit(0);
    });

    updates();
    if (!m_store->config().onboardingComplete) {
        showOnboarding();
    }
    applyAppearance();

    // The docks appear once launching has finished.
    QTimer::singleShot(0, this, [this] { dock().setMayShow(true); });
}

void AppDelegate::terminate()
{
    if (m_terminated) {
        return;
    }
    m_terminated = true;
    m_store->shutdown();
    dock().shutdown();
    if (m_hotKeyGrabs) {
        m_hotKeyGrabs->clear();
    }
}

void AppDelegate::applyAppearance()
{
    m_appearance->setChoice(m_store->config().appAppearance);
}

void AppDelegate::setupMenu()
{
    m_status = std::make_unique<StatusItem>(*m_store);
    connect(m_status.get(), &StatusItem::menuOpening, m_menuBarPanel.get(), &MenuBarPanel::hide);
    connect(m_status.get(), &StatusItem::panelRequested, this,
            [this](const QRect &area) {
                m_menuBarPanel->toggle(area, *m_store);
                m_windows->watch(m_menuBarPanel->window());
            });
    connect(m_status.get(), &StatusItem::command, this, [this](StatusItem::Command command) {
        switch (command) {
        case StatusItem::Command::setup:
            showOnboarding();
            break;
        case StatusItem::Command::settings:
            showSettings();
            break;
        case StatusItem::Command::toggleDock:
            dock().toggle();
            break;
        case StatusItem::Command::restoreDock:
            restoreDockAction();
            break;
        case StatusItem::Command::library:
            showLibrary();
            break;
        case StatusItem::Command::folderIcons:
            showFolderIcons();
            break;
        case StatusItem::Command::updates:
            updatesAction();
            break;
        case StatusItem::Command::about:
            showSettings(QStringLiteral("About"));
            break;
        case StatusItem::Command::quit:
            QCoreApplication::quit();
            break;
        }
    });
    connect(m_menuBarPanel.get(), &MenuBarPanel::perform, this, [this](MenuBarPanelView::Action action) {
        switch (action) {
        case MenuBarPanelView::Action::settings:
            showSettings();
            break;
        case MenuBarPanelView::Action::library:
            showLibrary();
            break;
        case MenuBarPanelView::Action::folderIcons:
            showFolderIcons();
            break;
        case MenuBarPanelView::Action::updates:
            updatesAction();
            break;
        case MenuBarPanelView::Action::restoreDock:
            restoreDockAction();
            break;
        case MenuBarPanelView::Action::onboarding:
            showOnboarding();
            break;
        case MenuBarPanelView::Action::quit:
            QCoreApplication::quit();
            break;
        }
    });
    m_status->setVisible(m_store->config().desktopOptions().showMenuBarIcon);
}

void AppDelegate::setupApplicationMenu()
{
    m_applicationMenu = std::make_unique<ApplicationMenu>();
    m_windows->setActions(m_applicationMenu->keyedActions());
    connect(m_applicationMenu.get(), &ApplicationMenu::command, this,
            [this](ApplicationMenu::Command command) {
                switch (command) {
                case ApplicationMenu::Command::commandBar:
                    commandBarAction();
                    break;
                case ApplicationMenu::Command::spaces:
                    showSpaces();
                    break;
                case ApplicationMenu::Command::exportSpace:
                    exportSpaceAction();
                    break;
                case ApplicationMenu::Command::settings:
                    showSettings();
                    break;
                case ApplicationMenu::Command::library:
                    showLibrary();
                    break;
                case ApplicationMenu::Command::updates:
                    updatesAction();
                    break;
                case ApplicationMenu::Command::quit:
                    QCoreApplication::quit();
                    break;
                }
            });
}

void AppDelegate::setupHotKey()
{
    if (!m_hotKeys) {
        m_hotKeyGrabs = std::make_unique<X11HotKeys>();
        m_hotKeys = std::make_unique<GlobalHotKeys>(*m_store, *m_hotKeyGrabs);
        connect(m_hotKeys.get(), &GlobalHotKeys::docksToggled, this, [this] { dock().toggle(); });
        connect(m_hotKeys.get(), &GlobalHotKeys::commandBarToggled, this, &AppDelegate::commandBarAction);
    }
    m_hotKeys->setup();
}

void AppDelegate::showOnboarding()
{
    m_windows->showOnboarding();
}

void AppDelegate::reopen()
{
    // A copy running a benchmark never answers later launches, so this is always a normal run.
    if (m_instance && m_instance->isStale()) {
        m_instance->handOverToTheNewBuild();
        return;
    }
    showSettings();
}

void AppDelegate::showSettings(const std::optional<QString> &section)
{
    m_windows->showSettings(section);
}

void AppDelegate::showLibrary()
{
    m_windows->showLibrary();
}

void AppDelegate::showFolderIcons()
{
    m_windows->showFolderIcons();
}

void AppDelegate::editWidget(const DockWidget &widget)
{
    m_windows->editWidget(widget);
}

void AppDelegate::editAppIcon(const QString &path, const QString &name)
{
    m_windows->editAppIcon(path, name);
}

void AppDelegate::showSpaces()
{
    m_windows->showSpaces();
}

void AppDelegate::exportSpaceAction()
{
    m_windows->exportSpace();
}

void AppDelegate::openFiles(const QStringList &paths)
{
    m_windows->openFiles(paths);
}

void AppDelegate::showCommandBar()
{
    if (!m_commandBar) {
        m_commandBar = std::make_unique<CommandBarWindow>(*m_store, *m_opener);
    }
    m_commandBar->show();
    m_windows->watch(m_commandBar->window());
}

void AppDelegate::hideCommandBar()
{
    if (m_commandBar) {
        m_commandBar->hide();
    }
}

void AppDelegate::commandBarAction()
{
    if (m_commandBar && m_commandBar->isVisible()) {
        hideCommandBar();
    } else {
        showCommandBar();
    }
}

void AppDelegate::updatesAction()
{
    UpdateController &controller = updates();
    const std::optional<QString> notice = controller.notice();
    if (notice && !controller.canCheck()) {
        m_store->setError(*notice);
        return;
    }
    controller.check();
}

void AppDelegate::restoreDockAction()
{
    try {
        dock().suppressor().restore();
        m_store->setError(QStringLiteral("The macOS Dock settings have been restored."));
    } catch (const std::exception &failure) {
        m_store->setError(QString::fromUtf8(failure.what()));
    }
}

void AppDelegate::openWidget(const DockWidget &widget)
{
    const WidgetOpening opening = WidgetOpening::of(widget, m_store->config());
    const AppStoreEnvironment &environment = m_store->environment();
    switch (opening.action) {
    case WidgetOpening::Action::bringApp:
        AppActivation::bring(opening.path, m_store->runningApps(), environment.activator, environment.opener);
        return;
    case WidgetOpening::Action::showFolder:
        // Opened as a click on it would be: a path that has become a program is shown, not run.
        if (environment.opener) {
            environment.opener->open(opening.path);
        }
        return;
    case WidgetOpening::Action::nothing:
        return;
    case WidgetOpening::Action::runWorkflow:
        m_store->runWorkflow(opening.steps);
        return;
    case WidgetOpening::Action::openPanel:
        break;
    }

    closeWidgetPanel();
    auto *panel = new WidgetPanelWindow(*m_store, widget);
    m_popover = panel;
    m_windows->watch(panel);
    // Sections ask from inside their own click handlers: close once those have returned.
    connect(&panel->panel(), &WidgetPanel::closeRequested, this, &AppDelegate::closeWidgetPanel,
            Qt::QueuedConnection);
    connect(
        &panel->panel(), &WidgetPanel::folderIconsRequested, this,
        [this] {
            closeWidgetPanel();
            showFolderIcons();
        },
        Qt::QueuedConnection);
    connect(&panel->panel(), &WidgetPanel::editRequested, this, [this](const DockWidget &edited) {
        closeWidgetPanel();
        editWidget(edited);
    });
    const DockConfiguration &configuration = m_store->config();
    const bool topDock
        = configuration.position == QLatin1String("top") || configuration.layout == DockLayout::revealTop;
    panel->present(QCursor::pos(), topDock);
}

void AppDelegate::scheduleAppPreview(const QString &path, bool inside)
{
    m_hoverWork.reset();
    if (!inside || !m_store->config().desktopOptions().windowPreviews || hasActivePanel()) {
        return;
    }
    if (!DesktopEntry::read(path)) {
        return;
    }
    const QString identifier = DesktopEntry::idForPath(path);
    const QList<RunningApp> &running = m_store->runningApps();
    const bool runs = std::any_of(running.cbegin(), running.cend(), [&](const RunningApp &app) {
        return !identifier.isEmpty() && app.bundleIdentifier == identifier;
    });
    if (!runs) {
        return;
    }
    const QPointer<AppDelegate> self(this);
    m_hoverWork = Clock::system().schedule(previewDelay, [self, identifier] {
        if (!self) {
            return;
        }
        DockWidget windows { QUuid::createUuid(),
                             QStringLiteral("topApps"),
                             QStringLiteral("App Windows"),
                             { { QStringLiteral("bundleID"), identifier } } };
        self->openWidget(windows);
    });
}

bool AppDelegate::hasActivePanel() const
{
    return m_windows->hasActivePanel();
}

void AppDelegate::closeWidgetPanel()
{
    if (!m_popover) {
        return;
    }
    WidgetPanelWindow *panel = m_popover;
    m_popover = nullptr;
    panel->close();
    panel->deleteLater();
}
