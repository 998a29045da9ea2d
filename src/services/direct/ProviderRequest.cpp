/*
 * Turns a provider and its configured widget into the request to send, without sending it. The
 * first request takes its address from the widget's endpoint option and its query from a branch
 * per provider, while the follow-up requests for series, mail and folder pages build their path
 * from the given hosts. Both ways end in one helper that joins address, query and bearer token;
 * headers or a JSON body are added afterwards where a provider needs them. Date windows are worked
 * out from the caller's instant in UTC, so equal arguments give equal requests.
 */
#include "services/direct/ProviderRequest.h"

#include "model/configuration/WidgetOption.h"
#include "services/connection/ProviderData.h"
#include "services/direct/DirectOption.h"

#include <QTimeZone>

namespace {

// The fallback stands in for a key the widget lacks. A key saved with an empty text is present, so
// it gives that empty text and not the fallback.
QString requestOption(const DockWidget &widget, QLatin1StringView key, const QString &fallback = QString())
{
    return widget.options.value(key, fallback);
}

QString requestDay(const QDateTime &instant)
{
    return ProviderData::day(instant, QTimeZone::utc());
}

// The conversion to UTC has to come before the formatting, because the Z is appended as plain
// text. Fractions of a second are dropped.
QString requestStamp(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

// Body and headers stay empty, so a caller that needs them sets them on the result. std::nullopt
// as the token means that no bearer credential is sent, as for a key that travels in a header or
// in the query.
ProviderRequest requestAt(const QString &base, const QMap<QString, QString> &query,
                          const std::optional<QString> &token)
{
    ProviderRequest request;
    request.url = ProviderData::url(base, query);
    request.token = token;
    return request;
}

// The address is handed on as text, because requestAt takes its base as a string; full encoding
// keeps an escaped character in a piece from turning into a separator.
QString requestPath(const QString &host, const QStringList &pieces)
{
    return ProviderData::withPath(QUrl(host), pieces).toString(QUrl::FullyEncoded);
}

// Six days in seconds (6 * 86,400). Both ends of the window count, so a request on the 10th starts
// on the 4th and covers seven days.
constexpr qint64 weekBack = 518'400;
// Twenty-nine days in seconds, 30 days with today included: on the 31st the window starts on the
// 2nd.
constexpr qint64 monthBack = 2'505'600;
// A full 30 days in seconds, with no day taken off, because the ledger is cut at instants and not
// at whole days.
constexpr qint64 ledgerWindow = 2'592'000;

} // namespace

// Each branch decides how the credential travels. Where a plain text is needed, a missing
// credential becomes an empty one and the request is still built, so a caller that requires a key
// has to check for it beforehand.
ProviderRequest ProviderRequest::first(DirectProvider provider, const DockWidget &widget,
                                       const std::optional<QString> &credential, const QDateTime &now)
{
    const QString today = requestDay(now);
    const QString weekStart = requestDay(now.addSecs(-weekBack));
    const QString endpoint = requestOption(widget, WidgetOption::endpoint);
    switch (provider.provider()) {
    case DirectProvider::polar:
        return requestAt(endpoint,
                         { { QStringLiteral("start_date"), requestDay(now.addSecs(-monthBack)) },
                           { QStringLiteral("end_date"), today },
                           { QStringLiteral("interval"), QStringLiteral("day") },
                           { QStringLiteral("timezone"), QStringLiteral("UTC") } },
                         credential);
    case DirectProvider::dodoPayments:
        return dodoPage(widget, credential.value_or(QString()), now, 0);
    case DirectProvider::dub:
        // This kind lists up to 100 links; every other Dub widget asks for counts over seven days,
        // a window named to the service and not worked out from `now`.
        if (widget.kind == QLatin1String("dubShortener")) {
            return requestAt(endpoint, { { QStringLiteral("pageSize"), QStringLiteral("100") } }, credential);
        }
        return requestAt(endpoint,
                         { { QStringLiteral("event"), QStringLiteral("composite") },
                           { QStringLiteral("groupBy"), QStringLiteral("count") },
                           { QStringLiteral("interval"), QStringLiteral("7d") } },
                         credential);
    case DirectProvider::simpleAnalytics: {
        ProviderRequest request
            = requestAt(endpoint,
                        { { QStringLiteral("version"), QStringLiteral("6") },
                          { QStringLiteral("fields"), QStringLiteral("visitors,pageviews,histogram") },
                          { QStringLiteral("start"), weekStart },
                          { QStringLiteral("end"), today },
                          { QStringLiteral("timezone"), QStringLiteral("UTC") } },
                        std::nullopt);
        // A public site is read without a key; a private site's key is its own header.
        if (credential) {
            request.headers.insert(QStringLiteral("Api-Key"), *credential);
        }
        return request;
    }
    case DirectProvider::dataFast:
        return requestAt(endpoint, dataFastQuery(widget, now), credential);
    case DirectProvider::youTube: {
        ProviderRequest request
            = requestAt(endpoint,
                        { { QStringLiteral("part"), QStringLiteral("snippet,statistics") },
                          { QStringLiteral("forHandle"), requestOption(widget, DirectOption::channel) } },
                        std::nullopt);
        request.headers.insert(QStringLiteral("X-Goog-Api-Key"), credential.value_or(QString()));
        return request;
    }
    case DirectProvider::x:
        return requestAt(endpoint, { { QStringLiteral("user.fields"), QStringLiteral("public_metrics") } },
                         credential);
    case DirectProvider::tikTok:
        return requestAt(
            endpoint,
            { { QStringLiteral("fields"),
                QStringLiteral("display_name,follower_count,following_count,likes_count,video_count") } },
            credential);
    case DirectProvider::gmail:
    case DirectProvider::homeAssistant:
        return requestAt(endpoint, {}, credential);
    case DirectProvider::dropbox: {
        ProviderRequest request = requestAt(endpoint, {}, credential);
        // The limit bounds one answer and not the whole folder; further entries are fetched by
        // passing the answer's cursor to dropboxContinue. Subfolders are not opened.
        request.body
            = QJsonObject { { QStringLiteral("path"), requestOption(widget, DirectOption::dropboxPath) },
                            { QStringLiteral("limit"), 100 },
                            { QStringLiteral("recursive"), false },
                            { QStringLiteral("include_deleted"), false } };
        return request;
    }
    case DirectProvider::twelveData: {
        // Only the first symbol is asked for here: "AAPL,MSFT" gives AAPL, and ",MSFT" gives MSFT
        // because empty pieces are skipped. If the option holds nothing but commas, the list is
        // empty and value(0) yields an empty symbol instead of reading past the end.
        const QStringList symbols = requestOption(widget, DirectOption::symbols, QStringLiteral("AAPL"))
                                        .split(u',', Qt::SkipEmptyParts);
        return twelveDataQuote(widget, symbols.value(0), credential.value_or(QString()));
    }
    case DirectProvider::shopify:
        break;
    }
    // Shopify must not be passed in, since its branch leaves the switch and lands here, which the
    // compiler may assume never happens. A new provider needs a branch above that returns.
    Q_UNREACHABLE();
}

// Both bounds follow `now`, so a caller reading several pages has to pass the same instant each
// time; otherwise the window moves and entries can shift from one page to another.
ProviderRequest ProviderRequest::dodoPage(const DockWidget &widget, const QString &credential,
                                          const QDateTime &now, int page)
{
    return requestAt(requestOption(widget, WidgetOption::endpoint),
                     { { QStringLiteral("page_size"), QStringLiteral("100") },
                       { QStringLiteral("page_number"), QString::number(page) },
                       { QStringLiteral("currency"), requestOption(widget, WidgetOption::currency) },
                       { QStringLiteral("created_at_gte"), requestStamp(now.addSecs(-ledgerWindow)) },
                       { QStringLiteral("created_at_lte"), requestStamp(now) } },
                     credential);
}

QMap<QString, QString> ProviderRequest::dataFastQuery(const DockWidget &widget, const QDateTime &now)
{
    QMap<QString, QString> query { { QStringLiteral("startAt"), requestDay(now.addSecs(-weekBack)) },
                                   { QStringLiteral("endAt"), requestDay(now) },
                                   { QStringLiteral("fields"),
                                     QStringLiteral("visitors,pageviews,sessions") } };
    const QString website = requestOption(widget, DirectOption::websiteID);
    // Without an ID the item is left out altogether, not sent empty.
    if (!website.isEmpty()) {
        query.insert(QStringLiteral("websiteId"), website);
    }
    return query;
}

// The overview is taken by value, so adding the interval leaves the caller's map as it was.
// Repeating its dates and website makes the series cover the same days as the totals.
ProviderRequest ProviderRequest::dataFastSeries(const DirectHosts &hosts, QMap<QString, QString> overview,
                                                const QString &credential)
{
    overview.insert(QStringLiteral("interval"), QStringLiteral("day"));
    return requestAt(requestPath(hosts.dataFast,
                                 { QStringLiteral("api"), QStringLiteral("v1"), QStringLiteral("analytics"),
                                   QStringLiteral("timeseries") }),
                     overview, credential);
}

// Asks for at most eight inbox messages. Gmail's list carries message IDs without their headers,
// so each message's details need a gmailMessage call.
ProviderRequest ProviderRequest::gmailList(const DirectHosts &hosts, const QString &credential)
{
    return requestAt(requestPath(hosts.gmail,
                                 { QStringLiteral("gmail"), QStringLiteral("v1"), QStringLiteral("users"),
                                   QStringLiteral("me"), QStringLiteral("messages") }),
                     { { QStringLiteral("labelIds"), QStringLiteral("INBOX") },
                       { QStringLiteral("maxResults"), QStringLiteral("8") } },
                     credential);
}

ProviderRequest ProviderRequest::gmailMessage(const DirectHosts &hosts, const QString &id,
                                              const QString &credential)
{
    return requestAt(requestPath(hosts.gmail,
                                 { QStringLiteral("gmail"), QStringLiteral("v1"), QStringLiteral("users"),
                                   QStringLiteral("me"), QStringLiteral("messages"), id }),
                     { { QStringLiteral("format"), QStringLiteral("metadata") } }, credential);
}

// The cursor alone is enough, since it stands for the folder and the settings of the listing that
// returned it.
ProviderRequest ProviderRequest::dropboxContinue(const DirectHosts &hosts, const QString &cursor,
                                                 const QString &credential)
{
    ProviderRequest request
        = requestAt(requestPath(hosts.dropbox,
                                { QStringLiteral("2"), QStringLiteral("files"), QStringLiteral("list_folder"),
                                  QStringLiteral("continue") }),
                    {}, credential);
    request.body = QJsonObject { { QStringLiteral("cursor"), cursor } };
    return request;
}

ProviderRequest ProviderRequest::twelveDataQuote(const DockWidget &widget, const QString &symbol,
                                                 const QString &key)
{
    return requestAt(requestOption(widget, WidgetOption::endpoint),
                     { { QStringLiteral("symbol"), symbol }, { QStringLiteral("apikey"), key } },
                     std::nullopt);
}

// Asks for up to 30 daily points. A share has no point for a day without trading, so the series
// reaches back over more than 30 calendar days.
ProviderRequest ProviderRequest::twelveDataSeries(const DirectHosts &hosts, const QString &symbol,
                                                  const QString &key)
{
    return requestAt(requestPath(hosts.twelveData, { QStringLiteral("time_series") }),
                     { { QStringLiteral("symbol"), symbol },
                       { QStringLiteral("interval"), QStringLiteral("1day") },
                       { QStringLiteral("outputsize"), QStringLiteral("30") },
                       { QStringLiteral("apikey"), key } },
                     std::nullopt);
}
