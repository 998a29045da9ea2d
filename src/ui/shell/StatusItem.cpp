/*
 * Routes clicks on the tray icon to the classic menu or to a panel request, and passes the menu's
 * signals on as its own.
 */
#include "ui/shell/StatusItem.h"

#include "store/AppStore.h"
#include "ui/UiLog.h"
#include "ui/shell/ClassicMenu.h"
#include "ui/shell/MenuSymbolIcon.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

StatusItem::StatusItem(AppStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_classic(new ClassicMenu(store, this))
    , m_icon(new QSystemTrayIcon(this))
{
    connect(m_classic, &ClassicMenu::command, this, &StatusItem::command);
    connect(&m_classic->menu(), &QMenu::aboutToShow, this, &StatusItem::menuOpening);

    m_icon->setIcon(MenuSymbolIcon::statusItem());
    m_icon->setToolTip(QStringLiteral("Halvorn"));
    m_icon->setContextMenu(&m_classic->menu());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A right click arrives as Context and stops here, since the icon opens its context menu
        // itself.
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) {
            return;
        }
        // Read at each click, so a changed option applies to the next one.
        if (m_store.config().desktopOptions().classicMenu) {
            m_classic->menu().popup(QCursor::pos());
            return;
        }
        Q_EMIT panelRequested(m_icon->geometry());
    });
}

StatusItem::~StatusItem()
{
    // The child objects are deleted after this body; detaching first leaves the icon no pointer to
    // the menu, whichever goes first.
    m_icon->setContextMenu(nullptr);
}

QMenu &StatusItem::menu() const
{
    return m_classic->menu();
}

void StatusItem::setVisible(bool visible)
{
    if (visible && !QSystemTrayIcon::isSystemTrayAvailable() && !m_told) {
        m_told = true;
        qCWarning(lcShell) << "This desktop has no status area for Halvorn's icon; use its hot keys, or open "
                              "Halvorn again to reach the settings.";
    }
    // Set even without a status area: Qt adds the icon if one appears later.
    m_icon->setVisible(visible);
}
