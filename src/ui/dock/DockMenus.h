#pragma once

#include "model/configuration/DockWidget.h"

#include <memory>

class DockView;
class QMenu;

// The menus of a dock view: a tile's (open, edit, its app's icon, move, remove) and the dock's
// own (the library, the settings, the profiles and the application's menu). Their actions do
// nothing once the view is gone.
class DockMenus
{
public:
    explicit DockMenus(DockView &view);

    std::unique_ptr<QMenu> tileMenu(const DockWidget &widget) const;
    std::unique_ptr<QMenu> dockMenu() const;

private:
    DockView &m_view;
};
