#pragma once

#include "ui/shell/ShellCommand.h"

#include <QObject>
#include <QRect>

class AppStore;
class ClassicMenu;
class QMenu;
class QSystemTrayIcon;

// The program's handle in the desktop's status area: a left click asks for the status panel, a
// right click (or any click when the classic menu is chosen) opens the classic menu, whose items
// ask for commands. Its icons take the menu's text colour.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    explicit StatusItem(AppStore &store, QObject *parent = nullptr);
    ~StatusItem() override;

    QMenu &menu() const;
    QSystemTrayIcon &icon() const { return *m_icon; }
    // Shown exactly when the desktop options ask for it and the desktop has a status area.
    void setVisible(bool visible);

Q_SIGNALS:
    void command(ShellCommand command);
    // A plain click asks for the status panel; `area` is the item's place on the screen, empty
    // when the desktop does not tell.
    void panelRequested(const QRect &area);
    // The classic menu is about to open: the status panel closes first.
    void menuOpening();

private:
    AppStore &m_store;
    ClassicMenu *m_classic;
    QSystemTrayIcon *m_icon;
    bool m_told = false;
};
