#pragma once

#include <QIcon>
#include <QString>

// Icons of the program's menus and its status item, drawn from the system symbols.
namespace MenuSymbolIcon {

// The symbol the status item shows.
inline constexpr QLatin1StringView statusSymbol { "dock.rectangle" };

// A symbol (SymbolCatalog's name) whose colour comes from the menus' palette each time it is
// drawn: the text colour, the highlighted text colour on the item under the pointer, the
// disabled text colour on a disabled item. So the icons follow the menus from light to dark the
// way symbolic icons of the desktop do. A null icon for a name the catalog does not know.
QIcon of(const QString &name);

// The status item's icon: the dock symbol in white on a rounded square of the accent colour,
// which stands out from light and dark panels alike.
QIcon statusItem();

} // namespace MenuSymbolIcon
