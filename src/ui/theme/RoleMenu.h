#pragma once

#include <QMenu>

// A menu whose items can carry a role: a destructive item (one that removes something) reads in
// the scheme's red, as desktops mark such items, while the pointer is not over it.
class RoleMenu : public QMenu
{
    Q_OBJECT

public:
    using QMenu::QMenu;

    static void setDestructive(QAction *action);
    static bool isDestructive(const QAction *action);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};
