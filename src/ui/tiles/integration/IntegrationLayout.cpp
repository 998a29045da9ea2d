/*
 * Picks a layout through ordered tests that each return at once. The order matters: once the first
 * test has passed, the others may read the value freely, and the painting code relies on the same
 * guarantee.
 */
#include "ui/tiles/integration/IntegrationLayout.h"

using namespace Qt::StringLiterals;

namespace IntegrationLayouts {

IntegrationLayout choose(const QString &kind, const std::optional<RemoteValue> &value)
{
    if (!value || !value->value) {
        return IntegrationLayout::connect;
    }
    if (!value->usageWindows.isEmpty()) {
        return IntegrationLayout::quota;
    }
    if (kind == "stockWatchlist"_L1 || kind == "cryptoWatchlist"_L1) {
        return IntegrationLayout::watchlist;
    }
    if (kind == "analyticsGitHubContributions"_L1) {
        return IntegrationLayout::contributions;
    }
    // An overview kind without metrics falls through to the number, as does a chart kind with
    // fewer than two numbers.
    if (!value->metrics.isEmpty() && kind.endsWith("Overview"_L1)) {
        return IntegrationLayout::overview;
    }
    if ((kind.contains("Chart"_L1) || kind == "shopifyTrends"_L1) && value->numbers.size() >= 2) {
        return IntegrationLayout::chart;
    }
    return IntegrationLayout::number;
}

} // namespace IntegrationLayouts
