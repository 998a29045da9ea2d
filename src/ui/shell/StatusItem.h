#pragma once

#include "ui/shell/ShellCommand.h"

#include <QObject>
#include <QRect>
#include <memory>

class AppStore;
class ApplicationMenu;
class QAction;
class QMenu;
class QSystemTrayIcon;

// The program's handle in the desktop's status area: a left click asks for the status panel, a
// right click (or any click when the classic menu is chosen) opens the classic menu. The
// classic menu's layout items switch the layout themselves; its other items ask for commands,
// and its "Halvorn" submenu is the application menu. Its icons take the menu's text
// colour.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    StatusItem(AppStore &store, const ApplicationMenu &application, QObject *parent = nullptr);
    ~StatusItem() override;

    QMenu &menu() const { return *m_menu; }
    QSystemTrayIcon &icon() const { return *m_icon; }
    // Shown exactly when the desktop options ask for it and the desktop has a status area.
    void setVisible(bool visible);
    // Hides the setup item once onboarding is complete and ticks the configured layout.
    void updateMenu();

Q_SIGNALS:
    void command(ShellCommand command);
    // A plain click asks for the status panel; `area` is the item's place on the screen, empty
    // when the desktop does not tell.
    void panelRequested(const QRect &area);
    // The classic menu is about to open: the status panel closes first.
    void menuOpening();

private:
    QAction *addCommand(QMenu &menu, const QString &title, ShellCommand command, const QString &symbol = {});

    AppStore &m_store;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_icon;
    QAction *m_setup = nullptr;
    QList<QAction *> m_layouts;
    bool m_told = false;
};
