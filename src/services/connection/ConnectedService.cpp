/*
 * Connects a widget to one of the built-in services. The kind's text selects the service;
 * configuring then works on a copy of the widget, giving it the service's starting address and
 * letting a function for that service check its options and, where needed, replace the address.
 * Fetching configures first, looks up the credential for the configured copy, refuses to go on if
 * a required one is missing, and hands over to that service's reader. Bad options are reported by
 * throwing, before any request is made.
 */
#include "services/connection/ConnectedService.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "services/connection/CoinGeckoReader.h"
#include "services/connection/GitHubReader.h"
#include "services/connection/Keychain.h"
#include "services/connection/LinearReader.h"
#include "services/connection/PlausibleReader.h"
#include "services/connection/ProviderData.h"
#include "services/connection/ResendReader.h"
#include "services/connection/StripeReader.h"
#include "services/connection/SupabaseReader.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Also the default when no field is chosen. It stands for notifications rather than a number of
// the repository, and so needs a credential.
const QString unreadField = QStringLiteral("unread");

// The fallback covers only a missing option; one stored as empty text comes back empty, so callers
// still have to check for that.
QString optionOf(const DockWidget &widget, QLatin1StringView key, const QString &fallback = QString())
{
    return widget.options.value(key, fallback);
}

bool isContributionKind(const QString &kind)
{
    return kind.contains(QLatin1String("Contributions"));
}

QString address(const QString &host, const QStringList &pieces)
{
    return ProviderData::withPath(QUrl(host), pieces).toString(QUrl::FullyEncoded);
}

// The address each service starts from. For GitHub and Supabase configured() goes on to replace it
// with one built from the widget's options; the others keep it.
QString firstEndpoint(ConnectedService::Case service, const ServiceHosts &hosts)
{
    switch (service) {
    case ConnectedService::github:
        return address(hosts.githubAPI, {}) + u'/';
    case ConnectedService::linear:
        return address(hosts.linearAPI, { QStringLiteral("graphql") });
    case ConnectedService::supabase:
        return address(hosts.supabaseAPI, { QStringLiteral("v1"), QStringLiteral("projects") });
    case ConnectedService::resend:
        return address(hosts.resendAPI, { QStringLiteral("emails") });
    case ConnectedService::plausible:
        return address(hosts.plausible,
                       { QStringLiteral("api"), QStringLiteral("v2"), QStringLiteral("query") });
    case ConnectedService::stripe:
        return address(hosts.stripeAPI, { QStringLiteral("v1"), QStringLiteral("balance_transactions") });
    case ConnectedService::crypto:
        return address(hosts.coinGeckoAPI,
                       { QStringLiteral("api"), QStringLiteral("v3"), QStringLiteral("simple"),
                         QStringLiteral("price") });
    }
    // The switch has no default, so the compiler can warn about a service added without an
    // address. Getting here would be undefined behaviour.
    Q_UNREACHABLE();
}

void configureGitHub(DockWidget &widget, const ServiceHosts &hosts)
{
    // Contribution widgets need only a username and go to the GraphQL address; their repository
    // and field options are not looked at.
    if (isContributionKind(widget.kind)) {
        const QString user = optionOf(widget, WidgetOption::username);
        if (!ProviderData::identifier(user)) {
            throw DomainError::invalid(QStringLiteral("Enter a GitHub username."));
        }
        widget.options.insert(WidgetOption::endpoint,
                              address(hosts.githubAPI, { QStringLiteral("graphql") }));
        widget.options.insert(WidgetOption::dashboard, address(hosts.githubWeb, { user }));
        return;
    }
    const QString repository = optionOf(widget, WidgetOption::repository);
    // Empty parts are dropped, so "owner/repository/" still gives two pieces. "owner" gives one
    // and "/" none, and both are rejected below, while an entirely empty option is allowed for
    // now.
    const QStringList pieces = repository.split(u'/', Qt::SkipEmptyParts);
    if (!repository.isEmpty()
        && (pieces.size() != 2 || !ProviderData::identifier(pieces[0])
            || !ProviderData::identifier(pieces[1]))) {
        throw DomainError::invalid(QStringLiteral("Enter a repository as owner/repository."));
    }
    const QString field = optionOf(widget, WidgetOption::field, unreadField);
    static const QStringList metrics { unreadField, QStringLiteral("stargazers_count"),
                                       QStringLiteral("forks_count"), QStringLiteral("open_issues_count") };
    if (!metrics.contains(field)) {
        throw DomainError::invalid(QStringLiteral("Choose a supported GitHub metric."));
    }
    // Only notifications can be read without a repository; the counts belong to one.
    if (field != unreadField && repository.isEmpty()) {
        throw DomainError::invalid(QStringLiteral("Enter a repository for this metric."));
    }
    widget.options.insert(WidgetOption::field, field);
    // The address is built from the two checked pieces, each encoded on its own; the option
    // keeps the text as the user wrote it.
    const QStringList repositoryPath = QStringList { QStringLiteral("repos") } + pieces;
    // With "owner/repository" the address ends in repos/owner/repository/notifications, without a
    // repository in notifications alone. The dashboard is the general notifications page either
    // way.
    if (field == unreadField) {
        const QStringList path = repository.isEmpty()
            ? QStringList { QStringLiteral("notifications") }
            : repositoryPath + QStringList { QStringLiteral("notifications") };
        widget.options.insert(WidgetOption::endpoint, address(hosts.githubAPI, path));
        widget.options.insert(WidgetOption::dashboard,
                              address(hosts.githubWeb, { QStringLiteral("notifications") }));
        return;
    }
    widget.options.insert(WidgetOption::endpoint, address(hosts.githubAPI, repositoryPath));
    widget.options.insert(WidgetOption::dashboard, address(hosts.githubWeb, pieces));
}

void configureSupabase(DockWidget &widget, const ServiceHosts &hosts)
{
    // Anchored to the whole text: otherwise twenty lower-case letters inside a longer text would
    // pass and the rest would end up in the address.
    static const QRegularExpression reference(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z]{20}")));
    const QString project = optionOf(widget, WidgetOption::projectRef);
    if (!reference.match(project).hasMatch()) {
        throw DomainError::invalid(QStringLiteral("Enter the 20-letter Supabase project reference."));
    }
    widget.options.insert(
        WidgetOption::endpoint,
        address(hosts.supabaseAPI,
                { QStringLiteral("v1"), QStringLiteral("projects"), project, QStringLiteral("analytics"),
                  QStringLiteral("endpoints"), QStringLiteral("usage.api-counts") }));
    widget.options.insert(
        WidgetOption::dashboard,
        address(hosts.supabaseWeb, { QStringLiteral("dashboard"), QStringLiteral("project"), project }));
}

void configureStripe(DockWidget &widget, const ServiceHosts &hosts)
{
    static const QRegularExpression code(QRegularExpression::anchoredPattern(QStringLiteral("[a-z]{3}")));
    // Lower-cased before the check, so "EUR" is accepted and stored as "eur". Blanks are not
    // trimmed, so " eur" is rejected.
    const QString currency = optionOf(widget, WidgetOption::currency, QStringLiteral("usd")).toLower();
    if (!code.match(currency).hasMatch()) {
        throw DomainError::invalid(QStringLiteral("Enter a three-letter currency code."));
    }
    widget.options.insert(WidgetOption::currency, currency);
    widget.options.insert(WidgetOption::dashboard, address(hosts.stripeDashboard, {}) + u'/');
}

void configureCrypto(DockWidget &widget)
{
    const QStringList pieces
        = optionOf(widget, WidgetOption::coin, QStringLiteral("bitcoin")).split(u',', Qt::SkipEmptyParts);
    QStringList coins;
    for (const QString &piece : pieces) {
        coins.append(ProviderData::trimmedBlanks(piece));
    }
    // An option of bare commas leaves no pieces and fails here, as does a thirteenth coin.
    const bool valid = !coins.isEmpty() && coins.size() <= 12
        && std::all_of(coins.cbegin(), coins.cend(),
                       [](const QString &coin) { return ProviderData::identifier(coin); });
    if (!valid) {
        throw DomainError::invalid(QStringLiteral("Enter up to 12 CoinGecko coin IDs separated by commas."));
    }
    // Stored without blanks, " bitcoin , ethereum" as "bitcoin,ethereum", because
    // CoinGeckoReader::read splits at the commas and does not trim.
    widget.options.insert(WidgetOption::coin, coins.join(u','));
}

} // namespace

// The tests are case-sensitive and the first hit wins, so a kind naming both GitHub and Linear
// goes to GitHub. Stripe needs the exact kind, and the crypto kinds are known by how they begin,
// as in "cryptoChart".
std::optional<ConnectedService> ConnectedService::match(const QString &kind)
{
    if (kind.contains(QLatin1String("GitHub"))) {
        return github;
    }
    if (kind.contains(QLatin1String("Linear"))) {
        return linear;
    }
    if (kind.contains(QLatin1String("Supabase"))) {
        return supabase;
    }
    if (kind.contains(QLatin1String("Resend"))) {
        return resend;
    }
    if (kind.contains(QLatin1String("Plausible"))) {
        return plausible;
    }
    if (kind == QLatin1String("revenueStripe")) {
        return stripe;
    }
    if (kind.startsWith(QLatin1String("crypto"))) {
        return crypto;
    }
    return std::nullopt;
}

DockWidget ConnectedService::configured(const DockWidget &widget, const ServiceHosts &hosts) const
{
    DockWidget copy = widget;
    copy.options.insert(WidgetOption::connectionMode, ConnectionMode::native);
    // Set before the switch, so that a service's own function can replace it. Any address the
    // widget had before is overwritten.
    copy.options.insert(WidgetOption::endpoint, firstEndpoint(m_case, hosts));
    switch (m_case) {
    case github:
        configureGitHub(copy, hosts);
        break;
    case supabase:
        configureSupabase(copy, hosts);
        break;
    case plausible:
        if (optionOf(copy, WidgetOption::site).isEmpty()) {
            throw DomainError::invalid(QStringLiteral("Enter your Plausible site domain."));
        }
        break;
    case stripe:
        configureStripe(copy, hosts);
        break;
    case crypto:
        configureCrypto(copy);
        break;
    case linear:
    case resend:
        break;
    }
    return copy;
}

// For GitHub the answer depends on the widget: contributions and notifications need a credential,
// while a count such as "stargazers_count" does not. A missing field counts as notifications, in
// line with configureGitHub. A service not named here needs one.
bool ConnectedService::needsCredential(const DockWidget &widget) const
{
    switch (m_case) {
    case crypto:
        return false;
    case github:
        return isContributionKind(widget.kind)
            || optionOf(widget, WidgetOption::field, unreadField) == unreadField;
    default:
        return true;
    }
}

QCoro::Task<RemoteValue> ConnectedService::fetch(DockWidget widget, ServiceContext context) const
{
    // Copied before anything is awaited: the caller's value need not outlive the reading.
    const ConnectedService chosen = *this;
    const DockWidget ready = chosen.configured(widget, context.hosts);
    std::optional<QString> credential;
    if (context.keychain) {
        // The account is worked out from the configured copy, not from the widget as it was passed
        // in.
        QCoro::Task<std::optional<QString>> reading = context.keychain->read(Keychain::account(ready));
        credential = co_await reading;
    }
    // An empty stored credential counts as none. Where none is required, the reading goes on
    // without it.
    if (chosen.needsCredential(ready) && (!credential || credential->isEmpty())) {
        throw DomainError::invalid(QStringLiteral("Add your service credential in Connection Settings."));
    }
    // For the readers that take this plain text a credential is required, so it is not empty
    // there. GitHub and crypto get the optional instead, which can still say that there is none.
    const QString token = credential.value_or(QString());
    // Each reading is held in a variable while it is awaited: GCC 12 may end a temporary
    // task's life too early.
    switch (chosen.m_case) {
    case github: {
        QCoro::Task<RemoteValue> reading = GitHubReader::read(ready, credential, std::move(context));
        co_return co_await reading;
    }
    case linear: {
        QCoro::Task<RemoteValue> reading = LinearReader::read(ready, token, std::move(context));
        co_return co_await reading;
    }
    case supabase: {
        QCoro::Task<RemoteValue> reading = SupabaseReader::read(ready, token, std::move(context));
        co_return co_await reading;
    }
    case resend: {
        QCoro::Task<RemoteValue> reading = ResendReader::read(ready, token, std::move(context));
        co_return co_await reading;
    }
    case plausible: {
        QCoro::Task<RemoteValue> reading = PlausibleReader::read(ready, token, std::move(context));
        co_return co_await reading;
    }
    case stripe: {
        QCoro::Task<RemoteValue> reading = StripeReader::read(ready, token, std::move(context));
        co_return co_await reading;
    }
    case crypto: {
        QCoro::Task<RemoteValue> reading = CoinGeckoReader::read(ready, credential, std::move(context));
        co_return co_await reading;
    }
    }
    Q_UNREACHABLE();
}
