/*
 * Matches a widget's kind to one of the directly read services, checks the options that service
 * needs, builds its address and starts the reading. The path is `match`, then `fetch`, which calls
 * `configured` on its own, reads the credential under the resulting address and hands both to the
 * reader. The helpers at the top do the work of `configured`: they throw the sentence for a bad
 * option and write normalised options into the copy they are given. Later steps rely on those
 * normalised values, so a widget has to be configured before it is read or decoded. Apart from
 * constant tables and patterns, nothing is kept between calls.
 */
#include "services/direct/DirectProvider.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/Keychain.h"
#include "services/connection/OAuthTokens.h"
#include "services/connection/ProviderData.h"
#include "services/direct/DirectOption.h"
#include "services/direct/DirectReaders.h"
#include "services/direct/ProviderAnswer.h"
#include "services/direct/ShopifyReportMode.h"

#include <QRegularExpression>
#include <utility>

namespace {

// The fallback covers a key the widget does not hold. Callers that pass none get an empty string,
// which their own checks then accept or refuse.
QString catalogOption(const DockWidget &widget, QLatin1StringView key, const QString &fallback = QString())
{
    return widget.options.value(key, fallback);
}

// The service's host with the path pieces, each encoded on its own.
QString catalogAddress(const QString &host, const QStringList &pieces)
{
    return ProviderData::withPath(QUrl(host), pieces).toString(QUrl::FullyEncoded);
}

// A piece of an address taken from an option: the identifier rule, and never "." or "..",
// which a server reads as this folder or a step up its paths.
bool catalogSegment(const QString &text)
{
    return ProviderData::identifier(text) && text != QLatin1String(".") && text != QLatin1String("..");
}

// Works on the configured copy and stores the normalised code there, since the reader later takes
// the currency from the options with no fallback of its own.
void configureDodo(DockWidget &widget)
{
    // The anchored pattern has to cover the whole text: "USD" passes, while "US" and "USDT" are
    // refused.
    static const QRegularExpression code(QRegularExpression::anchoredPattern(QStringLiteral("[A-Z]{3}")));
    // Upper-casing comes before the check, so "eur" is accepted and stored as "EUR"; a widget
    // without the option gets "USD".
    const QString currency = catalogOption(widget, WidgetOption::currency, QStringLiteral("USD")).toUpper();
    if (!code.match(currency).hasMatch()) {
        throw DomainError::invalid(QStringLiteral("Enter a three-letter currency code."));
    }
    widget.options.insert(WidgetOption::currency, currency);
}

// The domain becomes a file name on the service's own host: "Example.com" is lower-cased and gives
// the path piece "example.com.json". A missing site is an empty string, which has no dot and is
// therefore refused.
QString simpleAnalyticsEndpoint(const DockWidget &widget, const DirectHosts &hosts)
{
    const QString site = catalogOption(widget, WidgetOption::site).toLower();
    // `catalogSegment` refuses only a piece that is exactly "." or "..", so a doubled dot inside a
    // name, as in "example..com", needs its own test here.
    if (!catalogSegment(site) || !site.contains(u'.') || site.contains(QLatin1String(".."))) {
        throw DomainError::invalid(QStringLiteral("Enter your site\u2019s domain without a path."));
    }
    return catalogAddress(hosts.simpleAnalytics, { site + QStringLiteral(".json") });
}

// Checks the shop, the report mode and the period in that order, so the first wrong one decides
// the sentence. The mode and the period are written back to the widget, while the lower-cased shop
// lives only in the returned address. The address is on the shop's own host, which is why no
// `DirectHosts` is needed.
QString shopifyEndpoint(DockWidget &widget)
{
    // The shop is joined into the address as its host without any encoding, so this pattern alone
    // keeps a scheme, port, path or user name out of it. "My-Store.myshopify.com" passes once
    // lower-cased; "-store.myshopify.com" does not, because the first character must be a letter
    // or a digit.
    static const QRegularExpression domain(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9-]*\\.myshopify\\.com")));
    const QString shop = catalogOption(widget, DirectOption::shop).toLower();
    if (!domain.match(shop).hasMatch()) {
        throw DomainError::invalid(QStringLiteral("Enter the exact ") + shopifySampleDomain
                                   + QStringLiteral(" domain."));
    }
    const QString mode = ShopifyReportMode::selected(widget);
    if (mode != ShopifyReportMode::analytics && mode != ShopifyReportMode::orders) {
        throw DomainError::invalid(QStringLiteral("Choose Shopify Analytics or paid-order totals."));
    }
    // Stored even when the user chose nothing, so that the configured copy names its mode
    // outright.
    widget.options.insert(DirectOption::shopifyReportMode, mode);
    // The revenue kind counts one day unless told otherwise; the other Shopify kinds count seven.
    const QString fallbackPeriod
        = widget.kind == QLatin1String("shopifyRevenue") ? QStringLiteral("1") : QStringLiteral("7");
    const QString period = catalogOption(widget, DirectOption::periodDays, fallbackPeriod);
    // The period is compared as text and never parsed, so "07" or "7 " is refused although it
    // reads as a number.
    if (period != QLatin1String("1") && period != QLatin1String("7") && period != QLatin1String("30")) {
        throw DomainError::invalid(QStringLiteral("Choose a period of 1, 7, or 30 days."));
    }
    widget.options.insert(DirectOption::periodDays, period);
    return QStringLiteral("https://") + shop + QStringLiteral("/admin/api/2026-10/graphql.json");
}

QString homeAssistantEndpoint(const DockWidget &widget)
{
    const QString entity = catalogOption(widget, DirectOption::entity);
    if (!catalogSegment(entity) || !entity.contains(u'.')) {
        throw DomainError::invalid(QStringLiteral("Enter an entity ID such as sensor.temperature."));
    }
    // The server is typed by the user, so it goes through the common address check before a path
    // is put on it; `configured` checks the finished address once more.
    const QUrl server = ProviderData::url(catalogOption(widget, DirectOption::server), {});
    return ProviderData::withPath(server, { QStringLiteral("api"), QStringLiteral("states"), entity })
        .toString(QUrl::FullyEncoded);
}

// Normalises the list as well as checking it: "aapl, msft," is upper-cased, split into "AAPL" and
// " MSFT" with the empty last piece dropped, trimmed, and stored as "AAPL,MSFT". The reader splits
// the stored text at commas without trimming, so it depends on this form. Order and duplicates are
// kept.
void configureTwelveData(DockWidget &widget)
{
    const QStringList pieces = catalogOption(widget, DirectOption::symbols, QStringLiteral("AAPL"))
                                   .toUpper()
                                   .split(u',', Qt::SkipEmptyParts);
    QStringList symbols;
    for (const QString &piece : pieces) {
        symbols.append(ProviderData::trimmedBlanks(piece));
    }
    // One bad symbol refuses the whole list, and so does a list of nothing but commas. Twelve
    // symbols pass, thirteen do not; for a watchlist each symbol costs a request of its own.
    const bool valid = !symbols.isEmpty() && symbols.size() <= 12
        && std::all_of(symbols.cbegin(), symbols.cend(),
                       [](const QString &symbol) { return catalogSegment(symbol); });
    if (!valid) {
        throw DomainError::invalid(QStringLiteral("Enter up to 12 stock symbols separated by commas."));
    }
    widget.options.insert(DirectOption::symbols, symbols.join(u','));
}

// Each case checks what its service needs before it returns an address, and some change the
// widget's options on the way, so the widget passed in must be a copy the caller may alter.
// Options that do not appear in the address, such as the currency or the YouTube handle, are still
// checked here, so that a bad one is refused before a request exists.
QString configuredEndpoint(DirectProvider::Case provider, DockWidget &widget, const DirectHosts &hosts)
{
    switch (provider) {
    case DirectProvider::polar:
        // The closing slash is added to the finished text rather than as a path piece, giving an
        // address that ends in "/v1/metrics/". TikTok's address below is built the same way.
        return catalogAddress(hosts.polar, { QStringLiteral("v1"), QStringLiteral("metrics") }) + u'/';
    case DirectProvider::dodoPayments:
        configureDodo(widget);
        return catalogAddress(hosts.dodoPayments, { QStringLiteral("balances"), QStringLiteral("ledger") });
    case DirectProvider::dub:
        // The two Dub kinds share a provider but not an endpoint: the shortener lists links, the
        // other reads analytics.
        return catalogAddress(hosts.dub,
                              { widget.kind == QLatin1String("dubShortener") ? QStringLiteral("links")
                                                                             : QStringLiteral("analytics") });
    case DirectProvider::simpleAnalytics:
        return simpleAnalyticsEndpoint(widget, hosts);
    case DirectProvider::dataFast:
        return catalogAddress(hosts.dataFast,
                              { QStringLiteral("api"), QStringLiteral("v1"), QStringLiteral("analytics"),
                                QStringLiteral("overview") });
    case DirectProvider::shopify:
        return shopifyEndpoint(widget);
    case DirectProvider::youTube:
        // The "@" is removed from a temporary copy for the check only: "@GoogleDevelopers" is
        // checked as "GoogleDevelopers", and the stored option keeps its "@". Whatever builds the
        // request from the option has to expect both forms.
        if (!catalogSegment(catalogOption(widget, DirectOption::channel).remove(u'@'))) {
            throw DomainError::invalid(QStringLiteral("Enter a YouTube handle."));
        }
        return catalogAddress(
            hosts.youTube, { QStringLiteral("youtube"), QStringLiteral("v3"), QStringLiteral("channels") });
    // Unlike the YouTube handle, the username is part of the address itself, so it is checked
    // exactly as stored and nothing is stripped from it.
    case DirectProvider::x: {
        const QString username = catalogOption(widget, WidgetOption::username);
        if (!catalogSegment(username)) {
            throw DomainError::invalid(QStringLiteral("Enter an X username."));
        }
        return catalogAddress(hosts.x,
                              { QStringLiteral("2"), QStringLiteral("users"), QStringLiteral("by"),
                                QStringLiteral("username"), username });
    }
    case DirectProvider::tikTok:
        return catalogAddress(hosts.tikTok,
                              { QStringLiteral("v2"), QStringLiteral("user"), QStringLiteral("info") })
            + u'/';
    case DirectProvider::gmail:
        return catalogAddress(hosts.gmail,
                              { QStringLiteral("gmail"), QStringLiteral("v1"), QStringLiteral("users"),
                                QStringLiteral("me"), QStringLiteral("labels"), QStringLiteral("INBOX") });
    case DirectProvider::dropbox: {
        // The folder does not enter the address, so only its start is checked. An empty path is
        // valid and stands for the root; "Photos" is refused and "/Photos" passes.
        const QString path = catalogOption(widget, DirectOption::dropboxPath);
        if (!path.isEmpty() && !path.startsWith(u'/')) {
            throw DomainError::invalid(
                QStringLiteral("A Dropbox folder path starts with /, or is empty for root."));
        }
        return catalogAddress(
            hosts.dropbox, { QStringLiteral("2"), QStringLiteral("files"), QStringLiteral("list_folder") });
    }
    case DirectProvider::homeAssistant:
        return homeAssistantEndpoint(widget);
    case DirectProvider::twelveData:
        configureTwelveData(widget);
        return catalogAddress(hosts.twelveData, { QStringLiteral("quote") });
    }
    // Every enumerator returns or throws above. A new one without a case here would run into
    // undefined behaviour, not an error, and the same holds for the other two switches over the
    // provider in this class.
    Q_UNREACHABLE();
}

} // namespace

// Compares the kind exactly, case included, against a table built on the first call:
// "dubShortener" is found, "dubshortener" gives `nullopt`. Several kinds may share one provider;
// what sets them apart afterwards is `widget.kind`, which the address builders and the readers
// look at again. A new kind of an existing service needs a row here before it can be read at all.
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

// Chosen by provider and not by kind, so the text has to fit each kind that `match` sends to the
// same service.
QString DirectProvider::explanation() const
{
    switch (m_case) {
    case polar:
        return QStringLiteral("Net revenue from Polar Metrics for the last 30 days. Requires metrics:read.");
    case dodoPayments:
        return QStringLiteral(
            "Net payment ledger credits less refunds, disputes and related fees over 30 days; "
            "excludes payouts and transfers.");
    case dub:
        return QStringLiteral(
            "Clicks, leads and sales over 7 days, or your saved short links. Requires a Dub API "
            "key and an eligible analytics plan.");
    case simpleAnalytics:
        return QStringLiteral(
            "Unique visitors and daily history over 7 days. Public sites work without a key; "
            "private sites need a Simple Analytics API key.");
    case dataFast:
        return QStringLiteral(
            "Unique visitors and daily history over 7 days. Use a website key, or an account "
            "token with analytics:read and a website ID.");
    case shopify:
        return QStringLiteral(
            "Shopify Analytics uses report totals and refund attribution in your store\u2019s "
            "time zone. Requires read_reports and Shopify's protected customer data approval. "
            "Paid-order totals use read_orders and attribute later returns to the order date.");
    case youTube:
        return QStringLiteral(
            "Channel subscribers, views and videos from the YouTube Data API. Use your Google API "
            "key; hidden subscriber counts stay unavailable.");
    case x:
        return QStringLiteral(
            "Follower, following and post counts from the X API. Requires your X app\u2019s "
            "bearer token and an eligible API plan.");
    case tikTok:
        return QStringLiteral(
            "Your authorized TikTok account\u2019s follower, video and like counts. Requires an "
            "access token with user.info.stats.");
    case gmail:
        return QStringLiteral(
            "Inbox unread count and latest message headers. Use a Gmail OAuth access token with "
            "gmail.readonly. No messages are sent or marked read.");
    case dropbox:
        return QStringLiteral("Browse file metadata in one Dropbox folder. Use an OAuth token with "
                              "files.metadata.read. No files are uploaded or changed.");
    case homeAssistant:
        return QStringLiteral(
            "Read the current state of a Home Assistant entity using your server address and "
            "long-lived access token.");
    case twelveData:
        return QStringLiteral(
            "Stock quotes, daily history and watchlists from Twelve Data. Requires your API key; "
            "exchange availability and delays depend on your plan.");
    }
    Q_UNREACHABLE();
}

// Returns a reference to lists that are built once and live until the program ends, so callers may
// keep it without copying. The Shopify report mode is not among the fields although
// `shopifyEndpoint` checks and stores it.
const QList<ProviderField> &DirectProvider::fields() const
{
    static const QList<ProviderField> none;
    static const QList<ProviderField> dodo { { WidgetOption::currency, QStringLiteral("Currency"),
                                               QStringLiteral("USD") } };
    static const QList<ProviderField> simple { { WidgetOption::site, QStringLiteral("Site domain"),
                                                 QStringLiteral("example.com") } };
    static const QList<ProviderField> fast { { DirectOption::websiteID,
                                               QStringLiteral("Website ID \u00b7 account tokens only"),
                                               QStringLiteral("Optional with a website key") } };
    static const QList<ProviderField> store {
        { DirectOption::shop, QStringLiteral("Shopify domain"), shopifySampleDomain },
        { DirectOption::periodDays, QStringLiteral("Period \u00b7 1, 7 or 30 days"), QStringLiteral("7") },
    };
    static const QList<ProviderField> channel { { DirectOption::channel, QStringLiteral("YouTube handle"),
                                                  QStringLiteral("@GoogleDevelopers") } };
    static const QList<ProviderField> account { { WidgetOption::username, QStringLiteral("X username"),
                                                  QStringLiteral("username") } };
    static const QList<ProviderField> folder { { DirectOption::dropboxPath, QStringLiteral("Folder path"),
                                                 QStringLiteral("Empty for root") } };
    static const QList<ProviderField> home {
        { DirectOption::server, QStringLiteral("Server URL"),
          QStringLiteral("https://homeassistant.local:8123") },
        { DirectOption::entity, QStringLiteral("Entity ID"),
          QStringLiteral("sensor.living_room_temperature") },
    };
    static const QList<ProviderField> stocks { { DirectOption::symbols,
                                                 QStringLiteral("Symbols \u00b7 comma separated"),
                                                 QStringLiteral("AAPL,MSFT,NVDA") } };
    switch (m_case) {
    case dodoPayments:
        return dodo;
    case simpleAnalytics:
        return simple;
    case dataFast:
        return fast;
    case shopify:
        return store;
    case youTube:
        return channel;
    case x:
        return account;
    case dropbox:
        return folder;
    case homeAssistant:
        return home;
    case twelveData:
        return stocks;
    // These four have no option of their own to ask for and share the empty list. The cases are
    // spelled out rather than left to a default, which lets the compiler warn about a provider
    // that was forgotten.
    case polar:
    case dub:
    case tikTok:
    case gmail:
        return none;
    }
    Q_UNREACHABLE();
}

// The address is worked out afresh from the options and `hosts`, so an endpoint already stored in
// the widget has no influence and is overwritten. A refusal throws before anything is returned, so
// no half-configured copy gets out.
DockWidget DirectProvider::configured(const DockWidget &widget, const DirectHosts &hosts) const
{
    DockWidget copy = widget;
    // Takes the copy by reference and may rewrite its options, so this has to run on `copy` and
    // not on `widget`.
    const QString endpoint = configuredEndpoint(m_case, copy, hosts);
    // The same check every reading's address gets: HTTPS with a host and no credentials.
    ProviderData::url(endpoint, {});
    copy.options.insert(WidgetOption::endpoint, endpoint);
    copy.options.insert(WidgetOption::connectionMode, ConnectionMode::native);
    return copy;
}

// Configuring comes first, so a bad option fails before the keychain is touched, and a missing
// credential fails before a request is sent. The widget and the context are taken by value and
// live in the coroutine; the keychain, token holder and clock are bare pointers in that context,
// so their owners must outlive the task.
QCoro::Task<RemoteValue> DirectProvider::fetch(DockWidget widget, DirectContext context) const
{
    // Copied before anything is awaited: the caller's value need not outlive the reading.
    const DirectProvider chosen = *this;
    const DockWidget ready = chosen.configured(widget, context.hosts);
    std::optional<QString> credential;
    // Without a keychain the credential stays empty, which the check below refuses for every
    // provider but Simple Analytics.
    if (context.keychain) {
        OAuthTokens &tokens = context.tokens ? *context.tokens : OAuthTokens::shared();
        // The lookup gets the configured widget and not the caller's: credentials are stored under
        // the API host, which is known only once the endpoint option is set.
        credential = co_await tokens.token(ready, *context.keychain);
    }
    // An empty stored credential counts as none. Simple Analytics goes on in either case, and its
    // reader receives the optional as it is.
    if (chosen.m_case != simpleAnalytics && (!credential || credential->isEmpty())) {
        throw DomainError::invalid(QStringLiteral("Add your provider credential in Connection Settings."));
    }
    // The context can be moved here because this is its last use; the hosts, keychain and token
    // holder were needed before.
    QCoro::Task<RemoteValue> reading = DirectReaders::read(chosen, ready, credential, std::move(context));
    co_return co_await reading;
}

RemoteValue DirectProvider::decode(const QJsonValue &answer, const DockWidget &widget,
                                   const QDateTime &now) const
{
    return ProviderAnswer::decode(*this, answer, widget, now);
}
