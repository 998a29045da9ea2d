#include "ui/shell/ClassicMenu.h"

#include "model/shell/MenuBarSummary.h"
#include "store/AppStore.h"
#include "ui/shell/MenuSymbolIcon.h"

#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QShortcut>

namespace {

// A key that acts from an open menu closes the menus, as choosing the item would.
void closeOpenMenus()
{
    // Bounded: a pop-up that refuses to close ends the loop rather than hanging it.
    for (int open = 0; open < 8; ++open) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        menu->close();
    }
}

} // namespace

ClassicMenu::ClassicMenu(AppStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_menu(std::make_unique<QMenu>(QStringLiteral("Halvorn")))
{
    QMenu &menu = *m_menu;
    m_setup = addCommand(menu, QStringLiteral("Continue Setup…"), ShellCommand::onboarding,
                         QStringLiteral("sparkles"));
    QAction *settings
        = addCommand(menu, QStringLiteral("Settings…"), ShellCommand::settings, QStringLiteral("gearshape"));
    menu.addSeparator();

    QMenu *layoutMenu
        = menu.addMenu(MenuSymbolIcon::of(QStringLiteral("rectangle.3.group")), QStringLiteral("Layout"));
    // Plain check marks, set from the configuration: choosing the current layout again leaves
    // its mark, which a toggling item would take away.
    for (const DockLayout layout : allDockLayouts()) {
        QAction *action = layoutMenu->addAction(QString(title(layout)).replace(u'&', QStringLiteral("&&")));
        action->setCheckable(true);
        action->setData(toString(layout));
        connect(action, &QAction::triggered, this, [this, action] {
            const std::optional<DockLayout> chosen = dockLayoutFromString(action->data().toString());
            if (chosen) {
                DockConfiguration configuration = m_store.config();
                configuration.layout = *chosen;
                m_store.setConfig(configuration);
            }
            update();
        });
        m_layouts.append(action);
    }
    layoutMenu->addSeparator();
    addCommand(*layoutMenu, QStringLiteral("Show / Hide Dock"), ShellCommand::toggleDock);
    addCommand(*layoutMenu, QStringLiteral("Restore the Desktop Dock"), ShellCommand::restoreDock);

    QMenu *help
        = menu.addMenu(MenuSymbolIcon::of(QStringLiteral("questionmark.circle")), QStringLiteral("Help"));
    QAction *library = addCommand(*help, QStringLiteral("Add Widgets…"), ShellCommand::library);
    addCommand(*help, QStringLiteral("Folder Icons…"), ShellCommand::folderIcons);
    addCommand(*help, QStringLiteral("Check for Updates…"), ShellCommand::updates);
    addCommand(*help, QStringLiteral("About Halvorn"), ShellCommand::about);
    menu.addSeparator();
    QAction *quit
        = addCommand(menu, QStringLiteral("Quit Halvorn"), ShellCommand::quit, QStringLiteral("power"));

    m_menus = { &menu, layoutMenu, help };
    giveKey(settings, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    giveKey(library, QKeySequence(Qt::CTRL | Qt::Key_N));
    giveKey(quit, QKeySequence(Qt::CTRL | Qt::Key_Q));

    connect(&menu, &QMenu::aboutToShow, this, &ClassicMenu::update);
    // A menu that has not been on screen misses changes of the colour scheme: each takes the
    // current palette as it opens, so that it matches its icons.
    for (QMenu *each : std::as_const(m_menus)) {
        connect(each, &QMenu::aboutToShow, each, [each] { each->setPalette(QPalette()); });
    }
    // Desktops that draw the menu themselves read it ahead of time: keep it current.
    connect(&m_store, &AppStore::configChanged, this, &ClassicMenu::update);
    update();
}

ClassicMenu::~ClassicMenu() = default;

QAction *ClassicMenu::addCommand(QMenu &menu, const QString &title, ShellCommand command,
                                 const QString &symbol)
{
    QAction *action = menu.addAction(title);
    if (!symbol.isEmpty()) {
        action->setIcon(MenuSymbolIcon::of(symbol));
    }
    connect(action, &QAction::triggered, this, [this, command] { Q_EMIT this->command(command); });
    return action;
}

void ClassicMenu::giveKey(QAction *item, const QKeySequence &key)
{
    // Shown in the menu, and read by desktops that draw it themselves. An item's own key acts
    // only through a window that holds the item, which a pop-up menu is not: each open menu
    // takes the key itself.
    item->setShortcut(key);
    for (QMenu *menu : std::as_const(m_menus)) {
        auto *shortcut = new QShortcut(key, menu);
        connect(shortcut, &QShortcut::activated, item, [item] {
            closeOpenMenus();
            item->trigger();
        });
    }
}

void ClassicMenu::update()
{
    const DockConfiguration &configuration = m_store.config();
    m_setup->setVisible(!configuration.onboardingComplete);
    const QString current = toString(configuration.layout);
    for (QAction *action : std::as_const(m_layouts)) {
        action->setChecked(action->data().toString() == current);
    }
}
