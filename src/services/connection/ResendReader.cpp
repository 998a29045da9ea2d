/*
 * Collects the e-mail list page by page until it reaches last month, the end of the list or the
 * page cap, then builds the widget's value from it. The last item of a page serves twice: its time
 * decides whether to stop, and its id is the cursor for the next request. SentMailSummary::decode
 * does the counting and drops the older e-mails that the final page may bring along. If the cap
 * cut the reading short, the month's figure is marked with "+" and the delivered share is
 * withheld.
 */
#include "services/connection/ResendReader.h"

#include "model/common/DomainError.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/ProviderData.h"
#include "services/connection/RemoteAPI.h"
#include "services/connection/SentMailSummary.h"

#include <QJsonArray>
#include <QTimeZone>

namespace ResendReader {

QCoro::Task<RemoteValue> read(DockWidget widget, QString key, ServiceContext context)
{
    const QString endpoint = widget.options.value(WidgetOption::endpoint);
    // Read once and passed on to decode(), so paging and counting agree on the month even if
    // midnight passes between two requests.
    const QDateTime now = Clock::system().now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime monthStart = QDate(today.year(), today.month(), 1).startOfDay(zone);

    QJsonArray emails;
    std::optional<QString> cursor;
    bool partial = false;
    for (int pages = 0;;) {
        RemoteAPI::stopIfCancelled(context.cancellation);
        QMap<QString, QString> query { { QStringLiteral("limit"), QStringLiteral("100") } };
        if (cursor) {
            query.insert(QStringLiteral("after"), *cursor);
        }
        QCoro::Task<QJsonValue> call = RemoteAPI::json(ProviderData::url(endpoint, query), key, std::nullopt,
                                                       true, {}, context.cancellation);
        const ProviderData::ListPage page = ProviderData::listPage(
            co_await call, QStringLiteral("Resend did not return a paginated email list."));
        const QJsonArray &items = page.items;
        for (const QJsonValue &item : items) {
            emails.append(item);
        }
        if (!page.more) {
            break;
        }
        // More pages are promised, but there is no last item to take a cursor from.
        if (items.isEmpty()) {
            throw DomainError::invalid(QStringLiteral("Invalid Resend continuation cursor."));
        }
        const QJsonObject last = items.last().toObject();
        // Newest first: once a page reaches last month, the rest is older still.
        const QJsonValue created = last.value(QLatin1String("created_at"));
        // An unreadable time does not stop the paging; decode() later refuses the whole list
        // because of it.
        const std::optional<QDateTime> sent
            = created.isString() ? ProviderData::date(created.toString()) : std::nullopt;
        if (sent && *sent < monthStart) {
            break;
        }
        const QJsonValue id = last.value(QLatin1String("id"));
        // A cursor equal to the previous one would fetch the same page again and again up to the
        // cap.
        if (!id.isString() || (cursor && *cursor == id.toString())) {
            throw DomainError::invalid(QStringLiteral("Invalid Resend continuation cursor."));
        }
        // Reached only when more pages remain within the month: the 30th page of 100 stops at
        // 3,000 e-mails as partial, whereas a 30th page that ends the list has already left the
        // loop.
        if (++pages == pageCap) {
            partial = true;
            break;
        }
        cursor = id.toString();
    }

    const SentMailSummary summary = SentMailSummary::decode(emails, now, zone, context.hosts.resendWeb);
    const QString plus = partial ? QStringLiteral("+") : QString();
    RemoteValue value;
    value.value = QString::number(summary.today) + plus;
    value.subtitle = QStringLiteral("Sent today");
    value.symbol = QStringLiteral("cloud.sun.fill");
    if (partial) {
        value.detail
            = QStringLiteral("Over 3,000 recent emails; month is incomplete. Delivery percentage withheld.");
    } else {
        value.detail = QStringLiteral("Delivery includes delivered, opened, clicked and complained states. ")
            + QString::fromUtf8(zone.id()) + u'.';
    }
    QString delivered;
    // The collected part holds only the newest e-mails, so a share worked out from it would not
    // stand for the month.
    if (partial) {
        delivered = QStringLiteral("Partial");
    } else if (summary.month > 0) {
        // 100.0 keeps the division from being a whole-number one: 47 delivered of 48 gives 97.9%.
        // The check for a month above zero prevents dividing by zero.
        delivered = formatFixedDecimals(100.0 * summary.delivered / summary.month, 1) + u'%';
    } else {
        delivered = QStringLiteral("\u2014");
    }
    value.metrics = { { QStringLiteral("Today"), QString::number(summary.today) },
                      { QStringLiteral("This month"), QString::number(summary.month) + plus },
                      { QStringLiteral("Delivered"), delivered } };
    value.rows = summary.rows;
    value.updated = Clock::system().now();
    co_return value;
}

} // namespace ResendReader
