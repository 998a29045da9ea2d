/*
 * Reads the assigned issues page by page, then counts and lists them in one pass. The first loop
 * collects raw issues and passes the cursor of one answer into the query for the next, until the
 * service reports no further page or the page cap is met. The second loop drops repeats and
 * finished issues, counts active and overdue ones and builds the rows. Nothing is returned until
 * both are done, so a failing page fails the whole read instead of giving a smaller count.
 */
#include "services/connection/LinearReader.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/JSONMetric.h"
#include "services/connection/ProviderData.h"
#include "services/connection/RemoteAPI.h"

#include <QJsonArray>
#include <QSet>
#include <QTimeZone>

namespace LinearReader {

namespace {

// The isArray() test is needed because toArray() turns any other value into an empty list, for
// which all_of holds. A real empty array passes: an owner without issues is a valid answer.
bool arrayOfObjects(const QJsonValue &value)
{
    const QJsonArray list = value.toArray();
    return value.isArray()
        && std::all_of(list.begin(), list.end(), [](const QJsonValue &item) { return item.isObject(); });
}

// A row's link: only a web address, so an answer cannot make a row open something local.
std::optional<QString> webLink(const QJsonValue &value)
{
    if (!value.isString()) {
        return std::nullopt;
    }
    const QUrl url(value.toString(), QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    if (!url.isValid() || !web || url.host().isEmpty()) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

// Without a cursor the variables stay an empty object; the query declares $after as nullable, so
// leaving it out asks for the first page.
QJsonObject query(const std::optional<QString> &after)
{
    QJsonObject variables;
    if (after) {
        variables.insert(QLatin1String("after"), *after);
    }
    return QJsonObject {
        { QLatin1String("query"),
          QStringLiteral(
              "query($after:String){viewer{assignedIssues(first:100,after:$after){nodes{id identifier "
              "title url dueDate state{name type}}pageInfo{hasNextPage endCursor}}}}") },
        { QLatin1String("variables"), variables },
    };
}

QCoro::Task<RemoteValue> read(DockWidget widget, QString key, ServiceContext context)
{
    const QString endpoint = widget.options.value(WidgetOption::endpoint);
    QJsonArray issues;
    std::optional<QString> cursor;
    bool partial = false;
    for (int pages = 0;;) {
        // Checked before each page, so a cancelled read of many pages stops without sending the
        // next request.
        RemoteAPI::stopIfCancelled(context.cancellation);
        const QUrl address = ProviderData::url(endpoint, {});
        QCoro::Task<QJsonValue> call
            = RemoteAPI::json(address, key, query(cursor), false, {}, context.cancellation);
        const QJsonObject answer = ProviderData::object(co_await call);
        const QJsonValue assigned = JSONMetric::node(answer, QStringLiteral("data.viewer.assignedIssues"));
        const QJsonObject page = assigned.toObject();
        const QJsonValue info = page.value(QLatin1String("pageInfo"));
        const QJsonValue nodes = page.value(QLatin1String("nodes"));
        if (!assigned.isObject() || !info.isObject() || !arrayOfObjects(nodes)) {
            throw DomainError::invalid(QStringLiteral("Linear did not return assigned issues."));
        }
        for (const QJsonValue &node : nodes.toArray()) {
            issues.append(node);
        }
        const QJsonValue more = info.toObject().value(QLatin1String("hasNextPage"));
        // Anything but a JSON true ends the reading, a missing or non-boolean hasNextPage
        // included.
        if (more != QJsonValue(true)) {
            break;
        }
        const QJsonValue next = info.toObject().value(QLatin1String("endCursor"));
        // A cursor equal to the one just sent would fetch the same page again until the cap, so it
        // counts as an error, as does a missing one.
        if (!next.isString() || (cursor && *cursor == next.toString())) {
            throw DomainError::invalid(QStringLiteral("Invalid Linear continuation cursor."));
        }
        // Reached only when a page says more follow. The twentieth such page brings the count to
        // 20 and stops the loop after at most 20 x 100 = 2,000 issues; a twentieth page that is
        // the last one leaves above, and its count is complete.
        if (++pages == pageCap) {
            partial = true;
            break;
        }
        cursor = next.toString();
    }

    const QDateTime now = Clock::system().now();
    const QString today = ProviderData::day(now, QTimeZone::systemTimeZone());
    QSet<QString> seen;
    qsizetype active = 0;
    qsizetype overdue = 0;
    QList<ServiceRow> rows;
    for (const QJsonValue &item : std::as_const(issues)) {
        const QJsonObject issue = item.toObject();
        // Repeats are dropped by id across all pages, since an issue can appear on two pages when
        // the list shifts between requests.
        const QJsonValue id = issue.value(QLatin1String("id"));
        // The first copy of an issue decides, also when it is not active.
        if (!id.isString() || seen.contains(id.toString())) {
            continue;
        }
        seen.insert(id.toString());
        const QJsonObject state = issue.value(QLatin1String("state")).toObject();
        const QString type = state.value(QLatin1String("type")).toString();
        // Every other state type counts as active, also an absent one, which reads as an empty
        // text.
        if (type == QLatin1String("completed") || type == QLatin1String("canceled")) {
            continue;
        }
        ++active;
        const QJsonValue due = issue.value(QLatin1String("dueDate"));
        // Compared as text, which matches date order only while both sides put the year first and
        // pad their digits: "2024-05-09" sorts before "2024-05-10". An issue due today is not
        // overdue.
        if (due.isString() && due.toString() < today) {
            ++overdue;
        }
        // The cap limits the list alone. With 45 active issues the value reads 45 and the list
        // holds the first 30 in the order they were received.
        if (rows.size() < rowCap) {
            rows.append({ id.toString(),
                          issue.value(QLatin1String("identifier")).toString() + QStringLiteral("  ")
                              + issue.value(QLatin1String("title")).toString(),
                          state.value(QLatin1String("name")).toString(),
                          webLink(issue.value(QLatin1String("url"))) });
        }
    }

    RemoteValue value;
    value.value = QString::number(active) + (partial ? QStringLiteral("+") : QString());
    value.subtitle = QStringLiteral("Active assigned issues");
    value.symbol = QStringLiteral("cloud.sun.fill");
    if (partial) {
        value.detail = QStringLiteral("Over 2,000 issues; partial count.");
    }
    value.metrics = { { QStringLiteral("Active"), QString::number(active) },
                      { QStringLiteral("Overdue"), QString::number(overdue) } };
    value.rows = rows;
    value.updated = now;
    co_return value;
}

} // namespace LinearReader
