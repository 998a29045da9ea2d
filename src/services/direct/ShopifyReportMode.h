#pragma once

#include "model/configuration/DockWidget.h"

#include <QLatin1StringView>
#include <QString>

// Which of a Shopify store's reports a widget shows: the store's own sales reports, or totals of
// its paid orders. Stored by raw value in the widget's "shopifyReportMode".
namespace ShopifyReportMode {

inline constexpr QLatin1StringView analytics { "analytics" };
inline constexpr QLatin1StringView orders { "orders" };

// The widget's stored mode as it stands; without one, paid orders for a widget that already has
// a store address from an earlier save, the store's reports for a new one.
QString selected(const DockWidget &widget);

} // namespace ShopifyReportMode
