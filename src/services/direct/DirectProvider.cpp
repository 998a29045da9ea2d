#include "services/direct/DirectProvider.h"

#include "model/DomainError.h"

#include <QList>
#include <utility>

std::optional<DirectProvider> DirectProvider::match(const QString &kind)
{
    static const QList<std::pair<QLatin1StringView, Case>> kinds {
        { QLatin1StringView("revenuePolar"), polar },
        { QLatin1StringView("revenueDodoPayments"), dodoPayments },
        { QLatin1StringView("analyticsDubOverview"), dub },
        { QLatin1StringView("dubShortener"), dub },
        { QLatin1StringView("analyticsSimpleAnalytics"), simpleAnalytics },
        { QLatin1StringView("analyticsSimpleAnalyticsChart"), simpleAnalytics },
        { QLatin1StringView("analyticsDataFast"), dataFast },
        { QLatin1StringView("analyticsDataFastChart"), dataFast },
        { QLatin1StringView("shopifyRevenue"), shopify },
        { QLatin1StringView("shopifyOverview"), shopify },
        { QLatin1StringView("shopifyTrends"), shopify },
        { QLatin1StringView("socialYouTube"), youTube },
        { QLatin1StringView("youtubeStudio"), youTube },
        { QLatin1StringView("socialTwitter"), x },
        { QLatin1StringView("xStudio"), x },
        { QLatin1StringView("socialTikTok"), tikTok },
        { QLatin1StringView("gmailLatest"), gmail },
        { QLatin1StringView("gmailUnreadSummary"), gmail },
        { QLatin1StringView("dropbox"), dropbox },
        { QLatin1StringView("homeAssistant"), homeAssistant },
        { QLatin1StringView("stockQuote"), twelveData },
        { QLatin1StringView("stockChart"), twelveData },
        { QLatin1StringView("stockWatchlist"), twelveData },
    };
    for (const auto &[name, provider] : kinds) {
        if (kind == name) {
            return provider;
        }
    }
    return std::nullopt;
}

QCoro::Task<RemoteValue> DirectProvider::fetch(DockWidget, const Keychain *) const
{
    // The providers' readers come with their own work; a native widget says so meanwhile.
    throw DomainError::invalid(QStringLiteral("Reading this service is not available in this build yet."));
    co_return RemoteValue {};
}
