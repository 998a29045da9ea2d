#pragma once

#include "ui/shell/ShellCommand.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <memory>

class AppStore;
class CommandBarWindow;
class DockController;
class MenuBarPanel;
class Opener;
class QAction;
class ShellWindows;
class UpdateController;

// Carries out what the program's menus ask of it (ShellCommand), whichever menu asked: the
// status item's menu and panel, the application menu and the dock's menu. It also owns the two
// pop-ups that commands and the status item open: the command bar and the status panel.
class ShellCommands : public QObject
{
    Q_OBJECT

public:
    ShellCommands(AppStore &store, ShellWindows &windows, DockController &dock, UpdateController &updates,
                  Opener &opener, QObject *parent = nullptr);
    ~ShellCommands() override;

    void run(ShellCommand command);

    // The application menu's keys, given to the pop-ups so they work while one has the keyboard.
    void setActions(const QList<QAction *> &actions);
    // The desktop asks for reduced motion: the status panel and the command bar move less.
    void setReduceMotion(bool reduceMotion);
    // The status item was clicked: the status panel opens under `area` (the pointer when empty),
    // or closes when it is open.
    void toggleStatusPanel(const QRect &area);
    MenuBarPanel &statusPanel() const { return *m_statusPanel; }
    // The command bar, none before its first opening.
    CommandBarWindow *commandBar() const { return m_commandBar.get(); }

    // The sentence the store shows once the desktop dock's settings are back.
    static QString restoredSentence();

Q_SIGNALS:
    // Quit was chosen: the application runs its termination.
    void quitRequested();

private:
    void toggleCommandBar();
    // Checks for updates, or explains why they come from elsewhere and opens the settings.
    void checkForUpdates();
    void restoreDock();

    AppStore &m_store;
    ShellWindows &m_windows;
    DockController &m_dock;
    UpdateController &m_updates;
    Opener &m_opener;
    QList<QAction *> m_actions;
    bool m_reduceMotion = false;
    std::unique_ptr<MenuBarPanel> m_statusPanel;
    std::unique_ptr<CommandBarWindow> m_commandBar;
};
