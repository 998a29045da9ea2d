/*
 * Turns a provider's parsed JSON answer into the RemoteValue a widget shows. `decode` picks one
 * reader by provider, and for Dub also by widget kind. The reader starts from `answerValue`, then
 * fills in a headline text, a subtitle and, depending on the provider, metrics, chart numbers,
 * rows or a detail. Dodo Payments and Shopify are refused here, as their answers come in pages.
 * The helpers after `decode` handle single rows, headers, amounts and lists, and can be used
 * without it.
 */
#include "services/direct/ProviderAnswer.h"

#include "model/common/DomainError.h"
#include "services/connection/JSONMetric.h"
#include "services/connection/ProviderData.h"
#include "services/direct/DirectOption.h"

#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace ProviderAnswer {

namespace {

DomainError answerError(const char *sentence)
{
    return DomainError::invalid(QString::fromUtf8(sentence));
}

// The fallback stands in for a missing value or one of another type; a number is not converted. An
// empty string is still a string and is returned as it is.
QString textOr(const QJsonValue &value, const QString &fallback = QString())
{
    return value.isString() ? value.toString() : fallback;
}

// The common start of the readers in this namespace. The time comes from the caller, so the result
// does not depend on the clock at the moment of decoding.
RemoteValue answerValue(const QDateTime &now)
{
    RemoteValue value;
    value.symbol = defaultSymbol;
    value.updated = now;
    return value;
}

ServiceMetric countMetric(const QString &label, const QJsonValue &answer, const QString &path)
{
    return ServiceMetric { label, ProviderData::count(answer, path) };
}

// The headline comes from the total and the chart from the periods. If the periods are missing, or
// one of them is not an object, the chart stays empty and the total still shows.
RemoteValue polarValue(const QJsonObject &answer, const QDateTime &now)
{
    RemoteValue value = answerValue(now);
    const double cents = ProviderData::number(answer, QStringLiteral("totals.net_revenue"));
    const QJsonArray periods = objects(answer.value(QLatin1String("periods"))).value_or(QJsonArray());
    value.value = ProviderData::currency(majorUnits(cents, QStringLiteral("USD")), QStringLiteral("USD"));
    value.numbers.reserve(periods.size());
    for (const QJsonValue &period : periods) {
        // The same factor `majorUnits` applies to USD, so chart and headline share a unit: 2550
        // becomes 25.5.
        value.numbers.append(ProviderData::number(period, QStringLiteral("net_revenue")) / 100);
    }
    value.subtitle = QStringLiteral("Net revenue \u00b7 30 days");
    return value;
}

RemoteValue dubLinksValue(const QJsonValue &answer, const QDateTime &now)
{
    // This answer is a bare array, unlike the other answers here. An empty one is valid and shows
    // "0", while anything that is not a list of objects is refused.
    const std::optional<QJsonArray> links = objects(answer);
    if (!links) {
        throw answerError("Dub did not return links.");
    }
    RemoteValue value = answerValue(now);
    // Counts the links returned, not the rows built. With three links of which one has no text id,
    // the headline reads 3 above two rows.
    value.value = QString::number(links->size());
    for (const QJsonValue &link : *links) {
        if (std::optional<ServiceRow> row = dubLinkRow(link.toObject())) {
            value.rows.append(*row);
        }
    }
    value.subtitle = QStringLiteral("Saved links \u00b7 latest 100");
    return value;
}

RemoteValue dubAnalyticsValue(const QJsonObject &answer, const QDateTime &now)
{
    RemoteValue value = answerValue(now);
    // The clicks appear twice on purpose of the layout: as the headline and as the first of the
    // three metrics.
    value.value = ProviderData::count(answer, QStringLiteral("clicks"));
    value.metrics = { countMetric(QStringLiteral("Clicks"), answer, QStringLiteral("clicks")),
                      countMetric(QStringLiteral("Leads"), answer, QStringLiteral("leads")),
                      countMetric(QStringLiteral("Sales"), answer, QStringLiteral("sales")) };
    value.subtitle = QStringLiteral("Clicks \u00b7 7 days");
    return value;
}

RemoteValue simpleAnalyticsValue(const QJsonObject &answer, const QDateTime &now)
{
    RemoteValue value = answerValue(now);
    // The histogram only feeds the chart, so a missing or malformed one becomes an empty list
    // instead of an error.
    const QJsonArray histogram = objects(answer.value(QLatin1String("histogram"))).value_or(QJsonArray());
    value.value = ProviderData::count(answer, QStringLiteral("visitors"));
    value.numbers.reserve(histogram.size());
    for (const QJsonValue &day : histogram) {
        value.numbers.append(ProviderData::number(day, QStringLiteral("visitors")));
    }
    value.metrics = { countMetric(QStringLiteral("Pageviews"), answer, QStringLiteral("pageviews")) };
    value.subtitle = QStringLiteral("Unique visitors \u00b7 7 days");
    return value;
}

RemoteValue dataFastValue(const QJsonObject &answer, const QDateTime &now)
{
    const std::optional<QJsonArray> data = objects(answer.value(QLatin1String("data")));
    // Exactly one entry is accepted: with none there is nothing to show, and with several no
    // single one could stand for the whole period. A missing status also fails, since an undefined
    // value does not equal the text.
    if (answer.value(QLatin1String("status")) != QLatin1String("success") || !data || data->size() != 1) {
        throw answerError("DataFast did not return a single aggregate overview.");
    }
    const QJsonValue overview = data->first();
    RemoteValue value = answerValue(now);
    value.value = ProviderData::count(overview, QStringLiteral("visitors"));
    value.metrics = { countMetric(QStringLiteral("Pageviews"), overview, QStringLiteral("pageviews")),
                      countMetric(QStringLiteral("Sessions"), overview, QStringLiteral("sessions")) };
    value.subtitle = QStringLiteral("Unique visitors \u00b7 7 days");
    return value;
}

RemoteValue youTubeValue(const QJsonObject &answer, const QDateTime &now)
{
    const std::optional<QJsonArray> items = objects(answer.value(QLatin1String("items")));
    // The null test must come first, because the later conditions look inside the list. A channel
    // without a statistics object is treated like one that was not found.
    if (!items || items->isEmpty()
        || !items->first().toObject().value(QLatin1String("statistics")).isObject()) {
        throw answerError("YouTube channel not found.");
    }
    const QJsonObject channel = items->first().toObject();
    const QJsonValue statistics = channel.value(QLatin1String("statistics"));
    RemoteValue value = answerValue(now);
    // Only a JSON true hides the figure; a missing field or the text "true" does not. When it is
    // hidden, the subscriber count is not read at all.
    const bool hidden
        = statistics.toObject().value(QLatin1String("hiddenSubscriberCount")) == QJsonValue(true);
    value.value = hidden ? QStringLiteral("Hidden")
                         : ProviderData::count(statistics, QStringLiteral("subscriberCount"));
    // toObject() turns a missing snippet into an empty object, so a channel without a title gets
    // an empty detail rather than an error.
    value.detail = textOr(channel.value(QLatin1String("snippet")).toObject().value(QLatin1String("title")));
    value.metrics = { countMetric(QStringLiteral("Views"), statistics, QStringLiteral("viewCount")),
                      countMetric(QStringLiteral("Videos"), statistics, QStringLiteral("videoCount")) };
    value.subtitle = QStringLiteral("Subscribers");
    return value;
}

RemoteValue xValue(const QJsonObject &answer, const QDateTime &now)
{
    RemoteValue value = answerValue(now);
    // The dotted paths step into nested objects: the three counts lie in `public_metrics`, while
    // the name lies one level higher, directly in `data`.
    value.value = ProviderData::count(answer, QStringLiteral("data.public_metrics.followers_count"));
    value.detail = JSONMetric::display(answer, QStringLiteral("data.name"));
    value.metrics
        = { countMetric(QStringLiteral("Following"), answer,
                        QStringLiteral("data.public_metrics.following_count")),
            countMetric(QStringLiteral("Posts"), answer, QStringLiteral("data.public_metrics.tweet_count")) };
    value.subtitle = QStringLiteral("Followers");
    return value;
}

RemoteValue tikTokValue(const QJsonObject &answer, const QDateTime &now)
{
    const QJsonValue error = answer.value(QLatin1String("error"));
    // The error object is expected on success too, with the code "ok". An answer without it is
    // therefore refused, even if it carries user data.
    if (!error.isObject() || error.toObject().value(QLatin1String("code")) != QLatin1String("ok")) {
        throw answerError("TikTok could not read the account. Check token scopes and expiry.");
    }
    RemoteValue value = answerValue(now);
    value.value = ProviderData::count(answer, QStringLiteral("data.user.follower_count"));
    value.detail = JSONMetric::display(answer, QStringLiteral("data.user.display_name"));
    value.metrics
        = { countMetric(QStringLiteral("Likes"), answer, QStringLiteral("data.user.likes_count")),
            countMetric(QStringLiteral("Videos"), answer, QStringLiteral("data.user.video_count")) };
    value.subtitle = QStringLiteral("Followers");
    return value;
}

RemoteValue gmailValue(const QJsonObject &answer, const QDateTime &now)
{
    RemoteValue value = answerValue(now);
    // The headline is the unread count; the total of messages goes into the metric, so the two
    // figures are not to be swapped.
    value.value = ProviderData::count(answer, QStringLiteral("messagesUnread"));
    value.metrics
        = { countMetric(QStringLiteral("Inbox messages"), answer, QStringLiteral("messagesTotal")) };
    value.subtitle = QStringLiteral("Unread in inbox");
    return value;
}

RemoteValue dropboxValue(const QJsonObject &answer, const QDateTime &now)
{
    const std::optional<QJsonArray> entries = objects(answer.value(QLatin1String("entries")));
    if (!entries) {
        throw answerError("Dropbox did not return a folder listing.");
    }
    constexpr qsizetype shownRows = 100;
    RemoteValue value = answerValue(now);
    qsizetype kept = 0;
    for (const QJsonValue &item : *entries) {
        const QJsonObject entry = item.toObject();
        // Deleted entries neither count nor take up one of the shown places.
        if (entry.value(QLatin1String(".tag")) == QLatin1String("deleted")) {
            continue;
        }
        // Limits the rows but not the count: 250 remaining entries give the headline 250 and at
        // most 100 rows. An entry that yields no row still uses up one of the 100 places, because
        // `kept` rises either way.
        if (kept < shownRows) {
            if (std::optional<ServiceRow> row = dropboxEntryRow(entry)) {
                value.rows.append(*row);
            }
        }
        ++kept;
    }
    value.value = QString::number(kept);
    value.subtitle = QStringLiteral("Folder items");
    return value;
}

RemoteValue homeAssistantValue(const QJsonObject &answer, const DockWidget &widget, const QDateTime &now)
{
    const QJsonValue entity = answer.value(QLatin1String("entity_id"));
    const QJsonValue state = answer.value(QLatin1String("state"));
    // The returned id must equal the configured one exactly, so the state of another entity is
    // never shown under this widget.
    if (!entity.isString() || entity.toString() != widget.options.value(DirectOption::entity)
        || !state.isString()) {
        throw answerError("Home Assistant did not return the requested entity.");
    }
    const QJsonObject attributes = answer.value(QLatin1String("attributes")).toObject();
    RemoteValue value = answerValue(now);
    value.value = state.toString();
    // Without a friendly name the entity id serves as the label, so the subtitle still tells which
    // entity is shown.
    value.subtitle = textOr(attributes.value(QLatin1String("friendly_name")), entity.toString());
    value.detail = textOr(attributes.value(QLatin1String("unit_of_measurement")));
    // Home Assistant's own words for an entity it cannot read: the state still shows, marked
    // as a failure.
    value.failed = value.value == QLatin1String("unavailable") || value.value == QLatin1String("unknown");
    return value;
}

RemoteValue twelveDataValue(const QJsonObject &answer, const QDateTime &now)
{
    const double close = ProviderData::number(answer, QStringLiteral("close"));
    const double change = ProviderData::number(answer, QStringLiteral("percent_change"));
    // Upper-cased before use, so "eur" and "EUR" are treated alike; without a currency text the
    // price is shown as USD.
    const QString code = textOr(answer.value(QLatin1String("currency")), QStringLiteral("USD")).toUpper();
    RemoteValue value = answerValue(now);
    value.value = ProviderData::currency(close, code);
    // As printf writes it in the C locale: a half goes to the even neighbour (1.125 reads +1.12%)
    // and the point stays a point. Adding zero turns a negative zero into zero: +0.00%.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, change + 0.0, std::chars_format::fixed, 2);
    const QString figure = QString::fromLatin1(text, written.ptr - text);
    // to_chars writes a minus but never a plus, so the plus is added here: 1.5 reads +1.50% and -2
    // reads -2.00%.
    value.subtitle = (figure.startsWith(u'-') ? figure : u'+' + figure) + u'%';
    // Two lines: name and exchange, then the quote's own time. That time is the provider's text,
    // not `now`, because a quote can be older than the refresh.
    value.detail = textOr(answer.value(QLatin1String("name"))) + QStringLiteral(" \u00b7 ")
        + textOr(answer.value(QLatin1String("exchange"))) + QStringLiteral("\nAs of ")
        + textOr(answer.value(QLatin1String("datetime")), QStringLiteral("provider timestamp unavailable"))
        + QStringLiteral(" \u00b7 Twelve Data");
    return value;
}

} // namespace

RemoteValue decode(DirectProvider provider, const QJsonValue &answer, const DockWidget &widget,
                   const QDateTime &now)
{
    // Must come before the conversion to an object below, because the list of links is an array.
    // Other Dub widgets go on to the analytics reader.
    if (provider == DirectProvider::dub && widget.kind == QLatin1String("dubShortener")) {
        return dubLinksValue(answer, now);
    }
    const QJsonObject object = ProviderData::object(answer);
    switch (provider.provider()) {
    case DirectProvider::polar:
        return polarValue(object, now);
    case DirectProvider::dub:
        return dubAnalyticsValue(object, now);
    case DirectProvider::simpleAnalytics:
        return simpleAnalyticsValue(object, now);
    case DirectProvider::dataFast:
        return dataFastValue(object, now);
    case DirectProvider::youTube:
        return youTubeValue(object, now);
    case DirectProvider::x:
        return xValue(object, now);
    case DirectProvider::tikTok:
        return tikTokValue(object, now);
    case DirectProvider::gmail:
        return gmailValue(object, now);
    case DirectProvider::dropbox:
        return dropboxValue(object, now);
    case DirectProvider::homeAssistant:
        return homeAssistantValue(object, widget, now);
    case DirectProvider::twelveData:
        return twelveDataValue(object, now);
    // Listed by name rather than under a default label, so a compiler that checks enum switches
    // can point out a provider added later without a case.
    case DirectProvider::dodoPayments:
    case DirectProvider::shopify:
        break;
    }
    throw answerError("This provider uses a paginated response contract.");
}

// Only the id is required. A link without a short address still gets a row, titled "Link" and with
// no address to open.
std::optional<ServiceRow> dubLinkRow(const QJsonObject &link)
{
    const QJsonValue id = link.value(QLatin1String("id"));
    if (!id.isString()) {
        return std::nullopt;
    }
    const QJsonValue shortLink = link.value(QLatin1String("shortLink"));
    // Kept as the service wrote it whenever it reads as an address; what may open is the
    // details view's decision (web pages only, no credentials).
    std::optional<QString> address;
    // Strict parsing rejects malformed text instead of repairing it, and an empty string is not
    // valid either; in both cases the row has no address.
    if (shortLink.isString() && QUrl(shortLink.toString(), QUrl::StrictMode).isValid()) {
        address = shortLink.toString();
    }
    return ServiceRow { id.toString(), textOr(shortLink, QStringLiteral("Link")),
                        textOr(link.value(QLatin1String("url"))), address };
}

// Builds the row from id and name, without which there is none. The link is the web host with
// "/home" and the display path, so an entry without a path leads to "/home" itself.
std::optional<ServiceRow> dropboxEntryRow(const QJsonObject &entry, const DirectHosts &hosts)
{
    const QJsonValue id = entry.value(QLatin1String("id"));
    const QJsonValue name = entry.value(QLatin1String("name"));
    if (!id.isString() || !name.isString()) {
        return std::nullopt;
    }
    const QString path = textOr(entry.value(QLatin1String("path_display")));
    QUrl link(hosts.dropboxWeb);
    // Decoded mode takes a percent sign in a file name literally: "/50% off.txt" ends up as
    // "/home/50%25%20off.txt". In another mode "%20" within a name could be read as a space.
    link.setPath(QStringLiteral("/home") + path, QUrl::DecodedMode);
    const bool folder = entry.value(QLatin1String(".tag")) == QLatin1String("folder");
    return ServiceRow { id.toString(), name.toString(), folder ? QStringLiteral("Folder") : path,
                        link.isValid() ? std::optional(link.toString(QUrl::FullyEncoded)) : std::nullopt };
}

// Compares names without regard to case, as mail and HTTP headers require. The first match
// decides, even if its value is not text; that case and a missing header both give an empty
// string.
QString header(const QJsonArray &headers, const QString &name)
{
    const QString wanted = name.toLower();
    for (const QJsonValue &item : headers) {
        const QJsonObject field = item.toObject();
        const QJsonValue fieldName = field.value(QLatin1String("name"));
        if (!fieldName.isString() || fieldName.toString().toLower() != wanted) {
            continue;
        }
        return textOr(field.value(QLatin1String("value")));
    }
    return QString();
}

// Converts an amount in a currency's smallest unit by its number of decimals: 500 JPY stays 500,
// 1500 KWD becomes 1.5 and 1999 USD becomes 19.99. A code in neither set is divided by 100.
double majorUnits(double minor, const QString &code)
{
    static const QSet<QString> whole { QStringLiteral("JPY"), QStringLiteral("KRW"), QStringLiteral("VND"),
                                       QStringLiteral("CLP"), QStringLiteral("ISK"), QStringLiteral("XAF"),
                                       QStringLiteral("XOF"), QStringLiteral("XPF"), QStringLiteral("BIF"),
                                       QStringLiteral("DJF"), QStringLiteral("GNF"), QStringLiteral("KMF"),
                                       QStringLiteral("PYG"), QStringLiteral("RWF"), QStringLiteral("UGX"),
                                       QStringLiteral("VUV") };
    static const QSet<QString> thousandths { QStringLiteral("BHD"), QStringLiteral("JOD"),
                                             QStringLiteral("KWD"), QStringLiteral("OMR"),
                                             QStringLiteral("TND") };
    // The sets hold upper-case codes, so without this "jpy" would be missed and its amount divided
    // by 100.
    const QString upper = code.toUpper();
    if (whole.contains(upper)) {
        return minor;
    }
    return thousandths.contains(upper) ? minor / 1000 : minor / 100;
}

// All or nothing: one element that is not an object rejects the whole list, so callers can use
// toObject() on the items without testing each. An empty array passes. Callers choose what a
// rejection means, an error for required data or an empty list for optional data.
std::optional<QJsonArray> objects(const QJsonValue &value)
{
    if (!value.isArray()) {
        return std::nullopt;
    }
    const QJsonArray list = value.toArray();
    const bool onlyObjects
        = std::all_of(list.begin(), list.end(), [](const QJsonValue &item) { return item.isObject(); });
    return onlyObjects ? std::optional<QJsonArray>(list) : std::nullopt;
}

std::optional<QString> rowLink(const QString &text)
{
    const QUrl link(text, QUrl::StrictMode);
    if (!link.isValid() || link.scheme() != QLatin1String("https") || link.host().isEmpty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace ProviderAnswer
