#include "ui/shell/StatusItem.h"

#include "model/shell/MenuBarSummary.h"
#include "store/AppStore.h"
#include "ui/UiLog.h"
#include "ui/shell/ApplicationMenu.h"
#include "ui/shell/MenuSymbolIcon.h"

#include <QCursor>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>

StatusItem::StatusItem(AppStore &store, const ApplicationMenu &application, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_menu(std::make_unique<QMenu>())
    , m_icon(new QSystemTrayIcon(this))
{
    QMenu &menu = *m_menu;
    m_setup = addCommand(menu, QStringLiteral("Continue Setup…"), ShellCommand::onboarding,
                         QStringLiteral("sparkles"));
    // No item shows a key: the menu has the keyboard of no window of the program, so none
    // would act from here.
    addCommand(menu, QStringLiteral("Settings…"), ShellCommand::settings, QStringLiteral("gearshape"));
    addCommand(menu, QStringLiteral("Add Widgets…"), ShellCommand::library,
               QStringLiteral("plus.square.on.square"));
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
            updateMenu();
        });
        m_layouts.append(action);
    }
    layoutMenu->addSeparator();
    addCommand(*layoutMenu, QStringLiteral("Show / Hide Dock"), ShellCommand::toggleDock);
    addCommand(*layoutMenu, QStringLiteral("Restore the Desktop Dock"), ShellCommand::restoreDock);

    QMenu *help
        = menu.addMenu(MenuSymbolIcon::of(QStringLiteral("questionmark.circle")), QStringLiteral("Help"));
    addCommand(*help, QStringLiteral("Folder Icons…"), ShellCommand::folderIcons);
    addCommand(*help, QStringLiteral("Check for Updates…"), ShellCommand::updates);
    addCommand(*help, QStringLiteral("About Halvorn"), ShellCommand::about);
    // The application menu, which the desktop has no menu bar for.
    QMenu *applicationMenu = application.submenu(&menu);
    menu.addMenu(applicationMenu);
    menu.addSeparator();
    addCommand(menu, QStringLiteral("Quit Halvorn"), ShellCommand::quit, QStringLiteral("power"));

    connect(&menu, &QMenu::aboutToShow, this, [this] {
        Q_EMIT menuOpening();
        updateMenu();
    });
    // A menu that has not been on screen misses changes of the colour scheme: each takes the
    // current palette as it opens, so that it matches its icons.
    for (QMenu *each : { &menu, layoutMenu, help, applicationMenu }) {
        connect(each, &QMenu::aboutToShow, each, [each] { each->setPalette(QPalette()); });
    }
    // Desktops that draw the menu themselves read it ahead of time: keep it current.
    connect(&m_store, &AppStore::configChanged, this, &StatusItem::updateMenu);
    updateMenu();

    m_icon->setIcon(MenuSymbolIcon::statusItem());
    m_icon->setToolTip(QStringLiteral("Halvorn"));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) {
            return;
        }
        if (m_store.config().desktopOptions().classicMenu) {
            m_menu->popup(QCursor::pos());
            return;
        }
        Q_EMIT panelRequested(m_icon->geometry());
    });
}

StatusItem::~StatusItem()
{
    m_icon->setContextMenu(nullptr);
}

QAction *StatusItem::addCommand(QMenu &menu, const QString &title, ShellCommand command,
                                const QString &symbol)
{
    QAction *action = menu.addAction(title);
    if (!symbol.isEmpty()) {
        action->setIcon(MenuSymbolIcon::of(symbol));
    }
    connect(action, &QAction::triggered, this, [this, command] { Q_EMIT this->command(command); });
    return action;
}

void StatusItem::setVisible(bool visible)
{
    if (visible && !QSystemTrayIcon::isSystemTrayAvailable() && !m_told) {
        m_told = true;
        qCWarning(lcShell) << "This desktop has no status area for Halvorn's icon; use its hot keys, or open "
                              "Halvorn again to reach the settings.";
    }
    m_icon->setVisible(visible);
}

void StatusItem::updateMenu()
{
    const DockConfiguration &configuration = m_store.config();
    m_setup->setVisible(!configuration.onboardingComplete);
    const QString current = toString(configuration.layout);
    for (QAction *action : std::as_const(m_layouts)) {
        action->setChecked(action->data().toString() == current);
    }
}
