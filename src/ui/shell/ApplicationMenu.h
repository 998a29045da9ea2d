#pragma once

#include "ui/shell/ShellCommand.h"

#include <QList>
#include <QObject>

class QAction;
class QMenu;

// The program's main actions with their keys: Command Bar, Spaces, Settings, the widget library,
// updates and Quit, and Close for the active window. The desktop shows no menu bar for a program
// without a main window, so the items are offered as a "Halvorn" submenu of the program's own
// menus (the status item's and the dock's). The keys work through the actions given to each of
// the program's windows; those menus have the keyboard of no window, so their items show none.
class ApplicationMenu : public QObject
{
    Q_OBJECT

public:
    explicit ApplicationMenu(QObject *parent = nullptr);
    ~ApplicationMenu() override;

    // The application's items in menu order, the separator before Quit included.
    const QList<QAction *> &items() const { return m_items; }
    // A submenu titled "Halvorn" of these items, without their keys, for one of the program's
    // menus; owned by `parent` (or by the caller without one).
    QMenu *submenu(QWidget *parent = nullptr) const;
    // The same for the dock's menu, with "Folder Icons…" before the updates: on a desktop
    // without a status area that menu stands in for the status icon's, which holds it.
    QMenu *dockSubmenu(QWidget *parent = nullptr) const;
    // Every action with a key, Close included: Ctrl+, (Settings), Ctrl+N (Add Widgets), Ctrl+Q
    // (Quit) and Ctrl+W (Close).
    QList<QAction *> keyedActions() const;

    // Closes the window that has the keyboard: a pop-up (the command bar, the status panel) when
    // one is open, else the active window. Its own close handling decides what closing means.
    static void closeActiveWindow();

Q_SIGNALS:
    void command(ShellCommand command);

private:
    QMenu *makeSubmenu(QWidget *parent, bool folderIcons) const;

    QList<QAction *> m_items;
    QAction *m_close;
    QAction *m_folderIcons;
};
