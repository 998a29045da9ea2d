#pragma once

#include <QList>
#include <QObject>
#include <memory>

class QAction;
class QMenu;

// The program's main actions with their keys: the application's own items, the editing keys
// and Close. The desktop shows no menu bar for a program without a main window, so the keys
// work through the actions given to each of the program's windows.
class ApplicationMenu : public QObject
{
    Q_OBJECT

public:
    enum class Command
    {
        commandBar,
        spaces,
        exportSpace,
        settings,
        library,
        updates,
        quit,
    };
    Q_ENUM(Command)

    explicit ApplicationMenu(QObject *parent = nullptr);
    ~ApplicationMenu() override;

    // The application's items, then "Edit" and "Window".
    const QList<QMenu *> &menus() const { return m_menus; }
    // Every action that has a key.
    QList<QAction *> keyedActions() const;

Q_SIGNALS:
    void command(ApplicationMenu::Command command);

private:
    QList<QMenu *> m_menus;
};
