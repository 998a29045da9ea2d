#include "app/AppDelegate.h"

#include "app/SignalGuard.h"
#include "app/SingleInstance.h"
#include "dock/DockPreferences.h"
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
#include "platform/x11/X11PointerMonitor.h"
#include "platform/x11/X11RunningApps.h"
#include "platform/x11/X11WindowActivation.h"
#include "store/AppStore.h"
#include "ui/dock/DockActions.h"
#include "ui/dock/DockController.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/WidgetPanelWindow.h"
#include "ui/theme/Appearance.h"
#include "updates/UpdateController.h"
#include "windows/AppActivation.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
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

    if (m_instance) {
        connect(m_instance, &SingleInstance::quitRequested, qApp, &QCoreApplication::quit,
                Qt::QueuedConnection);
        // A later launch of this build asks this copy to come forward: the user opened it again.
        connect(m_instance, &SingleInstance::activateRequested, this, &AppDelegate::reopen,
                Qt::QueuedConnection);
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
        connect(&actions, &DockActions::openRequested, this, &AppDelegate::openWidget);
        connect(&actions, &DockActions::appPreviewRequested, this, &AppDelegate::scheduleAppPreview);
        connect(&actions, &DockActions::settingsRequested, this, &AppDelegate::showSettings);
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
    setupHotKey();

    connect(m_store.get(), &AppStore::layoutChanged, this, [this] {
        dock().refresh();
        applyAppearance();
        setupHotKey();
        if (m_status) {
            m_status->setVisible(store().config().desktopOptions().showMenuBarIcon);
        }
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
}

void AppDelegate::applyAppearance()
{
    m_appearance->setChoice(m_store->config().appAppearance);
}

void AppDelegate::setupMenu()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    m_menu = std::make_unique<QMenu>();
    m_menu->addAction(QStringLiteral("Restore the macOS Dock"), this, &AppDelegate::restoreDockAction);
    m_menu->addAction(QStringLiteral("Check for Updates…"), this, &AppDelegate::updatesAction);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Quit Halvorn"), qApp, &QCoreApplication::quit);
    m_status = new QSystemTrayIcon(QApplication::windowIcon(), this);
    m_status->setToolTip(QStringLiteral("Halvorn"));
    m_status->setContextMenu(m_menu.get());
    m_status->setVisible(m_store->config().desktopOptions().showMenuBarIcon);
}

void AppDelegate::setupHotKey()
{
    // The global hot keys arrive with the shortcut settings; nothing is registered yet.
}

void AppDelegate::showOnboarding()
{
    // The onboarding window arrives with the settings window.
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

void AppDelegate::showSettings()
{
    // The settings window arrives with the settings subsystem.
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
    connect(panel, &WidgetPanelWindow::visibilityChanged, this,
            [this] { dock().actions().setPanelActive(hasActivePanel()); });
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
    return m_popover && m_popover->isVisible();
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
    if (m_dock) {
        m_dock->actions().setPanelActive(hasActivePanel());
    }
}
