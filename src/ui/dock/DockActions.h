#pragma once

#include "model/configuration/DockWidget.h"
#include "platform/AccessibilityPreference.h"
#include "ui/shell/ShellCommand.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

// What the docks ask of the rest of the application (open a widget, the editors, an app's window
// preview, the commands of the dock's menu and of its add button), and what the application
// tells every dock: whether a widget panel, the widget editor or the library is open, the
// desktop's accessibility settings, and what the dock's menu offers beside its own items: the
// application menu's own items and the status item's menu, which stands in for the status item
// on a desktop without a status area. The application connects the requests; unconnected, they
// do nothing.
class DockActions : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool isPanelActive() const { return m_panelActive; }
    void setPanelActive(bool active)
    {
        if (active == m_panelActive) {
            return;
        }
        m_panelActive = active;
        Q_EMIT panelActiveChanged(active);
    }

    const AccessibilitySettings &accessibility() const { return m_accessibility; }
    void setAccessibility(const AccessibilitySettings &settings)
    {
        if (settings == m_accessibility) {
            return;
        }
        m_accessibility = settings;
        Q_EMIT accessibilityChanged();
    }

    // Offered as a submenu of the dock's menu; none until the application gives one.
    QMenu *statusMenu() const { return m_statusMenu; }
    void setStatusMenu(QMenu *menu) { m_statusMenu = menu; }
    // Items of the application menu that no other menu offers, listed in the dock's menu; they
    // live as long as the application.
    const QList<QAction *> &applicationItems() const { return m_applicationItems; }
    void setApplicationItems(const QList<QAction *> &items) { m_applicationItems = items; }

Q_SIGNALS:
    // The add button, or an item of the dock's menu.
    void commandRequested(ShellCommand command);
    // A click on a tile, or its menu's "Open" item.
    void openRequested(const DockWidget &widget);
    void editRequested(const DockWidget &widget);
    void appIconRequested(const QString &path, const QString &name);
    // The pointer entered (inside) or left an app's icon.
    void appPreviewRequested(const QString &path, bool inside);
    void panelActiveChanged(bool active);
    void accessibilityChanged();

private:
    bool m_panelActive = false;
    AccessibilitySettings m_accessibility;
    QPointer<QMenu> m_statusMenu;
    QList<QAction *> m_applicationItems;
};
