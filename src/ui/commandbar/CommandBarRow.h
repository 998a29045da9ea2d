#pragma once

#include "model/commandbar/CommandItem.h"
#include "platform/ColorSchemePreference.h"

#include <QRectF>
#include <QString>

class QPainter;

// One result of the command bar as a row: the item's icon, its title over its subtitle and, on
// the highlighted row alone, what Return does with it. Text from outside (app and file names,
// copied text) is drawn as plain text, cut to a display length and then in the middle to fit.
namespace CommandBarRow {

inline constexpr double height = 44;
inline constexpr double padding = 12;
inline constexpr double spacing = 12;
inline constexpr double iconSide = 26;
inline constexpr double selectionRadius = 10;

// What Return does with an item of the kind: "↩ open · Ctrl+R show in folder" for apps and files,
// "↩ add" for widgets, "↩ copy" for what is copied, "↩ open" for addresses.
QString hint(CommandItem::Kind kind);

// The symbol drawn for an item that shows no file icon or character: its own, or "sparkle".
QString symbolOf(const CommandItem &item);

void paint(QPainter &painter, const QRectF &row, const CommandItem &item, bool selected, ColorScheme scheme);

} // namespace CommandBarRow
