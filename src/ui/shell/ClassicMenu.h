#pragma once

#include "ui/shell/ShellCommand.h"

#include <QList>
#include <QObject>
#include <memory>

class AppStore;
class QAction;
class QKeySequence;
class QMenu;

// The status item's classic menu: Continue Setup…, Settings…, the Layout submenu (the layouts,
// Show / Hide Dock, Restore the Desktop Dock), the Help submenu (Add Widgets…, Folder Icons…,
// Check for Updates…, About Halvorn) and Quit Halvorn. Its layout items switch the layout
// themselves; its other items ask for commands. Settings…, Add Widgets… and Quit show their
// keys (Ctrl+, Ctrl+N and Ctrl+Q), which act while any of its menus is open.
class ClassicMenu : public QObject
{
    Q_OBJECT

public:
    explicit ClassicMenu(AppStore &store, QObject *parent = nullptr);
    ~ClassicMenu() override;

    // Titled "Halvorn", for where it is offered as a submenu.
    QMenu &menu() const { return *m_menu; }
    // Hides the setup item once onboarding is complete and ticks the configured layout.
    void update();

Q_SIGNALS:
    void command(ShellCommand command);

private:
    QAction *addCommand(QMenu &menu, const QString &title, ShellCommand command, const QString &symbol = {});
    // The item's key, shown beside it and acting while one of the menus is open.
    void giveKey(QAction *item, const QKeySequence &key);

    AppStore &m_store;
    std::unique_ptr<QMenu> m_menu;
    QList<QMenu *> m_menus;
    QAction *m_setup = nullptr;
    QList<QAction *> m_layouts;
};
