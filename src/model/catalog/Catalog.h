#pragma once

#include "model/catalog/WidgetDefinition.h"

#include <QList>
#include <QString>
#include <QStringList>

// The static catalog of every widget kind, built once on first use and never changed.
namespace Catalog {

// The 163 kinds in catalog order, with the library's names, groups and widths applied.
const QList<WidgetDefinition> &items();

// The width of the fallback definition's tile.
inline constexpr double fallbackWidth = 140;

// The definition of a kind; an unknown kind gets the fallback definition.
WidgetDefinition find(const QString &kind);

// The listed definition of a kind without copying it; null for a kind the catalog does not list.
const WidgetDefinition *lookup(const QString &kind);

// True when the kind is listed in items() (the fallback does not count).
bool contains(const QString &kind);

// "All Widgets", "Apps", "Folders", the library's group names, "More Widgets".
QStringList categories();

} // namespace Catalog
