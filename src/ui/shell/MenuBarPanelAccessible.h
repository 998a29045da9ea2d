#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Screen readers see the status panel's drawn controls (the gear, the layout and profile
// buttons, the message's close button and the action rows) as buttons with names, places and a
// press action.
namespace MenuBarPanelAccessible {

// Answers for MenuBarPanelView; installed once with QAccessible::installFactory.
QAccessibleInterface *factory(const QString &className, QObject *object);

} // namespace MenuBarPanelAccessible
