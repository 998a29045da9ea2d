/*
 * Picks one of three readings by the widget's kind and field, fetches JSON through RemoteAPI and
 * shapes it into a RemoteValue. A kind containing "Contributions" goes to contributions, otherwise
 * a field other than "unread" goes to repositoryFigure, and the rest goes to notifications, which
 * adds pull requests and stars for an overview kind. The kind has to be tested first, because a
 * contributions widget's field is not looked at. The readings share no changing state; the token,
 * hosts and cancellation reach them as parameters.
 */
#include "services/connection/GitHubReader.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/ContributionSummary.h"
#include "services/connection/JSONMetric.h"
#include "services/connection/ProviderData.h"
#include "services/connection/RemoteAPI.h"

#include <QJsonArray>
#include <QSet>

namespace GitHubReader {

namespace {

const QString unreadField = QStringLiteral("unread");
const QString fallbackSymbol = QStringLiteral("cloud.sun.fill");

// One row of the table below. The key is both the name in GitHub's answer and the value the
// widget's "field" option must have to select the row.
struct RepositoryFigure
{
    QLatin1StringView key;
    QLatin1StringView label;
    QLatin1StringView subtitle;
};

constexpr RepositoryFigure repositoryFigures[] {
    { QLatin1StringView("stargazers_count"), QLatin1StringView("Stars"),
      QLatin1StringView("Repository stars") },
    { QLatin1StringView("forks_count"), QLatin1StringView("Forks"), QLatin1StringView("Repository forks") },
    { QLatin1StringView("open_issues_count"), QLatin1StringView("Issues + PRs"),
      QLatin1StringView("Open issues & pull requests") },
};

// The readers call this once their answer is in, so the time is that of the data and not of the
// request.
RemoteValue baseValue()
{
    RemoteValue value;
    value.symbol = fallbackSymbol;
    value.updated = Clock::system().now();
    return value;
}

bool arrayOfObjects(const QJsonValue &value)
{
    // toArray gives an empty list for anything that is not an array, and an empty list passes
    // all_of, so isArray has to be tested as well. A real empty array passes, as an empty inbox
    // must.
    const QJsonArray list = value.toArray();
    return value.isArray()
        && std::all_of(list.begin(), list.end(), [](const QJsonValue &item) { return item.isObject(); });
}

// The repository's address on the API host, its two pieces encoded one by one.
QUrl repositoryAddress(const QString &host, const QString &repository)
{
    // For "octo/demo" the path pieces are "repos", "octo" and "demo"; doubled or outer slashes add
    // no empty piece.
    return ProviderData::withPath(
        QUrl(host), QStringList { QStringLiteral("repos") } + repository.split(u'/', Qt::SkipEmptyParts));
}

// Sends one GraphQL POST and takes the calendar out of the nested answer. The parameters are
// values, so the coroutine owns them while it is suspended.
QCoro::Task<RemoteValue> contributions(QUrl address, DockWidget widget, std::optional<QString> token,
                                       ServiceContext context)
{
    const QString login = widget.options.value(WidgetOption::username);
    QCoro::Task<QJsonValue> call
        = RemoteAPI::json(address, token, contributionQuery(login), true, {}, context.cancellation);
    const QJsonObject answer = ProviderData::object(co_await call);
    const QJsonValue calendar
        = JSONMetric::node(answer, QStringLiteral("data.user.contributionsCollection.contributionCalendar"));
    const QJsonValue weeks = calendar.toObject().value(QLatin1String("weeks"));
    // GraphQL reports errors such as an unknown user inside a successful HTTP answer, so a missing
    // calendar has to be caught here and not by the status.
    if (!calendar.isObject() || !arrayOfObjects(weeks)) {
        throw DomainError::invalid(QStringLiteral("GitHub did not return a contribution calendar."));
    }
    const QString total = ProviderData::count(calendar, QStringLiteral("totalContributions"));
    // Today is the day in the computer's own time zone, which near midnight can differ from the
    // UTC date.
    const ContributionSummary summary
        = ContributionSummary::decode(weeks.toArray(), Clock::system().now(), QTimeZone::systemTimeZone());

    RemoteValue value = baseValue();
    value.value = QString::number(summary.today);
    value.subtitle = QStringLiteral("Contributions today");
    value.detail = login + QStringLiteral(" \u00B7 ") + total + QStringLiteral(" in the last year");
    value.numbers = summary.daily;
    value.metrics = { { QStringLiteral("Today"), QString::number(summary.today) },
                      { QStringLiteral("7 days"), QString::number(summary.lastSevenDays) },
                      { QStringLiteral("Streak"), QString::number(summary.streak) + u'd' } };
    co_return value;
}

QCoro::Task<RemoteValue> repositoryFigure(QUrl address, DockWidget widget, std::optional<QString> token,
                                          ServiceContext context)
{
    QCoro::Task<QJsonValue> call
        = RemoteAPI::json(address, token, std::nullopt, true, {}, context.cancellation);
    const QJsonObject answer = ProviderData::object(co_await call);
    const QString field = widget.options.value(WidgetOption::field);

    RemoteValue value = baseValue();
    // Every figure of the table becomes a metric, and the one whose key equals the field is also
    // the main value. With "forks_count" the fork count is shown under "Repository forks", beside
    // all three metrics.
    for (const RepositoryFigure &figure : repositoryFigures) {
        const QString shown = ProviderData::count(answer, figure.key);
        value.metrics.append({ figure.label, shown });
        if (field == figure.key) {
            value.value = shown;
            value.subtitle = figure.subtitle;
        }
    }
    // The configure step allows only the table's fields here.
    if (!value.value) {
        throw DomainError::invalid(QStringLiteral("Choose a supported GitHub metric."));
    }
    value.detail = widget.options.value(WidgetOption::repository);
    co_return value;
}

// Collects the pages first, then filters them into rows, and asks for the extra figures only for
// an overview kind. An exception from any of the requests ends the whole reading, so a partly
// filled overview is not returned.
QCoro::Task<RemoteValue> notifications(DockWidget widget, std::optional<QString> token,
                                       ServiceContext context)
{
    const QString endpoint = widget.options.value(WidgetOption::endpoint);
    QJsonArray collected;
    qsizetype lastPageCount = 0;
    for (int page = 1;; ++page) {
        // Checked before each page, so a cancelled reading does not go on to request the rest.
        RemoteAPI::stopIfCancelled(context.cancellation);
        // The page size sent here must be the one the short-page test below compares with, or the
        // loop would end too early or run on.
        const QUrl address = ProviderData::url(endpoint,
                                               { { QStringLiteral("all"), QStringLiteral("false") },
                                                 { QStringLiteral("page"), QString::number(page) },
                                                 { QStringLiteral("per_page"), QString::number(pageSize) } });
        QCoro::Task<QJsonValue> call
            = RemoteAPI::json(address, token, std::nullopt, true, {}, context.cancellation);
        const QJsonValue answer = co_await call;
        if (!arrayOfObjects(answer)) {
            throw DomainError::invalid(QStringLiteral("GitHub did not return notifications."));
        }
        const QJsonArray items = answer.toArray();
        for (const QJsonValue &item : items) {
            collected.append(item);
        }
        lastPageCount = items.size();
        // A page that is not full is the last: 230 notifications come as 100, 100 and 30, and the
        // loop ends after page 3. Exactly 200 need a third, empty page to show the end.
        if (lastPageCount < pageSize || page == pageCap) {
            break;
        }
    }

    const QUrl inbox
        = ProviderData::withPath(QUrl(context.hosts.githubWeb), { QStringLiteral("notifications") });
    // The pages are separate requests, so an inbox that changes in between can deliver the same
    // notification on two of them.
    QSet<QString> seen;
    QList<ServiceRow> rows;
    for (const QJsonValue &item : std::as_const(collected)) {
        const QJsonObject notification = item.toObject();
        const QJsonValue id = notification.value(QLatin1String("id"));
        // Without a text id an entry cannot be told from a repeated one, so it is left out of the
        // count.
        if (!id.isString()) {
            continue;
        }
        // Recorded before the tests below: a later copy never counts, even when the first did not.
        if (seen.contains(id.toString())) {
            continue;
        }
        seen.insert(id.toString());
        const QJsonValue subject = notification.value(QLatin1String("subject"));
        // Comparing with a JSON true also turns away a flag that is missing or not a boolean.
        if (notification.value(QLatin1String("unread")) != QJsonValue(true) || !subject.isObject()) {
            continue;
        }
        const QJsonValue title = subject.toObject().value(QLatin1String("title"));
        const QJsonValue repository
            = notification.value(QLatin1String("repository")).toObject().value(QLatin1String("full_name"));
        rows.append({ id.toString(), title.isString() ? title.toString() : QStringLiteral("Notification"),
                      repository.isString() ? repository.toString() : QStringLiteral("GitHub"),
                      inbox.toString() });
    }
    // The loop leaves with a full last page only at the page cap, so more may follow and the count
    // is a lower bound. If 1,950 of 2,000 entries pass the tests above, "1950+" is shown.
    const bool capped = lastPageCount >= pageSize;
    const QString counted = QString::number(rows.size()) + (capped ? QStringLiteral("+") : QString());

    RemoteValue value = baseValue();
    value.value = counted;
    value.subtitle = QStringLiteral("Unread notifications");
    // Only the list is cut to 30 rows; the count above was taken from all of them.
    value.rows = rows.mid(0, rowCap);

    if (widget.kind.contains(QLatin1String("Overview"))) {
        const QUrl graphql
            = ProviderData::withPath(QUrl(context.hosts.githubAPI), { QStringLiteral("graphql") });
        QCoro::Task<QJsonValue> pullCall
            = RemoteAPI::json(graphql, token, openPullRequestQuery(), true, {}, context.cancellation);
        const QJsonObject pulls = ProviderData::object(co_await pullCall);
        value.metrics
            = { { QStringLiteral("Unread"), counted },
                { QStringLiteral("Open PRs"),
                  ProviderData::count(pulls, QStringLiteral("data.viewer.pullRequests.totalCount")) } };
        const QString repository = widget.options.value(WidgetOption::repository);
        // Without a repository the third metric keeps its place with a hint, and no request is
        // made for it.
        if (repository.isEmpty()) {
            value.metrics.append({ QStringLiteral("Stars"), QStringLiteral("Choose repo") });
        } else {
            QCoro::Task<QJsonValue> starCall
                = RemoteAPI::json(repositoryAddress(context.hosts.githubAPI, repository), token, std::nullopt,
                                  true, {}, context.cancellation);
            const QJsonValue stars = co_await starCall;
            value.metrics.append(
                { QStringLiteral("Stars"), ProviderData::count(stars, QStringLiteral("stargazers_count")) });
        }
    }
    if (capped) {
        value.detail = QStringLiteral("Over 2,000 notifications; partial count.");
    }
    // Taken again, because an overview's extra requests have run since baseValue set the time.
    value.updated = Clock::system().now();
    co_return value;
}

} // namespace

// The login travels as a GraphQL variable and not inside the query text, so quotes or braces in it
// cannot change the query.
QJsonObject contributionQuery(const QString &login)
{
    return QJsonObject {
        { QLatin1String("query"),
          QStringLiteral(
              "query($login:String!){user(login:$login){contributionsCollection{contributionCalendar{"
              "totalContributions weeks{contributionDays{date contributionCount}}}}}}") },
        { QLatin1String("variables"), QJsonObject { { QLatin1String("login"), login } } },
    };
}

QJsonObject openPullRequestQuery()
{
    return QJsonObject { { QLatin1String("query"),
                           QStringLiteral("{viewer{pullRequests(states:OPEN){totalCount}}}") } };
}

QCoro::Task<RemoteValue> read(DockWidget widget, std::optional<QString> token, ServiceContext context)
{
    // An unusable address fails here, before anything is sent.
    const QUrl address = ProviderData::url(widget.options.value(WidgetOption::endpoint), {});
    if (widget.kind.contains(QLatin1String("Contributions"))) {
        QCoro::Task<RemoteValue> reading = contributions(address, widget, token, std::move(context));
        co_return co_await reading;
    }
    if (widget.options.value(WidgetOption::field) != unreadField) {
        QCoro::Task<RemoteValue> reading = repositoryFigure(address, widget, token, std::move(context));
        co_return co_await reading;
    }
    // The checked address is not passed on, because notifications builds one from the endpoint for
    // each page.
    QCoro::Task<RemoteValue> reading = notifications(widget, token, std::move(context));
    co_return co_await reading;
}

} // namespace GitHubReader
