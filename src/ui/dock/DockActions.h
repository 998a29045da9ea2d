#pragma once

#include "model/DockWidget.h"

#include <QObject>
#include <QString>

// What the docks ask of the rest of the application (open a widget, the library, the settings,
// the editors, an app's window preview), and whether a widget panel, the widget editor or the
// library is open. The application connects the requests; unconnected, they do nothing.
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

Q_SIGNALS:
    void addRequested();
    void settingsRequested();
    // A click on a tile, or its menu's "Open" item.
    void openRequested(const DockWidget &widget);
    void editRequested(const DockWidget &widget);
    void appIconRequested(const QString &path, const QString &name);
    // The pointer entered (inside) or left an app's icon.
    void appPreviewRequested(const QString &path, bool inside);
    void panelActiveChanged(bool active);

private:
    bool m_panelActive = false;
};
