#include "ui/shell/ShellCommands.h"

#include "services/handover/DockHandOver.h"
#include "services/updates/UpdateController.h"
#include "store/AppStore.h"
#include "ui/dock/DockController.h"
#include "ui/shell/CommandBarWindow.h"
#include "ui/shell/MenuBarPanel.h"
#include "ui/shell/ShellWindows.h"

ShellCommands::ShellCommands(AppStore &store, ShellWindows &windows, DockController &dock,
                             UpdateController &updates, Opener &opener, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_windows(windows)
    , m_dock(dock)
    , m_updates(updates)
    , m_opener(opener)
    , m_statusPanel(std::make_unique<MenuBarPanel>())
{
    connect(m_statusPanel.get(), &MenuBarPanel::perform, this, &ShellCommands::run);
    // Said as soon as the hand-over's thread answers.
    connect(&m_dock.handOver(), &DockHandOver::restored, this,
            [this](bool ownLayer, const std::optional<QString> &failure) {
                m_store.setError(failure        ? *failure
                                     : ownLayer ? DockHandOver::noDesktopDockSentence()
                                                : restoredSentence());
            });
}

ShellCommands::~ShellCommands() = default;

QString ShellCommands::restoredSentence()
{
    return QStringLiteral("The desktop dock settings have been restored.");
}

void ShellCommands::run(ShellCommand command)
{
    switch (command) {
    case ShellCommand::onboarding:
        m_windows.showOnboarding();
        return;
    case ShellCommand::settings:
        m_windows.showSettings();
        return;
    case ShellCommand::about:
        m_windows.showSettings(QStringLiteral("About"));
        return;
    case ShellCommand::toggleDock:
        m_dock.toggle();
        return;
    case ShellCommand::restoreDock:
        restoreDock();
        return;
    case ShellCommand::library:
        m_windows.showLibrary();
        return;
    case ShellCommand::folderIcons:
        m_windows.showFolderIcons();
        return;
    case ShellCommand::updates:
        checkForUpdates();
        return;
    case ShellCommand::commandBar:
        toggleCommandBar();
        return;
    case ShellCommand::spaces:
        m_windows.showSpaces();
        return;
    case ShellCommand::exportSpace:
        m_windows.exportSpace();
        return;
    case ShellCommand::quit:
        Q_EMIT quitRequested();
        return;
    }
}

void ShellCommands::setActions(const QList<QAction *> &actions)
{
    m_actions = actions;
    m_statusPanel->setActions(actions);
    if (m_commandBar) {
        m_commandBar->setActions(actions);
    }
}

void ShellCommands::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    m_statusPanel->setReduceMotion(reduceMotion);
    if (m_commandBar) {
        m_commandBar->setReduceMotion(reduceMotion);
    }
}

void ShellCommands::toggleStatusPanel(const QRect &area)
{
    m_statusPanel->toggle(area, m_store);
}

void ShellCommands::toggleCommandBar()
{
    if (m_commandBar && m_commandBar->isVisible()) {
        m_commandBar->hide();
        return;
    }
    if (!m_commandBar) {
        m_commandBar = std::make_unique<CommandBarWindow>(m_store, m_opener);
        m_commandBar->setActions(m_actions);
        m_commandBar->setReduceMotion(m_reduceMotion);
    }
    m_commandBar->show();
}

void ShellCommands::checkForUpdates()
{
    const std::optional<QString> notice = m_updates.notice();
    // Updates that are off for a reason say it; otherwise the controller checks, which does
    // nothing in a build that never checks or while a check is under way.
    if (notice && !m_updates.canCheck()) {
        // The answer shows in the settings' alert, where the user looks for the updates: the
        // window is on screen first, so the message is told there and nowhere else.
        m_windows.showSettings();
        m_store.setError(*notice);
        return;
    }
    m_updates.check();
}

void ShellCommands::restoreDock()
{
    // Our own layer is put back all the same, so that no recovery file is left behind.
    m_dock.handOver().restore();
}
