/*
 * Drives DirectProvider through tables of inputs and compares its answers with literal text. A
 * kind string goes to match, which yields a provider or nothing; the provider's configured then
 * turns a widget's raw options into checked ones or throws DomainError. catalogOutcome flattens
 * both results into one string, so a row needs just a kind, its options and the expected sentence.
 * The remaining tests pin down the connection forms' fields and wording, and how a Shopify
 * widget's report mode is picked.
 */
#include "services/direct/DirectProvider.h"

#include "model/common/DomainError.h"
#include "services/direct/ShopifyReportMode.h"

#include <QTest>

using namespace Qt::StringLiterals;

using CatalogOptions = QMap<QString, QString>;
// Makes the optional known to Qt's meta-type system, through which the "provider" column is stored
// and fetched by type.
Q_DECLARE_METATYPE(std::optional<DirectProvider>)

namespace {

// The id is fresh on every call, so a test that compares whole widgets has to build one and pass
// that same one on.
DockWidget catalogWidget(const QString &kind, const CatalogOptions &options)
{
    return DockWidget { QUuid::createUuid(), kind, u"Direct"_s, options };
}

// The configured widget's options, or the sentence the check refused it with.
QString catalogOutcome(const DockWidget &widget)
{
    try {
        // The optional from match is dereferenced unchecked, so a row must use a kind that match
        // recognises; an unknown kind belongs in matchesKindsExactly.
        const DockWidget ready = DirectProvider::match(widget.kind)->configured(widget);
        QStringList pairs;
        // Options come out sorted by key, not in the order they were given, so expected strings
        // list connectionMode before endpoint, and endpoint before site.
        for (auto option = ready.options.cbegin(); option != ready.options.cend(); ++option) {
            pairs.append(option.key() + u'=' + option.value());
        }
        // Values are joined without quoting: an empty one shows as "dropboxPath=" and one with a
        // space as "websiteID=any thing".
        return pairs.join(u' ');
    } catch (const DomainError &error) {
        // The prefix is also what checksAndNormalisesOptions looks for to tell a refusal from a
        // result. An exception of another type is not caught here.
        return u"failed: "_s + error.message();
    }
}

} // namespace

// QTest runs each private slot as a test, and one with a _data partner once per row of that
// partner's table.
class DirectProviderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesKindsExactly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<DirectProvider>>("provider");
        // Several kinds can share one provider, so the pairs run from kind to provider and cannot
        // be reversed.
        const QList<std::pair<const char *, DirectProvider::Case>> kinds {
            { "revenuePolar", DirectProvider::polar },
            { "revenueDodoPayments", DirectProvider::dodoPayments },
            { "analyticsDubOverview", DirectProvider::dub },
            { "dubShortener", DirectProvider::dub },
            { "analyticsSimpleAnalytics", DirectProvider::simpleAnalytics },
            { "analyticsSimpleAnalyticsChart", DirectProvider::simpleAnalytics },
            { "analyticsDataFast", DirectProvider::dataFast },
            { "analyticsDataFastChart", DirectProvider::dataFast },
            { "shopifyRevenue", DirectProvider::shopify },
            { "shopifyOverview", DirectProvider::shopify },
            { "shopifyTrends", DirectProvider::shopify },
            { "socialYouTube", DirectProvider::youTube },
            { "youtubeStudio", DirectProvider::youTube },
            { "socialTwitter", DirectProvider::x },
            { "xStudio", DirectProvider::x },
            { "socialTikTok", DirectProvider::tikTok },
            { "gmailLatest", DirectProvider::gmail },
            { "gmailUnreadSummary", DirectProvider::gmail },
            { "dropbox", DirectProvider::dropbox },
            { "homeAssistant", DirectProvider::homeAssistant },
            { "stockQuote", DirectProvider::twelveData },
            { "stockChart", DirectProvider::twelveData },
            { "stockWatchlist", DirectProvider::twelveData },
        };
        // The kind doubles as the row's name, so a failure report shows which string was matched
        // wrongly.
        for (const auto &[kind, provider] : kinds) {
            QTest::newRow(kind) << QString::fromLatin1(kind) << std::optional<DirectProvider>(provider);
        }
        // Near misses must yield an empty optional: match neither folds case, trims spaces nor
        // accepts a known kind as a prefix, as "stockQuotes" shows against "stockQuote".
        const std::optional<DirectProvider> none;
        QTest::newRow("other case") << u"RevenuePolar"_s << none;
        QTest::newRow("all capitals") << u"DROPBOX"_s << none;
        QTest::newRow("leading space") << u" stockQuote"_s << none;
        QTest::newRow("trailing space") << u"homeAssistant "_s << none;
        QTest::newRow("a longer kind") << u"stockQuotes"_s << none;
        QTest::newRow("a connected service") << u"revenueStripe"_s << none;
        QTest::newRow("empty") << QString() << none;
    }
    void matchesKindsExactly()
    {
        QFETCH(QString, kind);
        QFETCH(std::optional<DirectProvider>, provider);
        QCOMPARE(DirectProvider::match(kind), provider);
    }

    // Compares each provider's field keys with the expected list, order included. An empty list
    // means that the form asks for nothing besides the credential.
    void describesEachConnectionForm()
    {
        // The forms' fields in display order; the credential is never one of them.
        const QList<std::pair<DirectProvider::Case, QStringList>> forms {
            { DirectProvider::polar, {} },
            { DirectProvider::dodoPayments, { u"currency"_s } },
            { DirectProvider::dub, {} },
            { DirectProvider::simpleAnalytics, { u"site"_s } },
            { DirectProvider::dataFast, { u"websiteID"_s } },
            { DirectProvider::shopify, { u"shop"_s, u"periodDays"_s } },
            { DirectProvider::youTube, { u"channel"_s } },
            { DirectProvider::x, { u"username"_s } },
            { DirectProvider::tikTok, {} },
            { DirectProvider::gmail, {} },
            { DirectProvider::dropbox, { u"dropboxPath"_s } },
            { DirectProvider::homeAssistant, { u"server"_s, u"entity"_s } },
            { DirectProvider::twelveData, { u"symbols"_s } },
        };
        for (const auto &[provider, keys] : forms) {
            QStringList shown;
            for (const ProviderField &field : DirectProvider(provider).fields()) {
                shown.append(field.key);
                // The keys are compared exactly, while labels and placeholders need only be
                // present here; a few exact wordings are checked after the loop.
                QVERIFY(!field.label.isEmpty());
                QVERIFY(!field.placeholder.isEmpty());
            }
            QCOMPARE(shown, keys);
            QVERIFY(DirectProvider(provider).explanation().endsWith(u'.'));
        }
        QCOMPARE(DirectProvider(DirectProvider::dataFast).fields().first().label,
                 u"Website ID \u00b7 account tokens only"_s);
        QCOMPARE(DirectProvider(DirectProvider::x).explanation(),
                 u"Follower, following and post counts from the X API. Requires your X app\u2019s bearer "
                 u"token and an "
                 "eligible API plan."_s);
        QVERIFY(DirectProvider(DirectProvider::shopify).explanation().contains(u"Shopify's protected"_s));
        // Relies on shop being the first of the Shopify fields, ahead of periodDays, as the list
        // above requires.
        QVERIFY(DirectProvider(DirectProvider::shopify)
                    .fields()
                    .first()
                    .placeholder.endsWith(u".myshopify.com"_s));
    }

    // Each row gives a kind, the raw options and the outcome as catalogOutcome writes it: sorted
    // key=value pairs, or "failed: " and the error's message.
    void checksAndNormalisesOptions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<CatalogOptions>("options");
        QTest::addColumn<QString>("outcome");
        const QString native = u" connectionMode=native"_s;
        // The refusal sentences are shared by several rows and compared in full, so rewording a
        // message in the provider means changing it here too.
        const QString currency = u"failed: Enter a three-letter currency code."_s;
        const QString site = u"failed: Enter your site\u2019s domain without a path."_s;
        const QString shop = u"failed: Enter the exact your-store.myshopify.com domain."_s;
        const QString period = u"failed: Choose a period of 1, 7, or 30 days."_s;
        const QString handle = u"failed: Enter a YouTube handle."_s;
        const QString user = u"failed: Enter an X username."_s;
        const QString entity = u"failed: Enter an entity ID such as sensor.temperature."_s;
        const QString server = u"failed: Enter a valid HTTPS service address."_s;
        const QString symbols = u"failed: Enter up to 12 stock symbols separated by commas."_s;

        QTest::newRow("polar") << "revenuePolar" << CatalogOptions {}
                               << u"connectionMode=native endpoint=https://api.polar.sh/v1/metrics/"_s;
        // An absent currency falls back to USD, and the default is written into the options rather
        // than left implied.
        QTest::newRow("dodo default currency")
            << "revenueDodoPayments" << CatalogOptions {}
            << u"connectionMode=native currency=USD endpoint=https://live.dodopayments.com/balances/ledger"_s;
        // Case is corrected, so "eur" is stored as "EUR", but length and letters are not: "EURO"
        // and "US1" in the next rows are refused.
        QTest::newRow("dodo lower case")
            << "revenueDodoPayments" << CatalogOptions { { "currency", "eur" } }
            << u"connectionMode=native currency=EUR endpoint=https://live.dodopayments.com/balances/ledger"_s;
        QTest::newRow("dodo four letters")
            << "revenueDodoPayments" << CatalogOptions { { "currency", "EURO" } } << currency;
        QTest::newRow("dodo digit") << "revenueDodoPayments" << CatalogOptions { { "currency", "US1" } }
                                    << currency;
        // Surrounding space is not trimmed from a currency, in contrast to the stock symbols
        // further down.
        QTest::newRow("dodo leading space")
            << "revenueDodoPayments" << CatalogOptions { { "currency", " USD" } } << currency;
        // Both Dub kinds share a provider, so the endpoint has to follow the widget's kind: links
        // for this one, analytics for the next.
        QTest::newRow("dub links") << "dubShortener" << CatalogOptions {}
                                   << u"connectionMode=native endpoint=https://api.dub.co/links"_s;
        QTest::newRow("dub analytics") << "analyticsDubOverview" << CatalogOptions {}
                                       << u"connectionMode=native endpoint=https://api.dub.co/analytics"_s;
        // Only the endpoint gets the lower-case domain; the site option keeps the spelling the
        // user typed.
        QTest::newRow("site in capitals")
            << "analyticsSimpleAnalytics" << CatalogOptions { { "site", "Example.COM" } }
            << u"connectionMode=native endpoint=https://simpleanalytics.com/example.com.json site=Example.COM"_s;
        QTest::newRow("site with a path")
            << "analyticsSimpleAnalytics" << CatalogOptions { { "site", "a.com/x" } } << site;
        QTest::newRow("site without a dot")
            << "analyticsSimpleAnalytics" << CatalogOptions { { "site", "localhost" } } << site;
        QTest::newRow("site with two dots")
            << "analyticsSimpleAnalytics" << CatalogOptions { { "site", "a..com" } } << site;
        // A site has no default, so leaving it out is refused with the same sentence as a
        // malformed one.
        QTest::newRow("site absent") << "analyticsSimpleAnalyticsChart" << CatalogOptions {} << site;
        // The website ID is accepted as free text, even with a space in it, and does not appear in
        // the endpoint.
        QTest::newRow("datafast")
            << "analyticsDataFast" << CatalogOptions { { "websiteID", "any thing" } }
            << u"connectionMode=native endpoint=https://datafa.st/api/v1/analytics/overview websiteID=any thing"_s;
        // With neither an endpoint nor a report mode stored, the widget counts as new and gets
        // analytics. The missing period becomes 1 day for this kind, and the shop is lower-cased
        // in the endpoint alone.
        QTest::newRow("new shopify widget")
            << "shopifyRevenue" << CatalogOptions { { "shop", "My-Store.myshopify.com" } }
            << u"connectionMode=native "
               u"endpoint=https://my-store.myshopify.com/admin/api/2026-10/graphql.json "
               "periodDays=1 shop=My-Store.myshopify.com shopifyReportMode=analytics"_s;
        // An endpoint already in the options marks a saved widget, which gets orders. The old
        // address ending in /x is itself replaced by the computed one, and the default period for
        // this kind is 7 days.
        QTest::newRow("saved shopify widget")
            << "shopifyTrends"
            << CatalogOptions { { "shop", "s.myshopify.com" }, { "endpoint", "https://s.myshopify.com/x" } }
            << u"connectionMode=native endpoint=https://s.myshopify.com/admin/api/2026-10/graphql.json "
               "periodDays=7 shop=s.myshopify.com shopifyReportMode=orders"_s;
        // This row and the three after it hold the shop to a bare store host: a leading hyphen, a
        // trailing slash, a scheme and another domain are each refused.
        QTest::newRow("shop leading hyphen")
            << "shopifyOverview" << CatalogOptions { { "shop", "-s.myshopify.com" } } << shop;
        QTest::newRow("shop trailing slash")
            << "shopifyOverview" << CatalogOptions { { "shop", "s.myshopify.com/" } } << shop;
        QTest::newRow("shop with scheme")
            << "shopifyOverview" << CatalogOptions { { "shop", "https://s.myshopify.com" } } << shop;
        QTest::newRow("shop elsewhere")
            << "shopifyOverview" << CatalogOptions { { "shop", "s.example.com" } } << shop;
        // The mode is compared with case intact, so "Orders" is not taken for "orders".
        QTest::newRow("report mode in capitals")
            << "shopifyOverview"
            << CatalogOptions { { "shop", "s.myshopify.com" }, { "shopifyReportMode", "Orders" } }
            << u"failed: Choose Shopify Analytics or paid-order totals."_s;
        QTest::newRow("fourteen days")
            << "shopifyOverview" << CatalogOptions { { "shop", "s.myshopify.com" }, { "periodDays", "14" } }
            << period;
        // The period is checked as text: " 7" is refused although it would read as the number 7.
        QTest::newRow("period with a space")
            << "shopifyOverview" << CatalogOptions { { "shop", "s.myshopify.com" }, { "periodDays", " 7" } }
            << period;
        // A YouTube handle may keep its leading @, whereas the X username "@halvorn" below is
        // refused.
        QTest::newRow("handle with at")
            << "socialYouTube" << CatalogOptions { { "channel", "@halvorn" } }
            << u"channel=@halvorn connectionMode=native endpoint=https://www.googleapis.com/youtube/v3/channels"_s;
        QTest::newRow("handle with a space")
            << "youtubeStudio" << CatalogOptions { { "channel", "hal vorn" } } << handle;
        QTest::newRow("x username")
            << "socialTwitter" << CatalogOptions { { "username", "halvorn_app" } }
            << u"connectionMode=native endpoint=https://api.x.com/2/users/by/username/halvorn_app username=halvorn_app"_s;
        QTest::newRow("x username with at")
            << "xStudio" << CatalogOptions { { "username", "@halvorn" } } << user;
        // The username becomes the last segment of the endpoint's path. URL rules resolve "." and
        // ".." away as relative steps, so these two are refused below, while "..." is an ordinary
        // segment and passes.
        QTest::newRow("x username of three dots")
            << "xStudio" << CatalogOptions { { "username", "..." } }
            << u"connectionMode=native endpoint=https://api.x.com/2/users/by/username/... username=..."_s;
        QTest::newRow("x username one dot") << "xStudio" << CatalogOptions { { "username", "." } } << user;
        QTest::newRow("x username two dots") << "xStudio" << CatalogOptions { { "username", ".." } } << user;
        QTest::newRow("tiktok")
            << "socialTikTok" << CatalogOptions {}
            << u"connectionMode=native endpoint=https://open.tiktokapis.com/v2/user/info/"_s;
        QTest::newRow("gmail")
            << "gmailLatest" << CatalogOptions {}
            << u"connectionMode=native endpoint=https://gmail.googleapis.com/gmail/v1/users/me/labels/INBOX"_s;
        // An empty path is a valid choice meaning the root folder, and the key stays in the
        // options with an empty value.
        QTest::newRow("dropbox root")
            << "dropbox" << CatalogOptions { { "dropboxPath", "" } }
            << u"connectionMode=native dropboxPath= endpoint=https://api.dropboxapi.com/2/files/list_folder"_s;
        QTest::newRow("dropbox relative")
            << "dropbox" << CatalogOptions { { "dropboxPath", "Reports" } }
            << u"failed: A Dropbox folder path starts with /, or is empty for root."_s;
        // The server's port and base path survive, and api/states/ plus the entity is appended:
        // /base becomes /base/api/states/sensor.t.
        QTest::newRow("home assistant")
            << "homeAssistant"
            << CatalogOptions { { "server", "https://ha.example:8123/base" }, { "entity", "sensor.t" } }
            << u"connectionMode=native endpoint=https://ha.example:8123/base/api/states/sensor.t "
               u"entity=sensor.t "
               "server=https://ha.example:8123/base"_s;
        QTest::newRow("entity without a dot")
            << "homeAssistant"
            << CatalogOptions { { "server", "https://ha.example" }, { "entity", "sensor" } } << entity;
        // Three dots satisfy the need for a dot and are no relative path step, so they pass; ".."
        // in the next row is refused.
        QTest::newRow("entity of three dots")
            << "homeAssistant" << CatalogOptions { { "server", "https://ha.example" }, { "entity", "..." } }
            << u"connectionMode=native endpoint=https://ha.example/api/states/... entity=... "
               "server=https://ha.example"_s;
        QTest::newRow("entity two dots")
            << "homeAssistant" << CatalogOptions { { "server", "https://ha.example" }, { "entity", ".." } }
            << entity;
        // This entity does contain a dot, so the dot alone is not enough: the slash and the
        // leading ".." would lead out of api/states/.
        QTest::newRow("entity climbing")
            << "homeAssistant"
            << CatalogOptions { { "server", "https://ha.example" }, { "entity", "../x.y" } } << entity;
        QTest::newRow("plain http server")
            << "homeAssistant"
            << CatalogOptions { { "server", "http://ha.example" }, { "entity", "sensor.t" } } << server;
        QTest::newRow("server with a user")
            << "homeAssistant"
            << CatalogOptions { { "server", "https://me@ha.example" }, { "entity", "sensor.t" } } << server;
        // The list is split at commas, trimmed, stripped of empty entries and upper-cased: " aapl
        // ", "", " msft\t" and " brk.b" become AAPL,MSFT,BRK.B.
        QTest::newRow("symbols tidied")
            << "stockWatchlist" << CatalogOptions { { "symbols", " aapl ,, msft\t, brk.b" } }
            << u"connectionMode=native endpoint=https://api.twelvedata.com/quote symbols=AAPL,MSFT,BRK.B"_s;
        // Only an absent option gets the default AAPL; one that is present but empty, as in the
        // next row, is refused.
        QTest::newRow("symbols default")
            << "stockQuote" << CatalogOptions {}
            << u"connectionMode=native endpoint=https://api.twelvedata.com/quote symbols=AAPL"_s;
        QTest::newRow("symbols empty") << "stockQuote" << CatalogOptions { { "symbols", "" } } << symbols;
        QTest::newRow("symbols of commas")
            << "stockChart" << CatalogOptions { { "symbols", " , ,\u00a0" } } << symbols;
        // A to M makes thirteen symbols, one more than the limit of twelve.
        QTest::newRow("thirteen symbols")
            << "stockWatchlist" << CatalogOptions { { "symbols", "A,B,C,D,E,F,G,H,I,J,K,L,M" } } << symbols;
    }
    void checksAndNormalisesOptions()
    {
        QFETCH(QString, kind);
        QFETCH(CatalogOptions, options);
        QFETCH(QString, outcome);
        const DockWidget widget = catalogWidget(kind, options);
        QCOMPARE(catalogOutcome(widget), outcome);
        // A refused widget has no checked form to test again, and calling configured on it below
        // would throw out of the test.
        if (outcome.startsWith(u"failed"_s)) {
            return;
        }
        // Checking a checked widget again changes nothing.
        const DirectProvider provider = *DirectProvider::match(kind);
        // The second pass sees the endpoint written by the first. For a new Shopify widget that
        // would read as a saved one and switch it to orders, had the first pass not stored
        // shopifyReportMode=analytics as well.
        const DockWidget once = provider.configured(widget);
        QCOMPARE(provider.configured(once), once);
    }

    // A stored mode wins, then a non-empty endpoint means orders, and otherwise analytics is
    // chosen. The stored value is returned as it stands, even "x"; refusing unknown modes is left
    // to configured.
    void choosesShopifyReportMode()
    {
        QCOMPARE(ShopifyReportMode::selected(catalogWidget(u"shopifyOverview"_s, {})), u"analytics"_s);
        QCOMPARE(ShopifyReportMode::selected(catalogWidget(u"shopifyOverview"_s, { { "endpoint", "" } })),
                 u"analytics"_s);
        QCOMPARE(
            ShopifyReportMode::selected(catalogWidget(u"shopifyOverview"_s, { { "endpoint", "https://s" } })),
            u"orders"_s);
        QCOMPARE(ShopifyReportMode::selected(
                     catalogWidget(u"shopifyOverview"_s, { { "shopifyReportMode", "x" } })),
                 u"x"_s);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(DirectProviderTest)
#include "DirectProviderTest.moc"
