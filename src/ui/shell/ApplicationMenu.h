#pragma once

#include "ui/shell/ShellCommand.h"

#include <QList>
#include <QObject>

class QAction;

// The program's main actions with their keys: Command Bar, Spaces, Settings, the widget library,
// updates and Quit, and Close for the active window. The desktop shows no menu bar for a program
// without a main window: the keys work through the actions given to each of the program's
// windows, and the items no other menu offers are offered by the dock's menu.
class ApplicationMenu : public QObject
{
    Q_OBJECT

public:
    explicit ApplicationMenu(QObject *parent = nullptr);
    ~ApplicationMenu() override;

    // The application's items in menu order, the separator before Quit included.
    const QList<QAction *> &items() const { return m_items; }
    // The items that only this menu offers: Command Bar, Open a Space… and Save This Dock as a
    // Space….
    const QList<QAction *> &ownItems() const { return m_own; }
    // Every action with a key, Close included: Ctrl+, (Settings), Ctrl+N (Add Widgets), Ctrl+Q
    // (Quit) and Ctrl+W (Close).
    QList<QAction *> keyedActions() const;

    // Closes the window that has the keyboard: a pop-up (the command bar, the status panel) when
    // one is open, else the active window. Its own close handling decides what closing means.
    static void closeActiveWindow();

Q_SIGNALS:
    void command(ShellCommand command);

private:
    QList<QAction *> m_items;
    QList<QAction *> m_own;
    QAction *m_close;
};
