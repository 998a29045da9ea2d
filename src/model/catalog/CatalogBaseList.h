#pragma once

#include "model/catalog/WidgetDefinition.h"

#include <QList>

namespace Catalog::detail {

// Every widget kind in catalog order, with its own values before the library's names, groups and
// reference widths are applied.
QList<WidgetDefinition> catalogBaseList();

} // namespace Catalog::detail
