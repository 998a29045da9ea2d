/*
 * Settles the mode from the widget's options alone: a stored text is returned unchecked, and only
 * without one does the endpoint decide.
 */
#include "services/direct/ShopifyReportMode.h"

#include "model/configuration/WidgetOption.h"
#include "services/direct/DirectOption.h"

namespace ShopifyReportMode {

QString selected(const DockWidget &widget)
{
    const auto stored = widget.options.constFind(DirectOption::shopifyReportMode);
    if (stored != widget.options.constEnd()) {
        return *stored;
    }
    return widget.options.value(WidgetOption::endpoint).isEmpty() ? QString(analytics) : QString(orders);
}

} // namespace ShopifyReportMode
