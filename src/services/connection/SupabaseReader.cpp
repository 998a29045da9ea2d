/*
 * Reads usage counts and then disk use, one request after the other. The counts decide the
 * outcome: an error field, or a result that is not an array of objects, throws before the disk is
 * asked for. The disk only adds to the value already built, and its DomainError becomes text in
 * that value. Sums stay in double until total() rounds them for display.
 */
#include "services/connection/SupabaseReader.h"

#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/common/UserLocale.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/ProviderData.h"
#include "services/connection/RemoteAPI.h"

#include <QJsonArray>
#include <QLocale>
#include <cmath>

namespace SupabaseReader {

namespace {

// With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
QString total(double sum)
{
    // Whole, a half going to the even neighbour as the platform's number formats round (Qt's
    // own would round it away from zero); adding zero turns a negative zero into zero.
    return UserLocale::of(UserLocale::Category::numeric).toString(std::nearbyint(sum) + 0.0, 'f', 0);
}

QCoro::Task<QJsonValue> disk(DockWidget widget, QString token, ServiceContext context)
{
    // Built from the API host in the context and the widget's project reference; the widget's
    // endpoint option serves the counts alone.
    const QUrl address = ProviderData::withPath(
        QUrl(context.hosts.supabaseAPI),
        { QStringLiteral("v1"), QStringLiteral("projects"), widget.options.value(WidgetOption::projectRef),
          QStringLiteral("config"), QStringLiteral("disk"), QStringLiteral("util") });
    QCoro::Task<QJsonValue> call
        = RemoteAPI::json(ProviderData::url(address.toString(QUrl::FullyEncoded), {}), token, std::nullopt,
                          true, {}, context.cancellation);
    co_return co_await call;
}

} // namespace

QCoro::Task<RemoteValue> read(DockWidget widget, QString token, ServiceContext context)
{
    const QUrl counts = ProviderData::url(widget.options.value(WidgetOption::endpoint),
                                          { { QStringLiteral("interval"), QStringLiteral("1day") } });
    QCoro::Task<QJsonValue> call
        = RemoteAPI::json(counts, token, std::nullopt, true, {}, context.cancellation);
    const QJsonObject answer = ProviderData::object(co_await call);
    const QJsonValue refused = answer.value(QLatin1String("error"));
    // A null error counts as none, like an absent one. Any other value, even false or an empty
    // text, refuses the answer.
    if (!refused.isUndefined() && !refused.isNull()) {
        throw DomainError::invalid(
            QStringLiteral("Supabase could not return usage. Check project permissions."));
    }
    const QJsonValue result = answer.value(QLatin1String("result"));
    const QJsonArray rows = result.toArray();
    // The array test is needed on its own: toArray() turns a missing or mistyped result into an
    // empty array, and all_of holds for an empty one, so such an answer would read as zero
    // requests. A real empty array does pass and shows 0.
    const bool objects = result.isArray()
        && std::all_of(rows.begin(), rows.end(), [](const QJsonValue &row) { return row.isObject(); });
    if (!objects) {
        throw DomainError::invalid(QStringLiteral("Supabase did not return request metrics."));
    }
    double rest = 0;
    for (const QJsonValue &row : rows) {
        rest += ProviderData::number(row, QStringLiteral("total_rest_requests"));
    }
    double auth = 0;
    for (const QJsonValue &row : rows) {
        auth += ProviderData::number(row, QStringLiteral("total_auth_requests"));
    }

    RemoteValue value;
    value.value = total(rest);
    value.subtitle = QStringLiteral("REST requests \u00B7 24 hours");
    value.symbol = QStringLiteral("cloud.sun.fill");
    // Stamped before the disk request, so it is the time of the counts.
    value.updated = Clock::system().now();
    value.metrics = { { QStringLiteral("REST"), total(rest) }, { QStringLiteral("Auth"), total(auth) } };

    // The disk is best effort: anything but cancellation leaves the counts standing.
    try {
        QCoro::Task<QJsonValue> diskCall = disk(widget, token, context);
        const QJsonValue used = co_await diskCall;
        const double bytes = ProviderData::number(used, QStringLiteral("metrics.fs_used_bytes"));
        const double size = ProviderData::number(used, QStringLiteral("metrics.fs_size_bytes"));
        // Negating the whole condition also refuses NaN, which fails these comparisons. Past this
        // point the size is above zero, so the division below is defined and the share lies
        // between 0 and 100 percent.
        if (!(bytes >= 0 && size > 0 && size >= bytes)) {
            throw DomainError::invalid(QStringLiteral("Invalid disk usage."));
        }
        // 2e9 bytes used of 8e9 give 25 percent and 2 of 8 GB; a GB here is 1e9 bytes, not 2^30.
        value.metrics.append({ QStringLiteral("Disk"), formatFixedDecimals(bytes / size * 100, 1) + u'%' });
        value.detail = formatFixedDecimals(bytes / 1e9, 2) + QStringLiteral(" / ")
            + formatFixedDecimals(size / 1e9, 2) + QStringLiteral(" GB disk used");
    } catch (const DomainError &error) {
        // The numbers are read and checked before the append above, so a failure there leaves one
        // Disk entry, not two.
        value.metrics.append({ QStringLiteral("Disk"), QStringLiteral("Unavailable") });
        value.detail = QStringLiteral("Disk metric: ") + error.message();
    }
    co_return value;
}

} // namespace SupabaseReader
