#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class WidgetPanel;
struct DockWidget;

// Which section a widget's panel shows, from the family registry: families are compared by exact
// text; "nativeNotes", "mail" and "contacts" share one section, and a family without a section
// shows the settings hint.
namespace PanelDispatch {

// The name of the section a family reaches: the family, the family whose section it shares, or
// "other".
QString row(const QString &family);
QString row(const DockWidget &widget);

// The families that have a section of their own or a shared one, in the registry's order.
const QStringList &families();

// A new section of that name for the panel.
QWidget *make(const QString &row, WidgetPanel &panel, QWidget *parent);

} // namespace PanelDispatch
