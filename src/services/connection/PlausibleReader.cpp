/*
 * Fetches a site's visitor figures with two POST-style query bodies and turns them into one
 * RemoteValue. The daily answer fills the chart numbers and the total answer the headline, and
 * either one failing its checks fails the whole read, so no half-filled value is returned.
 */
#include "services/connection/PlausibleReader.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/ProviderData.h"
#include "services/connection/RemoteAPI.h"

#include <QJsonArray>

namespace PlausibleReader {

QJsonObject seriesQuery(const QString &site)
{
    // Built on the total query, so site, metric and date range cannot drift apart between chart
    // and headline.
    QJsonObject query = totalQuery(site);
    query.insert(QLatin1String("dimensions"), QJsonArray { QStringLiteral("time:day") });
    return query;
}

// Asked for separately because daily uniques do not add up: someone who visits on two days counts
// in two daily figures but once in the week's.
QJsonObject totalQuery(const QString &site)
{
    return QJsonObject { { QLatin1String("site_id"), site },
                         { QLatin1String("metrics"), QJsonArray { QStringLiteral("visitors") } },
                         { QLatin1String("date_range"), QStringLiteral("7d") } };
}

QCoro::Task<RemoteValue> read(DockWidget widget, QString key, ServiceContext context)
{
    const QString site = widget.options.value(WidgetOption::site);
    const QUrl url = ProviderData::url(widget.options.value(WidgetOption::endpoint), {});

    QCoro::Task<QJsonValue> seriesCall
        = RemoteAPI::json(url, key, seriesQuery(site), true, {}, context.cancellation);
    const QJsonObject series = ProviderData::object(co_await seriesCall);
    const QJsonValue results = series.value(QLatin1String("results"));
    const QJsonArray days = results.toArray();
    // An empty list passes, and so does a value that is not an array, because toArray() then gives
    // an empty one. That is why isArray() is tested as well.
    const bool objects
        = std::all_of(days.begin(), days.end(), [](const QJsonValue &day) { return day.isObject(); });
    if (!results.isArray() || !objects) {
        throw DomainError::invalid(QStringLiteral("Plausible did not return visitor data."));
    }
    QList<double> numbers;
    // Position 0 is the visitors figure, the one metric requested. A day without a number there
    // throws instead of leaving a gap in the chart.
    for (const QJsonValue &day : days) {
        numbers.append(ProviderData::number(day, QStringLiteral("metrics.0")));
    }

    RemoteAPI::stopIfCancelled(context.cancellation);
    QCoro::Task<QJsonValue> totalCall
        = RemoteAPI::json(url, key, totalQuery(site), true, {}, context.cancellation);
    const QJsonValue total = co_await totalCall;

    RemoteValue value;
    // count() refuses negative or fractional totals and returns text in the user's number format.
    value.value = ProviderData::count(total, QStringLiteral("results.0.metrics.0"));
    value.subtitle = QStringLiteral("Unique visitors \u00B7 7 days");
    value.symbol = QStringLiteral("cloud.sun.fill");
    value.detail = site;
    value.numbers = numbers;
    value.updated = Clock::system().now();
    co_return value;
}

} // namespace PlausibleReader
