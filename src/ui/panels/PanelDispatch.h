#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class WidgetPanel;
struct DockWidget;

// Which section a widget's panel shows: the row of the widget's catalog family. Families are
// compared by exact text; "nativeNotes", "mail" and "contacts" share one row, and a family
// without a row shows the settings hint.
namespace PanelDispatch {

// The row a family reaches under the name its section is made by, or "other".
QString row(const QString &family);
QString row(const DockWidget &widget);

// The family keys that have a row, in the table's order.
const QStringList &families();

// A new section of the row for the panel.
QWidget *make(const QString &row, WidgetPanel &panel, QWidget *parent);

} // namespace PanelDispatch
