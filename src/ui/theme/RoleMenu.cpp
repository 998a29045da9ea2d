/*
 * Marks an action as destructive with a dynamic property on the action itself, and recolours the
 * palette of such an item's style option each time the menu fills one in.
 */
#include "ui/theme/RoleMenu.h"

#include "ui/theme/ThemeColor.h"

#include <QAction>
#include <QStyleOptionMenuItem>

namespace {

constexpr const char *destructiveRole = "halvornDestructive";

} // namespace

void RoleMenu::setDestructive(QAction *action)
{
    action->setProperty(destructiveRole, true);
}

bool RoleMenu::isDestructive(const QAction *action)
{
    return action && action->property(destructiveRole).toBool();
}

void RoleMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    // A disabled item keeps the palette the base call gave it, so it still reads as disabled.
    if (!isDestructive(action) || !action->isEnabled()) {
        return;
    }
    // Styles draw an item's words in one of these, depending on the style.
    const QColor red = ThemeColor::redText().resolve(Theme::scheme(option->palette));
    for (const QPalette::ColorRole role : { QPalette::Text, QPalette::ButtonText, QPalette::WindowText }) {
        option->palette.setColor(role, red);
    }
}
