/*
 * Runs connected widgets end to end against a loopback HTTPS server: canned JSON leaves the
 * socket, the program's readers turn it into a RemoteValue in the store, and the tiles painted
 * from it are checked by the texts they draw. One test goes through a whole DockView and, on xcb,
 * compares a screen grab with the rendering; the other paints an IntegrationTile per connected
 * kind. Both use the same server, so each installs its handler before refreshing. Loaders are set
 * before the store is created, tokens saved before a refresh, and values read once isSettled
 * holds.
 */
#include "model/catalog/Catalog.h"
#include "model/dock/DockMetrics.h"
#include "services/connection/ConnectedService.h"
#include "services/connection/GeocodeCache.h"
#include "services/connection/Keychain.h"
#include "services/connection/RemoteAPI.h"
#include "support/HttpsTestServer.h"
#include "support/PaintRecorder.h"
#include "support/TestStore.h"
#include "ui/dock/DockView.h"
#include "ui/tiles/integration/IntegrationTile.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSslSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray place = R"({"results":[{"name":"Berlin","latitude":52.52,"longitude":13.41}]})";
// The dock test expects the current temperature of 20.5 to be drawn as 21°, so a change here needs
// a change there.
const QByteArray forecast = R"({"current":{"time":"2024-05-01T14:15","temperature_2m":20.5,"weather_code":2,
    "wind_speed_10m":12.3},"daily":{"temperature_2m_max":[18.2,20.4],"temperature_2m_min":[9.4,11]}})";
// The field option data.visitors leads to this list, and the expected figure is its length, 4, not
// the sum of its entries, which would be 10.
const QByteArray stats = R"({"data":{"visitors":[{"n":1},{"n":2},{"n":3},{"n":4}]}})";

// A widget without an entry has not been refreshed yet and counts as unsettled, like one that is
// still loading. Only the loading flag is looked at, so a failed refresh settles too and callers
// have to check the outcome themselves.
bool isSettled(const AppStore &store, const QUuid &widget)
{
    const auto value = store.remote().constFind(widget);
    return value != store.remote().constEnd() && !value->loading;
}

// The share of pixels that differ between two pictures of one size.
double difference(const QImage &a, const QImage &b)
{
    // RGB32 carries no alpha, so the two pictures are compared by colour alone, whatever formats
    // they came in.
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    // The bounds come from the first picture only, so the caller must have made sure that both
    // sizes are equal.
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QColor p = left.pixelColor(x, y);
            const QColor q = right.pixelColor(x, y);
            // The three channel differences are added up: 8 + 8 + 8 = 24 still passes as equal, 9
            // + 8 + 8 = 25 counts as differing. Small rounding differences in colour are ignored
            // this way.
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue())
                > 24) {
                ++differing;
            }
        }
    }
    return double(differing) / double(left.width() * left.height());
}

// The answers of the connected services, by the request's path and body.
QByteArray connectedServiceAnswer(const HttpsTestServer::Request &request)
{
    // The query string is cut off so that the comparisons below see the bare path, whatever
    // parameters a reader adds.
    const QByteArray path = request.path.split('?').constFirst();
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    // Several services post to /graphql on the one loopback host, so only the body tells them
    // apart. The two checks for a word in the body must come before the plain /graphql case, which
    // would otherwise answer them as well.
    if (path == "/graphql" && request.body.contains("contributionsCollection")) {
        QString days;
        // Offsets -244 to 0 make 245 days ending today, all put into a single week entry. The
        // counts follow from the offset: -3 gives 9 % 7 = 2, -1 gives 1, and today gives 0.
        for (int offset = -244; offset <= 0; ++offset) {
            days += u"{\"date\":\"%1\",\"contributionCount\":%2},"_s
                        .arg(QDate::currentDate().addDays(offset).toString(u"yyyy-MM-dd"_s))
                        .arg((offset * offset) % 7);
        }
        // Each day ends with a comma; the last one has to go or the array would not be valid JSON.
        days.chop(1);
        return (u"{\"data\":{\"user\":{\"contributionsCollection\":{\"contributionCalendar\":{"
                "\"totalContributions\":2214,\"weeks\":[{\"contributionDays\":["_s
                + days + u"]}]}}}}}"_s)
            .toUtf8();
    }
    // Two open issues, one due long ago and one due today. The date is filled in at run time so
    // that the second stays due today whenever the test runs.
    if (path == "/graphql" && request.body.contains("assignedIssues")) {
        return u"{\"data\":{\"viewer\":{\"assignedIssues\":{\"pageInfo\":{\"hasNextPage\":false},\"nodes\":["
               "{\"id\":\"1\",\"identifier\":\"ENG-12\",\"title\":\"Fix login\",\"dueDate\":\"2020-01-01\","
               "\"state\":{\"name\":\"In Progress\",\"type\":\"started\"}},"
               "{\"id\":\"2\",\"identifier\":\"ENG-13\",\"title\":\"Docs\",\"dueDate\":\"%1\","
               "\"state\":{\"name\":\"Todo\",\"type\":\"unstarted\"}}]}}}}"_s.arg(today)
                   .toUtf8();
    }
    if (path == "/graphql") {
        return R"({"data":{"viewer":{"pullRequests":{"totalCount":4}}}})";
    }
    // Two unread entries, matching the 2 expected from the GitHub overview rather than the 4 pull
    // requests above. The second has no repository, so the reader also meets an entry without that
    // field.
    if (path == "/notifications") {
        return R"([{"id":"1","unread":true,"subject":{"title":"Review"},"repository":{"full_name":"octo/hello"}},
                   {"id":"2","unread":true,"subject":{"title":"CI failed"}}])";
    }
    // The expected figure is the net sum in cents, refund included: 128450 - 2500 = 125950, shown
    // as $1,259.50.
    if (path == "/v1/balance_transactions") {
        return R"({"has_more":false,"data":[{"id":"t1","currency":"usd","reporting_category":"charge","net":128450},
                   {"id":"t2","currency":"usd","reporting_category":"refund","net":-2500}]})";
    }
    if (path == "/emails") {
        // Both mails are dated one minute back in UTC, so they are recent on every run; the single
        // arg call fills both places marked %1.
        const QString sent = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate);
        return u"{\"has_more\":false,\"data\":[{\"id\":\"a\",\"created_at\":\"%1\",\"last_event\":"
               u"\"delivered\","
               "\"subject\":\"Welcome\"},{\"id\":\"b\",\"created_at\":\"%1\",\"last_event\":\"bounced\","
               "\"subject\":\"Receipt\"}]}"_s.arg(sent)
                   .toUtf8();
    }
    // The tile is expected to show 18,250, the REST count alone; adding the auth requests would
    // give 18,562.
    if (path.endsWith("/usage.api-counts")) {
        return R"({"result":[{"total_rest_requests":18250,"total_auth_requests":312}]})";
    }
    if (path.endsWith("/config/disk/util")) {
        return R"({"metrics":{"fs_used_bytes":510000000,"fs_size_bytes":8590000000}})";
    }
    // The entry for solana leaves out the 24 hour change, so the watch list is also read with a
    // coin that has only a price.
    if (path == "/api/v3/simple/price") {
        return R"({"bitcoin":{"usd":64250.5,"usd_24h_change":1.84},"ethereum":{"usd":3120.25,"usd_24h_change":-0.62},
                   "solana":{"usd":142.1}})";
    }
    // The points are out of time order on purpose of the data itself: time 7 comes first and time
    // 6 last. The chart tile's expected $64,250.50 is the figure of the price answer above, as the
    // newest point here is 64250 without the half.
    if (path.endsWith("/market_chart")) {
        return R"({"prices":[[7,64250],[1,61000],[3,62500],[2,60500],[5,63800],[4,63000],[6,62900]]})";
    }
    // Any other path gets an empty object, which the handler still sends with status 200, so a
    // reader sees missing fields and not an HTTP error.
    return "{}";
}

} // namespace

// A weather tile and a tile reading a JSON endpoint, on a dock whose store refreshes them from
// a loopback server through the program's own readers: offscreen, and on a real X server
// where the live window must show what the rendering shows.
class ConnectedTilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions, so they can rely on a
    // listening server.
    void initTestCase() { QVERIFY(m_server.isListening()); }

    void tilesShowTheServersValues()
    {
        // Whatever is neither the search nor the forecast path gets the stats answer, which is how
        // the endpoint widget's /stats request is served.
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &request) {
            const QByteArray path = request.path.split('?').constFirst();
            const QByteArray body = path == "/v1/search" ? place : path == "/v1/forecast" ? forecast : stats;
            socket.write(HttpsTestServer::answer(200, body));
        });
        // The contexts hold only a pointer to the cache. It is declared before the store so that
        // it is destroyed after it and outlives the loader that uses it.
        GeocodeCache cache;
        ServiceContext weather;
        weather.geocodeCache = &cache;
        weather.hosts.geocoding = m_server.url(QString()).toString();
        weather.hosts.forecast = weather.hosts.geocoding;

        TestStore test;
        // The loader must be in the environment before create() is called. It keeps its own copy
        // of the context, with both weather hosts pointing at the loopback server.
        test.environment.loaders.weather = [weather](QString city, bool fahrenheit) {
            return RemoteAPI::weather(city, fahrenheit, weather);
        };
        AppStore &store = test.create();
        const DockWidget city {
            QUuid::createUuid(), u"weatherCurrent"_s, {}, { { u"city"_s, u"berlin"_s } }
        };
        // No metric loader: the store reads the endpoint itself, with the widget's credential.
        const DockWidget endpoint { QUuid::createUuid(),
                                    u"analyticsGitHub"_s,
                                    {},
                                    { { u"endpoint"_s, m_server.url(u"/stats"_s).toString() },
                                      { u"field"_s, u"data.visitors"_s },
                                      { u"prefix"_s, u"#"_s },
                                      { u"suffix"_s, u" seen"_s },
                                      { u"metricLabel"_s, u"Visitors"_s } } };
        // The token is stored under the account derived from this very widget and must be there
        // before the refresh, because the request is later checked for it.
        QCoro::waitFor(store.keychain().save(u"loopback-token"_s, Keychain::account(endpoint)));
        DockConfiguration configuration = store.config();
        // The widgets go into the active profile, and the display name set below is the same "A"
        // that the DockView is given.
        configuration.profiles[configuration.activeIndex()].widgets = { city, endpoint };
        store.setConfig(configuration);
        store.setActiveDisplay(u"A"_s);
        store.refresh(city);
        store.refresh(endpoint);
        QTRY_VERIFY_WITH_TIMEOUT(isSettled(store, city.id) && isSettled(store, endpoint.id), 20'000);
        // When there is no value, the comparison fails with the subtitle in its message, so the
        // log shows what the store said about the failure.
        QCOMPARE(store.remote()
                     .value(endpoint.id)
                     .value.value_or(u"(failed) "_s + store.remote().value(endpoint.id).subtitle),
                 u"#4 seen"_s);
        // A right figure alone would not show that the credential was sent, so the recorded
        // request is looked up and its header compared.
        const auto asked
            = std::find_if(m_server.requests().cbegin(), m_server.requests().cend(),
                           [](const HttpsTestServer::Request &request) { return request.path == "/stats"; });
        QVERIFY(asked != m_server.requests().cend());
        QCOMPARE(asked->headers.value("authorization"), "Bearer loopback-token");

        DockView view(store, u"A"_s, 1);
        view.resize(480, int(DockMetrics::contentHeight(configuration.profiles.size())));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The wait keeps the event loop running, so events queued after the window was exposed are
        // handled before anything is rendered.
        QTest::qWait(300);

        PaintRecorder recorder(view.size());
        view.render(&recorder);
        // The separator keeps neighbouring texts apart: "#4" and " seen" drawn as two texts would
        // not pass for "#4 seen".
        const QString drawn = recorder.texts().join(u" | "_s);
        QVERIFY2(drawn.contains(u"21°"_s), qPrintable(drawn));
        QVERIFY2(drawn.contains(u"#4 seen"_s), qPrintable(drawn));
        QVERIFY2(drawn.contains(u"Visitors"_s), qPrintable(drawn));

        QImage rendered(view.size(), QImage::Format_ARGB32_Premultiplied);
        // The image starts out opaque black, so parts the view leaves transparent have a defined
        // colour in the later comparison.
        rendered.fill(Qt::black);
        view.render(&rendered);
        const QString pictures = qEnvironmentVariable("HALVORN_TEST_PICTURES");
        if (!pictures.isEmpty()) {
            rendered.save(pictures + u"/connected-tiles-"_s + QGuiApplication::platformName() + u".png"_s);
        }
        // Elsewhere there is no X server to grab from, and the test ends here as passed.
        if (QGuiApplication::platformName() != u"xcb"_s) {
            return;
        }
        // What the X server shows of the window is what the rendering drew.
        QImage live;
        // Each try grabs the window anew and then compares. The size test comes first because
        // difference() reads the second picture within the bounds of the first; less than 2
        // percent of the pixels may differ. The outer parentheses keep the commas inside one macro
        // argument, and live holds the last grab for saving.
        QTRY_VERIFY_WITH_TIMEOUT((live = view.screen()->grabWindow(view.winId()).toImage(),
                                  live.size() == rendered.size() && difference(live, rendered) < 0.02),
                                 5'000);
        if (!pictures.isEmpty()) {
            live.save(pictures + u"/connected-tiles-live.png"_s);
        }
    }

    // Every connected service's tile with its reader's value from the loopback server, in light
    // and dark, written to HALVORN_TEST_PICTURES to be looked at.
    void readerTilesShowTheServersValues()
    {
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &request) {
            socket.write(HttpsTestServer::answer(200, connectedServiceAnswer(request)));
        });
        TestStore test;
        // The store's metric function, with the services' hosts on the loopback server.
        ServiceContext services;
        const QString host = m_server.url(QString()).toString();
        // With every service on one host, the path and body are all that connectedServiceAnswer
        // has to tell them apart.
        for (QString *service :
             { &services.hosts.githubAPI, &services.hosts.githubWeb, &services.hosts.linearAPI,
               &services.hosts.supabaseAPI, &services.hosts.resendAPI, &services.hosts.resendWeb,
               &services.hosts.stripeAPI, &services.hosts.coinGeckoAPI }) {
            *service = host;
        }
        // The loader has to be set before the store exists, yet needs that store's keychain. It
        // captures this pointer by reference, and the pointer is filled right after create(),
        // before the first refresh calls the loader.
        AppStore *created = nullptr;
        test.environment.loaders.metric = [&services, &created](DockWidget widget) {
            ServiceContext context = services;
            context.keychain = &created->keychain();
            return RemoteAPI::metric(widget, context);
        };
        AppStore &store = test.create();
        created = &store;
        // Every widget gets a fresh id, which keeps the values apart in the store, and the option
        // that selects the native connection.
        const auto native = [](const QString &kind, QMap<QString, QString> options) {
            options.insert(u"connectionMode"_s, u"native"_s);
            return DockWidget { QUuid::createUuid(), kind, {}, options };
        };
        // Each widget is paired with the exact text its reader must deliver from the canned
        // answers; the answers and these texts have to be changed together.
        const QList<std::pair<DockWidget, QString>> tiles {
            { native(u"analyticsGitHubContributions"_s, { { u"username"_s, u"octocat"_s } }), u"0"_s },
            { native(u"analyticsGitHubOverview"_s, {}), u"2"_s },
            { native(u"productivityLinearOverview"_s, {}), u"2"_s },
            { native(u"revenueStripe"_s, {}), u"$1,259.50"_s },
            { native(u"analyticsResendOverview"_s, {}), u"2"_s },
            { native(u"analyticsSupabaseOverview"_s, { { u"projectRef"_s, u"abcdefghijklmnopqrst"_s } }),
              u"18,250"_s },
            { native(u"cryptoWatchlist"_s, { { u"coin"_s, u"bitcoin,ethereum,solana"_s } }),
              u"$64,250.50"_s },
            { native(u"cryptoChart"_s, { { u"coin"_s, u"bitcoin"_s } }), u"$64,250.50"_s },
        };
        // The expected texts use US grouping and decimals, as in 18,250 and $1,259.50, so the
        // default locale is fixed before the readers run.
        QLocale::setDefault(QLocale(u"en_US"_s));
        for (const auto &[widget, shown] : tiles) {
            // The token's account comes from the configured widget, while refresh gets the plain
            // one. The match is dereferenced directly, so every kind in the list must be one that
            // ConnectedService knows.
            const DockWidget configured
                = ConnectedService::match(widget.kind)->configured(widget, services.hosts);
            QCoro::waitFor(store.keychain().save(u"loopback-token"_s, Keychain::account(configured)));
            store.refresh(widget);
        }
        const QString pictures = qEnvironmentVariable("HALVORN_TEST_PICTURES");
        // All refreshes were started in the loop above, so they can overlap; this loop waits for
        // each in turn before it looks at the value.
        for (const auto &[widget, shown] : tiles) {
            QTRY_VERIFY_WITH_TIMEOUT(isSettled(store, widget.id), 20'000);
            const RemoteValue value = store.remote().value(widget.id);
            QVERIFY2(!value.failed, qPrintable(widget.kind + u": "_s + value.subtitle));
            QCOMPARE(value.value.value_or(QString()), shown);
            const IntegrationTile tile(widget, value);
            const double width = Catalog::find(widget.kind).width;
            PaintRecorder recorder(QSize(static_cast<int>(width), int(DockMetrics::tileHeight)));
            {
                QPainter painter(&recorder);
                tile.paint(painter, QRectF(0, 0, width, DockMetrics::tileHeight), ColorScheme::light);
            }
            const QString drawn = recorder.texts().join(u" | "_s);
            // These three layouts are excused from drawing the figure as text; for them the figure
            // is covered by the comparison with the stored value above.
            QVERIFY2(drawn.contains(shown) || tile.layout() == IntegrationLayout::contributions
                         || tile.layout() == IntegrationLayout::watchlist
                         || tile.layout() == IntegrationLayout::chart,
                     qPrintable(widget.kind + u": "_s + drawn));
            for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
                // Twice the pixels with a device pixel ratio of 2 lets the tile paint in the same
                // logical coordinates as before. Both schemes are painted even when no folder is
                // set, and nothing is asserted about the pictures.
                QImage image(int(width * 2), int(DockMetrics::tileHeight * 2),
                             QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(2);
                image.fill(scheme == ColorScheme::light ? QColor(236, 236, 240) : QColor(28, 28, 32));
                QPainter painter(&image);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                tile.paint(painter, QRectF(0, 0, width, DockMetrics::tileHeight), scheme);
                // The painter must be finished before the image is saved.
                painter.end();
                if (!pictures.isEmpty()) {
                    image.save(QDir(pictures).filePath(widget.kind + u'-' + toString(scheme) + u".png"_s));
                }
            }
        }
        QLocale::setDefault(QLocale::c());
    }

private:
    // Lives as long as the test object and serves both tests; a handler stays installed until the
    // next test replaces it.
    HttpsTestServer m_server;
};

QTEST_MAIN(ConnectedTilesTest)
#include "ConnectedTilesTest.moc"
