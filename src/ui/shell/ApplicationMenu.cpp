#include "ui/shell/ApplicationMenu.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QWidget>

namespace {

// Sends an editing command to the focused text field, as the field's own keys would.
void edit(const char *slot)
{
    QWidget *focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus)) {
        QMetaObject::invokeMethod(focus, slot);
    }
}

} // namespace

ApplicationMenu::ApplicationMenu(QObject *parent)
    : QObject(parent)
{
    auto *application = new QMenu;
    struct Item
    {
        const char *title;
        Command command;
        QKeySequence key;
    };
    const Item items[] = {
        { "Command Bar", Command::commandBar, {} },
        { "Open a Space…", Command::spaces, {} },
        { "Save This Dock as a Space…", Command::exportSpace, {} },
        { "Settings…", Command::settings, QKeySequence(Qt::CTRL | Qt::Key_Comma) },
        { "Add Widgets…", Command::library, QKeySequence(Qt::CTRL | Qt::Key_N) },
        { "Check for Updates…", Command::updates, {} },
    };
    for (const Item &item : items) {
        QAction *action = application->addAction(QString::fromUtf8(item.title));
        action->setShortcut(item.key);
        const Command command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { Q_EMIT this->command(command); });
    }
    application->addSeparator();
    QAction *quit = application->addAction(QStringLiteral("Quit Halvorn"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [this] { Q_EMIT command(Command::quit); });

    // The fields handle these keys themselves; the items are there to be found in the menu.
    auto *editing = new QMenu(QStringLiteral("Edit"));
    const std::pair<const char *, const char *> edits[] = {
        { "Undo", "undo" }, { "Cut", "cut" }, { "Copy", "copy" }, { "Paste", "paste" }, { "Select All", "selectAll" },
    };
    for (const auto &entry : edits) {
        QAction *action = editing->addAction(QString::fromUtf8(entry.first));
        const char *slot = entry.second;
        connect(action, &QAction::triggered, this, [slot] { edit(slot); });
    }

    auto *window = new QMenu(QStringLiteral("Window"));
    QAction *close = window->addAction(QStringLiteral("Close"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, this, [] {
        if (QWidget *active = QApplication::activeWindow()) {
            active->close();
        }
    });
    m_menus = { application, editing, window };
}

ApplicationMenu::~ApplicationMenu()
{
    qDeleteAll(m_menus);
}

QList<QAction *> ApplicationMenu::keyedActions() const
{
    QList<QAction *> keyed;
    for (QMenu *menu : m_menus) {
        for (QAction *action : menu->actions()) {
            if (!action->shortcut().isEmpty()) {
                keyed.append(action);
            }
        }
    }
    return keyed;
}
