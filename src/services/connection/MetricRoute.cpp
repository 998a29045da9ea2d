/*
 * Chooses a reader from the widget's kind and connection mode alone, without any request or stored
 * state. The modes tied to particular kinds are tested first, then native mode asks the three
 * provider catalogues in a fixed order, so a kind known to two of them goes to the earlier one.
 */
#include "services/connection/MetricRoute.h"

#include "model/configuration/WidgetOption.h"
#include "services/connection/ConnectedService.h"
#include "services/direct/DirectProvider.h"
#include "services/usage/AIProvider.h"

MetricRoute metricRoute(const DockWidget &widget)
{
    const QString mode = widget.options.value(WidgetOption::connectionMode);
    const QString &kind = widget.kind;
    if (kind == QLatin1String("analyticsClaudeCodeStatus") && mode == ConnectionMode::claudeActivity) {
        return MetricRoute::claudeActivity;
    }
    if (kind == QLatin1String("geminiAPIUsage") && mode == ConnectionMode::geminiHistory) {
        return MetricRoute::geminiHistory;
    }
    if (mode == ConnectionMode::codexLocal
        && (kind == QLatin1String("codexUsage") || kind == QLatin1String("codexUsageGauge"))) {
        return MetricRoute::codexLocal;
    }
    if (mode == ConnectionMode::native) {
        if (AIProvider::match(kind)) {
            return MetricRoute::aiUsage;
        }
        if (DirectProvider::match(kind)) {
            return MetricRoute::directProvider;
        }
        if (ConnectedService::match(kind)) {
            return MetricRoute::connectedService;
        }
    }
    // Also the end for a mode paired with a kind it does not serve, such as codexLocal on
    // "geminiAPIUsage".
    return MetricRoute::genericEndpoint;
}
