#include "ui/shell/ApplicationMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

ApplicationMenu::ApplicationMenu(QObject *parent)
    : QObject(parent)
    , m_close(new QAction(QStringLiteral("Close"), this))
    , m_folderIcons(new QAction(QStringLiteral("Folder Icons…"), this))
{
    struct Item
    {
        const char *title;
        ShellCommand command;
        QKeySequence key;
    };
    const Item items[] = {
        { "Command Bar", ShellCommand::commandBar, {} },
        { "Open a Space…", ShellCommand::spaces, {} },
        { "Save This Dock as a Space…", ShellCommand::exportSpace, {} },
        { "Settings…", ShellCommand::settings, QKeySequence(Qt::CTRL | Qt::Key_Comma) },
        { "Add Widgets…", ShellCommand::library, QKeySequence(Qt::CTRL | Qt::Key_N) },
        { "Check for Updates…", ShellCommand::updates, {} },
        { nullptr, ShellCommand::quit, {} },
        { "Quit Halvorn", ShellCommand::quit, QKeySequence(Qt::CTRL | Qt::Key_Q) },
    };
    for (const Item &item : items) {
        auto *action = new QAction(this);
        if (!item.title) {
            action->setSeparator(true);
            m_items.append(action);
            continue;
        }
        action->setText(QString::fromUtf8(item.title));
        action->setShortcut(item.key);
        const ShellCommand command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { Q_EMIT this->command(command); });
        m_items.append(action);
    }

    connect(m_folderIcons, &QAction::triggered, this, [this] { Q_EMIT command(ShellCommand::folderIcons); });

    m_close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(m_close, &QAction::triggered, this, &ApplicationMenu::closeActiveWindow);
}

ApplicationMenu::~ApplicationMenu() = default;

QMenu *ApplicationMenu::submenu(QWidget *parent) const
{
    return makeSubmenu(parent, false);
}

QMenu *ApplicationMenu::dockSubmenu(QWidget *parent) const
{
    return makeSubmenu(parent, true);
}

QMenu *ApplicationMenu::makeSubmenu(QWidget *parent, bool folderIcons) const
{
    auto *menu = new QMenu(QStringLiteral("Halvorn"), parent);
    const auto add = [menu](QAction *item) {
        QAction *shown = menu->addAction(item->text());
        connect(shown, &QAction::triggered, item, &QAction::trigger);
    };
    for (QAction *item : m_items) {
        if (item->isSeparator()) {
            menu->addSeparator();
            continue;
        }
        // Beside the updates, where the status icon's menu has it.
        if (folderIcons && item->text() == u"Check for Updates…") {
            add(m_folderIcons);
        }
        add(item);
    }
    return menu;
}

QList<QAction *> ApplicationMenu::keyedActions() const
{
    QList<QAction *> keyed;
    for (QAction *action : m_items) {
        if (!action->shortcut().isEmpty()) {
            keyed.append(action);
        }
    }
    keyed.append(m_close);
    return keyed;
}

void ApplicationMenu::closeActiveWindow()
{
    QWidget *window = QApplication::activePopupWidget();
    if (!window) {
        window = QApplication::activeWindow();
    }
    if (window) {
        window->close();
    }
}
