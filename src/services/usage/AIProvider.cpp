/*
 * Reads an AI tool's usage over the web for one dock widget. A widget's kind is matched to a
 * provider; a fetch then binds the widget to that provider's address, reads the credential from
 * the keychain, refuses an unusable one before anything is sent, and makes the call. Cursor team
 * usage runs its own paging loop and totals the events itself, while the other providers send one
 * request and hand the answer to decode. The binding comes before the keychain read because the
 * keychain account is derived from the bound widget.
 */
#include "services/usage/AIProvider.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/Cancellation.h"
#include "services/connection/Keychain.h"
#include "services/connection/ProviderData.h"
#include "services/direct/DirectCall.h"
#include "services/usage/LocalUsageDatabase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace {

// The hosts come from the caller and the paths are fixed here; only glm looks at the widget. The
// switch has no default, so a compiler can warn when a new provider lacks an address, and running
// past it is undefined behaviour.
QString usageAddress(AIProvider::Case provider, const DockWidget &widget, const UsageHosts &hosts)
{
    switch (provider) {
    case AIProvider::claude:
        return hosts.claude + QStringLiteral("/api/oauth/usage");
    case AIProvider::openCode:
        return hosts.openCode + QStringLiteral("/zen/go/v1/usage");
    case AIProvider::glm:
        // Exactly "china": any other spelling keeps the global host the credential was saved for.
        return (widget.options.value(WidgetOption::region) == QLatin1String("china") ? hosts.glmChina
                                                                                     : hosts.glm)
            + QStringLiteral("/api/monitor/usage/quota/limit");
    case AIProvider::copilot:
        return hosts.copilot + QStringLiteral("/copilot_internal/user");
    case AIProvider::cursorPersonal:
        return hosts.cursorWeb + QStringLiteral("/api/usage-summary");
    case AIProvider::cursorTeam:
        return hosts.cursorAPI + QStringLiteral("/teams/filtered-usage-events");
    case AIProvider::grok:
        return hosts.grok + QStringLiteral("/v1/billing");
    }
    Q_UNREACHABLE();
}

// Present, not empty, and no white space of any kind anywhere: a pasted line break or a
// trailing space would otherwise be sent as part of the credential.
bool usableCredential(const std::optional<QString> &credential)
{
    return credential && !credential->isEmpty()
        && std::none_of(credential->cbegin(), credential->cend(), [](QChar c) { return c.isSpace(); });
}

// Hands on the clock and the cancellation only; the keychain and the hosts stay behind, and the
// other fields of the call's context keep their defaults.
DirectContext usageCallContext(const UsageContext &context)
{
    DirectContext call;
    call.clock = context.clock;
    call.cancellation = context.cancellation;
    return call;
}

// A context without a cancellation simply runs on; otherwise check() throws out of the calling
// coroutine.
void usageStopIfCancelled(const UsageContext &context)
{
    if (context.cancellation) {
        context.cancellation->check();
    }
}

// Pages through the team's usage events of the last 30 days and totals them; both dates are
// fixed once so that every page belongs to the same period.
QCoro::Task<RemoteValue> teamUsage(DockWidget widget, QString key, UsageContext context)
{
    Clock &clock = context.clock ? *context.clock : Clock::system();
    const qint64 end = clock.now().toMSecsSinceEpoch();
    // 2,592,000,000 ms is 30 days of 86,400,000 ms.
    const qint64 start = end - AIProvider::teamPeriodMs;
    // Basic authentication with the key as user name and an empty password, hence the trailing
    // colon: a key "abc" is sent as the Base64 of "abc:", which is "YWJjOg==".
    const QMap<QString, QString> headers {
        { QStringLiteral("Authorization"),
          QStringLiteral("Basic ") + QString::fromLatin1((key + u':').toUtf8().toBase64()) },
    };
    const QString endpoint = widget.options.value(WidgetOption::endpoint);
    double cents = 0;
    double tokens = 0;
    qint64 events = 0;
    bool partial = false;
    // Pages count from 1. The loop has no condition of its own: it ends on the last page, at the
    // page limit, or by an exception.
    for (int page = 1;; ++page) {
        usageStopIfCancelled(context);
        const QUrl url = ProviderData::url(endpoint, {});
        const QJsonObject body { { QStringLiteral("startDate"), start },
                                 { QStringLiteral("endDate"), end },
                                 { QStringLiteral("page"), page },
                                 { QStringLiteral("pageSize"), AIProvider::teamPageSize } };
        // No bearer token is passed, since the headers already carry the Authorization value.
        QCoro::Task<QJsonValue> call
            = DirectCall::json(url, std::nullopt, body, headers, usageCallContext(context));
        const QJsonValue answer = co_await call;
        const QJsonObject root = ProviderData::object(answer);
        const QJsonValue list = root.value(QLatin1String("usageEvents"));
        const QJsonArray items = list.toArray();
        // toObject() of anything but an object is an empty object, so a missing "pagination" gives
        // an undefined value here and is refused by the shape check below.
        const QJsonValue more
            = root.value(QLatin1String("pagination")).toObject().value(QLatin1String("hasNextPage"));
        // The page is checked as a whole before any of its events is counted. A missing or
        // non-boolean "hasNextPage" is an error and not the last page, because stopping there
        // would show too low a total as if it were complete.
        const bool shaped = list.isArray()
            && std::all_of(items.begin(), items.end(), [](const QJsonValue &item) { return item.isObject(); })
            && root.value(QLatin1String("pagination")).isObject() && more.isBool();
        if (!shaped) {
            throw DomainError::invalid(QStringLiteral("Cursor did not return paginated team usage."));
        }
        for (const QJsonValue &event : items) {
            cents += ProviderData::number(event, QStringLiteral("chargedCents"));
            // Only a JSON true counts; a missing member or the text "true" does not. The cost
            // above is added for every event, the tokens only for these.
            if (event.toObject().value(QLatin1String("isTokenBasedCall")) == QJsonValue(true)) {
                for (const char *member :
                     { "inputTokens", "outputTokens", "cacheReadTokens", "cacheWriteTokens" }) {
                    tokens
                        += ProviderData::number(event, QStringLiteral("tokenUsage.") + QLatin1String(member));
                }
            }
            ++events;
        }
        // Tested before the page limit, so a period that ends exactly on page 30 is still
        // complete.
        if (!more.toBool()) {
            break;
        }
        // Page 30 with more to come: 30 pages of 100 events are the 3,000 that the detail text
        // names. The totals so far are kept and marked as partial.
        if (page == AIProvider::teamPageLimit) {
            partial = true;
            break;
        }
    }

    RemoteValue value;
    // The events are charged in cents: a sum of 1,234 is shown as 12.34 dollars.
    value.value = (partial ? QStringLiteral("Partial · ") : QString())
        + ProviderData::currency(cents / 100, QStringLiteral("USD"));
    value.subtitle = QStringLiteral("Team usage · 30 days");
    value.symbol = QStringLiteral("cloud.sun.fill");
    value.detail = partial
        ? QStringLiteral("More than 3,000 events; this is not a complete period.")
        : QStringLiteral("Charged cost reported by Cursor. Included subscription allowances are separate.");
    // Read again after the last page, so the stamp is the time of the finished reading and not the
    // end of the period.
    value.updated = clock.now();
    value.metrics = { { QStringLiteral("Requests"), QString::number(events) },
                      { QStringLiteral("Tokens"), LocalUsageDatabase::formatted(tokens) } };
    co_return value;
}

// All parameters are taken by value, so they live in the coroutine's frame and outlast each
// suspension.
QCoro::Task<RemoteValue> providerUsage(AIProvider provider, DockWidget stored, UsageContext context)
{
    // Replaces any endpoint the stored widget carries, so the credential goes to the provider's
    // address and not to one saved with the widget.
    const DockWidget widget = provider.configured(stored, context.hosts);
    std::optional<QString> credential;
    // Without a keychain the credential stays unset and ends in the same error as a missing one.
    if (context.keychain) {
        QCoro::Task<std::optional<QString>> reading = context.keychain->read(Keychain::account(widget));
        credential = co_await reading;
    }
    if (!usableCredential(credential)) {
        throw DomainError::invalid(QStringLiteral("Add a valid ") + provider.credentialLabel().toLower()
                                   + QStringLiteral(" in Connection Settings."));
    }
    if (provider.provider() == AIProvider::cursorTeam) {
        QCoro::Task<RemoteValue> paging = teamUsage(widget, *credential, context);
        co_return co_await paging;
    }

    // The credential is sent as a bearer token unless a case below clears it. Cursor personal and
    // Grok do so, because theirs travels in a header of its own.
    std::optional<QString> bearer = credential;
    QMap<QString, QString> headers;
    QMap<QString, QString> query;
    switch (provider.provider()) {
    case AIProvider::claude:
        headers.insert(QStringLiteral("anthropic-beta"), QStringLiteral("oauth-2025-04-20"));
        break;
    case AIProvider::cursorPersonal:
        // A semicolon separates cookies in a Cookie header, so a whole pasted cookie string would
        // send more than the one session token.
        if (credential->contains(u';')) {
            throw DomainError::invalid(QStringLiteral("Enter only the Cursor session token value."));
        }
        bearer.reset();
        headers.insert(QStringLiteral("Cookie"), QStringLiteral("WorkosCursorSessionToken=") + *credential);
        break;
    case AIProvider::grok:
        bearer.reset();
        headers.insert(QStringLiteral("X-XAI-Token-Auth"), *credential);
        query.insert(QStringLiteral("format"), QStringLiteral("credits"));
        break;
    default:
        break;
    }
    const QUrl url = ProviderData::url(widget.options.value(WidgetOption::endpoint), query);
    QCoro::Task<QJsonValue> call
        = DirectCall::json(url, bearer, std::nullopt, headers, usageCallContext(context));
    const QJsonValue answer = co_await call;
    // The clock is read once the answer is there, so a slow request does not make the value look
    // older than it is.
    Clock &clock = context.clock ? *context.clock : Clock::system();
    co_return provider.decode(answer, clock.now());
}

} // namespace

// The comparison is exact and case-sensitive. Both Claude kinds share one provider, so they read
// the same address and decode alike.
std::optional<AIProvider> AIProvider::match(const QString &kind)
{
    static const QList<std::pair<QLatin1StringView, Case>> kinds {
        { QLatin1StringView("claudePlanUsage"), claude },
        { QLatin1StringView("claudePlanUsageGauge"), claude },
        { QLatin1StringView("openCodeUsage"), openCode },
        { QLatin1StringView("glmUsage"), glm },
        { QLatin1StringView("copilotUsage"), copilot },
        { QLatin1StringView("cursorPersonalUsage"), cursorPersonal },
        { QLatin1StringView("analyticsCursorUsage"), cursorTeam },
        { QLatin1StringView("grokUsage"), grok },
    };
    for (const auto &[name, provider] : kinds) {
        if (kind == name) {
            return provider;
        }
    }
    return std::nullopt;
}

QString AIProvider::credentialLabel() const
{
    switch (m_case) {
    case claude:
        return QStringLiteral("Claude Code OAuth access token");
    case openCode:
    case glm:
        return QStringLiteral("Coding plan API key");
    case copilot:
        return QStringLiteral("GitHub token with Copilot access");
    case cursorPersonal:
        return QStringLiteral("WorkosCursorSessionToken value");
    case cursorTeam:
        return QStringLiteral("Cursor Team Admin API key");
    case grok:
        return QStringLiteral("Grok CLI access token");
    }
    Q_UNREACHABLE();
}

// Only the copy is changed. Binding a bound widget again with the same hosts gives the same
// result, since the region it depends on is left as it was.
DockWidget AIProvider::configured(const DockWidget &widget, const UsageHosts &hosts) const
{
    DockWidget copy = widget;
    copy.options.insert(WidgetOption::endpoint, usageAddress(m_case, widget, hosts));
    copy.options.insert(WidgetOption::connectionMode, ConnectionMode::native);
    return copy;
}

// Not a coroutine itself: the frame of a member coroutine would hold only the this pointer, while
// providerUsage holds a copy.
QCoro::Task<RemoteValue> AIProvider::fetch(DockWidget widget, UsageContext context) const
{
    // The provider goes by value: callers may hold it in a temporary that is gone before the
    // answer arrives.
    return providerUsage(*this, std::move(widget), std::move(context));
}
