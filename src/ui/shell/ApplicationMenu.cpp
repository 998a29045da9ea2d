/*
 * Makes the application's actions from a table and reports each one triggered as a ShellCommand
 * through the command signal, leaving the work to whoever listens. Close is the exception: it
 * stands outside the table and is carried out here on the window in use.
 */
#include "ui/shell/ApplicationMenu.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

ApplicationMenu::ApplicationMenu(QObject *parent)
    : QObject(parent)
    , m_close(new QAction(QStringLiteral("Close"), this))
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
        // An entry without a title is a separator, and its command is never read. It joins m_items
        // to keep its place in the order.
        if (!item.title) {
            action->setSeparator(true);
            m_items.append(action);
            continue;
        }
        // The titles hold "…", which is more than one byte, so they have to be decoded as UTF-8.
        action->setText(QString::fromUtf8(item.title));
        action->setShortcut(item.key);
        // Copied out because the table is gone when the constructor returns, long before the
        // action is triggered.
        const ShellCommand command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { Q_EMIT this->command(command); });
        m_items.append(action);
        if (command == ShellCommand::commandBar || command == ShellCommand::spaces
            || command == ShellCommand::exportSpace) {
            m_own.append(action);
        }
    }

    m_close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(m_close, &QAction::triggered, this, &ApplicationMenu::closeActiveWindow);
}

ApplicationMenu::~ApplicationMenu() = default;

QList<QAction *> ApplicationMenu::keyedActions() const
{
    QList<QAction *> keyed;
    for (QAction *action : m_items) {
        // Leaves out separators and actions without a key, which gives Settings, Add Widgets and
        // Quit, with Close added after them.
        if (!action->shortcut().isEmpty()) {
            keyed.append(action);
        }
    }
    keyed.append(m_close);
    return keyed;
}

void ApplicationMenu::closeActiveWindow()
{
    // A popup goes first, so Ctrl+W with one open closes it and not the window beneath. With
    // neither, nothing happens.
    QWidget *window = QApplication::activePopupWidget();
    if (!window) {
        window = QApplication::activeWindow();
    }
    if (window) {
        window->close();
    }
}
