/*
 * Exercises ConnectedService, AIProvider, DirectProvider and the metric routing from widget kind
 * to reader, with no real service contacted. Most tests come as a pair: a _data function lists
 * rows of named columns, and the function of the same name fetches those columns and runs once per
 * row. Failures travel as text: helpers catch DomainError and hand back its sentence, so a success
 * row and a failure row share one comparison. Two sets of hosts keep the checks apart: distinct
 * made-up addresses for building endpoints, and a closed loopback port for readings that get as
 * far as sending a request. Credentials live in a memory store behind a Keychain, and routing is
 * observed through a reader put into ServiceContext.
 */
#include "services/connection/ConnectedService.h"

#include "model/common/DomainError.h"
#include "services/connection/Keychain.h"
#include "services/connection/MetricRoute.h"
#include "services/connection/RemoteAPI.h"
#include "services/direct/DirectProvider.h"
#include "services/usage/AIProvider.h"
#include "support/MemoryCredentialStore.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Options = QMap<QString, QString>;
// Lets MetricRoute values pass through the QVariant storage behind addColumn and QFETCH. The macro
// specializes a Qt template, so it has to stand outside any namespace and ahead of the first use
// as a column.
Q_DECLARE_METATYPE(MetricRoute)

namespace {

// The hosts as a test reads them; each service on its own so a wrong host shows.
ServiceHosts testHosts()
{
    // Hosts not set here keep the defaults of ServiceHosts, which is why the rows for Linear,
    // Plausible, the Stripe API and CoinGecko expect public addresses while GitHub and Supabase
    // expect test ones.
    ServiceHosts hosts;
    hosts.githubAPI = u"https://api.gh.test"_s;
    hosts.githubWeb = u"https://gh.test"_s;
    hosts.supabaseAPI = u"https://api.sb.test"_s;
    hosts.supabaseWeb = u"https://sb.test"_s;
    hosts.stripeDashboard = u"https://dash.stripe.test"_s;
    return hosts;
}

// Every service at a loopback port where nothing listens.
ServiceHosts connectedServiceClosedHosts()
{
    ServiceHosts hosts;
    // Each API host that a reading may call has to be in this list. One left out would keep its
    // default, and a test expecting an unreachable service would then send a request to the real
    // one. The web hosts can stay as they are, since they only feed dashboard links here.
    for (QString *host : { &hosts.githubAPI, &hosts.linearAPI, &hosts.supabaseAPI, &hosts.resendAPI,
                           &hosts.plausible, &hosts.stripeAPI, &hosts.coinGeckoAPI }) {
        *host = u"https://127.0.0.1:1"_s;
    }
    return hosts;
}

// Builds a widget where only kind and options vary. Each call draws a new id, so a test that
// compares widgets has to keep and reuse one instance instead of building a second.
DockWidget connectedWidget(const QString &kind, const Options &options)
{
    return DockWidget { QUuid::createUuid(), kind, u"Title"_s, options };
}

// The configured options, or the sentence the configuration failed with (as the "error" key).
Options configuredOptions(const QString &kind, const Options &options)
{
    const std::optional<ConnectedService> service = ConnectedService::match(kind);
    if (!service) {
        return { { u"error"_s, u"no service"_s } };
    }
    // Both building the configured widget and validating its options happen inside the try, so a
    // rejected option becomes a one-entry map. That map can't be mistaken for a configured result,
    // which carries a connectionMode.
    try {
        return service->configured(connectedWidget(kind, options), testHosts()).options;
    } catch (const DomainError &error) {
        return { { u"error"_s, error.message() } };
    }
}

// Turns a reading into the sentence it failed with, or an empty string if it succeeded; the value
// read is dropped. The task is taken by value so that this coroutine owns it while suspended.
// Exceptions other than DomainError pass through to the caller of waitFor.
QCoro::Task<QString> failureOf(QCoro::Task<RemoteValue> reading)
{
    try {
        co_await reading;
    } catch (const DomainError &error) {
        co_return error.message();
    }
    co_return QString();
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot whose name ends in _data isn't run as a test but supplies the rows for its namesake.
class ConnectedServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("service");
        // Stands for "no service matches". The test below maps an empty optional to the same -1,
        // so the two must change together.
        const int none = -1;
        QTest::newRow("contributions") << "analyticsGitHubContributions" << int(ConnectedService::github);
        QTest::newRow("linear overview") << "productivityLinearOverview" << int(ConnectedService::linear);
        QTest::newRow("supabase") << "analyticsSupabase" << int(ConnectedService::supabase);
        QTest::newRow("resend") << "analyticsResendOverview" << int(ConnectedService::resend);
        QTest::newRow("plausible chart") << "analyticsPlausibleChart" << int(ConnectedService::plausible);
        QTest::newRow("stripe") << "revenueStripe" << int(ConnectedService::stripe);
        // Shares its whole start with the accepted kind "revenueStripe", so a prefix or substring
        // test for Stripe would wrongly accept it.
        QTest::newRow("stripe is equality, not prefix") << "revenueStripeDaily" << none;
        QTest::newRow("any crypto kind") << "cryptoAnything" << int(ConnectedService::crypto);
        QTest::newRow("crypto only at the start") << "myCryptoQuote" << none;
        // Differs from a GitHub kind only in case, which pins the comparison as case-sensitive.
        QTest::newRow("github in lower case") << "analyticsgithub" << none;
        // The text holds both service names, Linear first, yet GitHub wins: the order of the tests
        // inside match decides, not the position in the kind.
        QTest::newRow("first test wins") << "LinearGitHub" << int(ConnectedService::github);
        QTest::newRow("empty") << "" << none;
    }
    void matchesKinds()
    {
        QFETCH(QString, kind);
        QFETCH(int, service);
        const std::optional<ConnectedService> found = ConnectedService::match(kind);
        QCOMPARE(found ? int(found->service()) : -1, service);
    }

    void configuresOptions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Options>("options");
        QTest::addColumn<Options>("expected");
        const QString native = u"native"_s;
        // Gives the same one-entry map that configuredOptions returns on a DomainError, so failing
        // rows fit the "expected" column.
        const auto failing = [](const char *message) {
            return Options { { u"error"_s, QString::fromUtf8(message) } };
        };

        // The unknown field "x" comes through untouched: this service neither checks nor defaults
        // the metric, and no dashboard is added.
        QTest::newRow("linear sets only mode and address")
            << "productivityLinear" << Options { { "field", "x" } }
            << Options { { "connectionMode", native },
                         { "endpoint", "https://api.linear.app/graphql" },
                         { "field", "x" } };
        // With no field given, "unread" is filled in and written back to the options. It is the
        // metric that works without a repository, reading the notifications of the whole account.
        QTest::newRow("github unread without repository")
            << "analyticsGitHub" << Options {}
            << Options { { "connectionMode", native },
                         { "endpoint", "https://api.gh.test/notifications" },
                         { "dashboard", "https://gh.test/notifications" },
                         { "field", "unread" } };
        // A repository narrows the endpoint to /repos/owner/repo/notifications, while the
        // dashboard stays the general notifications page.
        QTest::newRow("github unread of a repository")
            << "analyticsGitHub" << Options { { "repository", "owner/repo" } }
            << Options { { "connectionMode", native },
                         { "endpoint", "https://api.gh.test/repos/owner/repo/notifications" },
                         { "dashboard", "https://gh.test/notifications" },
                         { "field", "unread" },
                         { "repository", "owner/repo" } };
        // The outer slashes are dropped only for building addresses: "/owner/repo/" gives
        // /repos/owner/repo in the endpoint, but the stored option keeps what was typed.
        QTest::newRow("github forks, slashes around kept in the option")
            << "analyticsGitHubOverview"
            << Options { { "repository", "/owner/repo/" }, { "field", "forks_count" } }
            << Options { { "connectionMode", native },
                         { "endpoint", "https://api.gh.test/repos/owner/repo" },
                         { "dashboard", "https://gh.test/owner/repo" },
                         { "field", "forks_count" },
                         { "repository", "/owner/repo/" } };
        QTest::newRow("github contributions")
            << "analyticsGitHubContributions" << Options { { "username", "octo-cat" } }
            << Options { { "connectionMode", native },
                         { "endpoint", "https://api.gh.test/graphql" },
                         { "dashboard", "https://gh.test/octo-cat" },
                         { "username", "octo-cat" } };
        QTest::newRow("supabase") << "analyticsSupabase"
                                  << Options { { "projectRef", "abcdefghijklmnopqrst" } }
                                  << Options { { "connectionMode", native },
                                               { "endpoint",
                                                 "https://api.sb.test/v1/projects/abcdefghijklmnopqrst/"
                                                 "analytics/endpoints/usage.api-counts" },
                                               { "dashboard",
                                                 "https://sb.test/dashboard/project/abcdefghijklmnopqrst" },
                                               { "projectRef", "abcdefghijklmnopqrst" } };
        // The site isn't part of the endpoint, and its surrounding spaces survive configuration,
        // unlike the coin list below, which is rewritten in cleaned form.
        QTest::newRow("plausible keeps the site as typed")
            << "analyticsPlausible" << Options { { "site", " example.org " } }
            << Options { { "connectionMode", native },
                         { "endpoint", "https://plausible.io/api/v2/query" },
                         { "site", " example.org " } };
        QTest::newRow("stripe currency lower-cased")
            << "revenueStripe" << Options { { "currency", "EUR" } }
            << Options { { "connectionMode", native },
                         { "endpoint", "https://api.stripe.com/v1/balance_transactions" },
                         { "dashboard", "https://dash.stripe.test/" },
                         { "currency", "eur" } };
        QTest::newRow("stripe currency missing is usd")
            << "revenueStripe" << Options {}
            << Options { { "connectionMode", native },
                         { "endpoint", "https://api.stripe.com/v1/balance_transactions" },
                         { "dashboard", "https://dash.stripe.test/" },
                         { "currency", "usd" } };
        // Split at commas this gives three pieces. The first two lose their surrounding white
        // space, including the no-break space and the tab, and the empty one after the last comma
        // is dropped, leaving "bitcoin,ethereum".
        QTest::newRow("coins trimmed and joined")
            << "cryptoWatchlist" << Options { { "coin", " bitcoin ,\u00A0ethereum\t," } }
            << Options { { "connectionMode", native },
                         { "endpoint", "https://api.coingecko.com/api/v3/simple/price" },
                         { "coin", "bitcoin,ethereum" } };
        QTest::newRow("coin missing is bitcoin")
            << "cryptoQuote" << Options {}
            << Options { { "connectionMode", native },
                         { "endpoint", "https://api.coingecko.com/api/v3/simple/price" },
                         { "coin", "bitcoin" } };

        // The username goes into the path of the dashboard address, so a missing one, one with a
        // slash and ".." are all refused with the same sentence.
        QTest::newRow("github username missing")
            << "analyticsGitHubContributions" << Options {} << failing("Enter a GitHub username.");
        QTest::newRow("github username with a slash")
            << "analyticsGitHubContributions" << Options { { "username", "a/b" } }
            << failing("Enter a GitHub username.");
        QTest::newRow("github username climbing")
            << "analyticsGitHubContributions" << Options { { "username", ".." } }
            << failing("Enter a GitHub username.");
        QTest::newRow("github three pieces") << "analyticsGitHub" << Options { { "repository", "a/b/c" } }
                                             << failing("Enter a repository as owner/repository.");
        QTest::newRow("github owner alone") << "analyticsGitHub" << Options { { "repository", "owner" } }
                                            << failing("Enter a repository as owner/repository.");
        // Has the required two pieces, so counting them isn't enough; ".." would climb out of
        // /repos/ in the endpoint.
        QTest::newRow("github repository climbing")
            << "analyticsGitHub" << Options { { "repository", "../x" }, { "field", "forks_count" } }
            << failing("Enter a repository as owner/repository.");
        // Both options are wrong here, and the sentence about the repository has to come first.
        QTest::newRow("github repository checked before the metric")
            << "analyticsGitHub" << Options { { "repository", "a" }, { "field", "nope" } }
            << failing("Enter a repository as owner/repository.");
        // The repository is missing too, but the unsupported metric is reported. Together with the
        // rows around it this fixes the order: form of the repository, then the metric, then
        // whether that metric needs a repository.
        QTest::newRow("github metric in capitals")
            << "analyticsGitHub" << Options { { "field", "FORKS_COUNT" } }
            << failing("Choose a supported GitHub metric.");
        QTest::newRow("github metric without repository")
            << "analyticsGitHub" << Options { { "field", "stargazers_count" } }
            << failing("Enter a repository for this metric.");
        // The length is right at 20 letters, so only the capital T can cause the refusal.
        QTest::newRow("supabase with a capital")
            << "analyticsSupabase" << Options { { "projectRef", "abcdefghijklmnopqrsT" } }
            << failing("Enter the 20-letter Supabase project reference.");
        QTest::newRow("plausible without site") << "analyticsPlausible" << Options { { "site", "" } }
                                                << failing("Enter your Plausible site domain.");
        QTest::newRow("stripe four letters") << "revenueStripe" << Options { { "currency", "usdt" } }
                                             << failing("Enter a three-letter currency code.");
        // The letters a to m make 13 pieces, one over the limit of 12.
        QTest::newRow("thirteen coins")
            << "cryptoQuote" << Options { { "coin", "a,b,c,d,e,f,g,h,i,j,k,l,m" } }
            << failing("Enter up to 12 CoinGecko coin IDs separated by commas.");
        // Differs from the row where the option is missing: an absent coin falls back to bitcoin,
        // while a present but empty one yields no coins and is refused.
        QTest::newRow("coin present but empty")
            << "cryptoQuote" << Options { { "coin", "" } }
            << failing("Enter up to 12 CoinGecko coin IDs separated by commas.");
        // The middle piece is a single space, not an empty string, and that makes the list
        // invalid. The empty piece after the last comma is tolerated, as in the trimmed list
        // above.
        QTest::newRow("coin piece of spaces")
            << "cryptoQuote" << Options { { "coin", "bitcoin, ," } }
            << failing("Enter up to 12 CoinGecko coin IDs separated by commas.");
        QTest::newRow("coin climbing") << "cryptoChart" << Options { { "coin", ".." } }
                                       << failing("Enter up to 12 CoinGecko coin IDs separated by commas.");
    }
    void configuresOptions()
    {
        QFETCH(QString, kind);
        // The alias is needed here: QFETCH is a macro, and a spelled-out QMap type would be split
        // at the comma between its template arguments.
        QFETCH(Options, options);
        QFETCH(Options, expected);
        // Compares whole maps, so an option added without being expected fails the row just as a
        // missing or wrong one does.
        QCOMPARE(configuredOptions(kind, options), expected);
    }

    // The "stored" column holds the credential text, with three special values: empty writes no
    // item, "\x01" writes an item with empty content, and "fail" makes the keychain read itself
    // fail. The "failure" column tells how far the fetch came: the credential sentence means it
    // stopped before the network, the unreachable sentence that it went past that test.
    void insistsOnACredentialWhereNeeded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("failure");
        const QString add = u"Add your service credential in Connection Settings."_s;
        // Past the credential test the reading sends its request, here to a closed port.
        const QString reached
            = u"The service could not be reached. Check your connection and service address."_s;
        QTest::newRow("plausible without key")
            << "analyticsPlausible" << Options { { "site", "a.org" } } << "" << add;
        // An item exists but holds nothing, and that has to count as no credential at all.
        QTest::newRow("linear with an empty key") << "productivityLinear" << Options {} << "\x01" << add;
        QTest::newRow("github unread needs one") << "analyticsGitHub" << Options {} << "" << add;
        // Same service as the row before but another metric, so the need for a credential depends
        // on the metric and not only on the service.
        QTest::newRow("github stars read without")
            << "analyticsGitHub" << Options { { "repository", "o/r" }, { "field", "stargazers_count" } } << ""
            << reached;
        QTest::newRow("crypto read without") << "cryptoQuote" << Options {} << "" << reached;
        QTest::newRow("stripe with key") << "revenueStripe" << Options {} << "sk_test" << reached;
        // Both the project reference and the keychain would fail. Getting the sentence about the
        // reference proves that the options are validated before the keychain is read.
        QTest::newRow("options checked before the keychain")
            << "analyticsSupabase" << Options { { "projectRef", "short" } } << "fail"
            << "Enter the 20-letter Supabase project reference.";
    }
    void insistsOnACredentialWhereNeeded()
    {
        QFETCH(QString, kind);
        QFETCH(Options, options);
        QFETCH(QString, stored);
        QFETCH(QString, failure);
        // The keychain is built on the store and the context below holds a plain pointer to the
        // keychain, so both must outlive the fetch. waitFor blocks until the fetch is done, which
        // keeps them alive long enough.
        MemoryCredentialStore store;
        Keychain keychain(store);
        const DockWidget widget = connectedWidget(kind, options);
        const ConnectedService service = *ConnectedService::match(kind);
        // This branch must not compute the account: configured() throws for the "short" reference,
        // and here, outside failureOf, that would escape the test.
        if (stored == u"fail") {
            // A keychain read would fail with its own sentence.
            store.fail(MemoryCredentialStore::Operation::Read, -1);
        } else if (!stored.isEmpty()) {
            // The account is derived from the configured widget, using the same hosts as the
            // context below, so that the item is written under the name the fetch will look up.
            const QString account
                = Keychain::account(service.configured(widget, connectedServiceClosedHosts()));
            // An item holding the empty text stands for a credential cleared elsewhere.
            store.write(keychain.service(), account, stored == u"\x01" ? QByteArray() : stored.toUtf8());
        }
        ServiceContext context;
        context.keychain = &keychain;
        context.hosts = connectedServiceClosedHosts();
        // fetch gets the widget as it was before configuration and so has to configure it itself;
        // that is how a bad option can surface as the failure of a reading.
        QCOMPARE(QCoro::waitFor(failureOf(service.fetch(widget, context))), failure);
    }

    // A route depends on kind and connectionMode together. The rows therefore also pair a known
    // kind with a missing or foreign mode, and a known mode with a foreign kind; those end at
    // genericEndpoint.
    void routesToTheFirstReaderThatClaims_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<MetricRoute>("route");
        QTest::newRow("claude activity") << "analyticsClaudeCodeStatus"
                                         << "claudeActivity" << MetricRoute::claudeActivity;
        QTest::newRow("claude without mode") << "analyticsClaudeCodeStatus"
                                             << "" << MetricRoute::genericEndpoint;
        // The mode is a valid one, but it belongs to another kind, so neither the Claude nor the
        // Gemini reader may claim the widget.
        QTest::newRow("claude in gemini mode") << "analyticsClaudeCodeStatus"
                                               << "geminiHistory" << MetricRoute::genericEndpoint;
        QTest::newRow("gemini history") << "geminiAPIUsage"
                                        << "geminiHistory" << MetricRoute::geminiHistory;
        QTest::newRow("codex") << "codexUsage"
                               << "codexLocal" << MetricRoute::codexLocal;
        QTest::newRow("codex gauge") << "codexUsageGauge"
                                     << "codexLocal" << MetricRoute::codexLocal;
        QTest::newRow("codex mode on another kind") << "claudePlanUsage"
                                                    << "codexLocal" << MetricRoute::genericEndpoint;
        QTest::newRow("ai usage") << "claudePlanUsageGauge"
                                  << "native" << MetricRoute::aiUsage;
        QTest::newRow("cursor team") << "analyticsCursorUsage"
                                     << "native" << MetricRoute::aiUsage;
        QTest::newRow("direct provider") << "gmailLatest"
                                         << "native" << MetricRoute::directProvider;
        QTest::newRow("stocks") << "stockWatchlist"
                                << "native" << MetricRoute::directProvider;
        QTest::newRow("connected service") << "analyticsPlausible"
                                           << "native" << MetricRoute::connectedService;
        // ConnectedService recognizes this kind, yet without the "native" mode the widget still
        // goes to the generic endpoint.
        QTest::newRow("connected kind not native") << "analyticsPlausible"
                                                   << "" << MetricRoute::genericEndpoint;
        QTest::newRow("native kind nobody claims") << "weatherDaily"
                                                   << "native" << MetricRoute::genericEndpoint;
        // Modes are compared with case: "Native" doesn't count as "native", even for a kind that
        // DirectProvider handles.
        QTest::newRow("mode in other case") << "gmailLatest"
                                            << "Native" << MetricRoute::genericEndpoint;
    }
    void routesToTheFirstReaderThatClaims()
    {
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        QFETCH(MetricRoute, route);
        Options options;
        // An empty mode means that the option is absent, not that it is present with an empty
        // value.
        if (!mode.isEmpty()) {
            options.insert(u"connectionMode"_s, mode);
        }
        const DockWidget widget = connectedWidget(kind, options);
        QCOMPARE(metricRoute(widget), route);

        // The metric function hands the widget, unchanged, to the reader of that route alone.
        QList<MetricRoute> read;
        ServiceContext context;
        // Stands in for all the readers: it records the route and returns a fixed value. The list
        // is captured by reference so the test can inspect it afterwards, the widget by copy for
        // the comparison. A throw inside this coroutine is kept in its task and comes out when the
        // task is awaited, so a changed widget ends up as a non-empty failure text.
        context.reader = [&read, widget](MetricRoute chosen, DockWidget given) -> QCoro::Task<RemoteValue> {
            read.append(chosen);
            if (!(given == widget)) {
                throw DomainError::invalid(u"changed"_s);
            }
            RemoteValue value;
            value.value = u"read"_s;
            co_return value;
        };
        const QString failure = QCoro::waitFor(failureOf(RemoteAPI::metric(widget, context)));
        // The generic endpoint doesn't go through the injected reader. None of these widgets has
        // an endpoint option, so the reading ends with the request to connect the widget.
        if (route == MetricRoute::genericEndpoint) {
            QVERIFY(read.isEmpty());
            QCOMPARE(failure, u"Connect this widget in its settings."_s);
        } else {
            // Comparing the whole list also catches a second call, not just a wrong route.
            QCOMPARE(read, QList<MetricRoute> { route });
            QCOMPARE(failure, QString());
        }
    }

    // Provider kinds are matched to the letter: a capital at the start or a leading space is
    // enough to miss. "revenueStripe" must not be claimed here, since ConnectedService handles it.
    void matchesProvidersExactly()
    {
        QCOMPARE(AIProvider::match(u"claudePlanUsageGauge"_s), AIProvider(AIProvider::claude));
        QCOMPARE(AIProvider::match(u"analyticsCursorUsage"_s), AIProvider(AIProvider::cursorTeam));
        QVERIFY(!AIProvider::match(u"ClaudePlanUsageGauge"_s));
        QCOMPARE(DirectProvider::match(u"dubShortener"_s), DirectProvider(DirectProvider::dub));
        QCOMPARE(DirectProvider::match(u"stockChart"_s), DirectProvider(DirectProvider::twelveData));
        QVERIFY(!DirectProvider::match(u"revenueStripe"_s));
        QVERIFY(!DirectProvider::match(u" dropbox"_s));

        const auto endpointOf = [](const Options &options) {
            return AIProvider(AIProvider::glm)
                .configured(connectedWidget(u"glmUsage"_s, options))
                .options.value(u"endpoint"_s);
        };
        // The address without a region is the reference value. Only the exact text "china" may
        // lead elsewhere; a capital or a leading space quietly falls back to the global address
        // instead of failing.
        const QString global = endpointOf({});
        QCOMPARE(endpointOf({ { u"region"_s, u"China"_s } }), global);
        QCOMPARE(endpointOf({ { u"region"_s, u" china"_s } }), global);
        QVERIFY(endpointOf({ { u"region"_s, u"china"_s } }) != global);
        // Starts from options that already hold an endpoint and a foreign mode. Configuring has to
        // overwrite both, so a widget can't steer the provider to another address, while the
        // unrelated "keep" option survives.
        const DockWidget configured
            = AIProvider(AIProvider::grok)
                  .configured(connectedWidget(u"grokUsage"_s,
                                              { { u"endpoint"_s, u"https://x.test"_s },
                                                { u"connectionMode"_s, u"codexLocal"_s },
                                                { u"keep"_s, u"1"_s } }));
        QCOMPARE(configured.options.value(u"connectionMode"_s), u"native"_s);
        QVERIFY(configured.options.value(u"endpoint"_s).endsWith(u"/v1/billing"_s));
        QCOMPARE(configured.options.value(u"keep"_s), u"1"_s);
    }
};

// Supplies a main with a QCoreApplication, which gives waitFor and the network requests an event
// loop without needing a display. The moc include after it is required because the Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(ConnectedServiceTest)
#include "ConnectedServiceTest.moc"
