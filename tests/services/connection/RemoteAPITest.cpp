/*
 * Runs weather, forecast and metric readings of RemoteAPI against a local HTTPS server, and
 * compares the figure or failure sentence they end with and the requests that arrived. init()
 * gives the server a handler that answers from m_answers by path and notes in m_sent how many
 * requests came before, so a test fills the table, waits for a reading and counts from m_sent.
 * Small coroutines turn a reading's exception into text or a number before QCoro::waitFor sees it.
 * Tests that need another kind of answer replace the handler, and the next init() puts the table
 * back. A ServiceContext carries bare pointers to the keychain and cache, which must outlive the
 * reading.
 */
#include "services/connection/RemoteAPI.h"

#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "services/connection/ConnectedService.h"
#include "services/connection/GeocodeCache.h"
#include "services/connection/Keychain.h"
#include "services/connection/OAuthTokens.h"
#include "services/connection/PlausibleReader.h"
#include "services/connection/ServiceHTTPError.h"
#include "services/connection/ServiceThread.h"
#include "support/HttpsTestServer.h"
#include "support/MemoryCredentialStore.h"
#include "support/TakenSharedPool.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

using Reading = std::function<QCoro::Task<RemoteValue>()>;
using Options = QMap<QString, QString>;
// Test data columns pass through QVariant, which copies them. A function can be copied where a
// QCoro::Task can only be moved, and the reading starts when the test calls it, not while the rows
// are built.
Q_DECLARE_METATYPE(Reading)

namespace {

// Held in a thread's own storage: ends a fifth of a second after the thread's work.
struct SlowToEnd
{
    ~SlowToEnd() { QThread::msleep(200); }
};

// The value's figure, or the sentence the reading failed with (as "failed: …").
QCoro::Task<QString> outcomeOf(QCoro::Task<RemoteValue> reading)
{
    // Only DomainError becomes text, so the task ends normally for the failures these tests
    // expect. Any other exception still leaves the coroutine.
    try {
        const RemoteValue value = co_await reading;
        // An absent figure gets a text of its own, so it can't be mistaken for an empty one.
        co_return value.value.value_or(u"(none)"_s);
    } catch (const DomainError &error) {
        co_return u"failed: "_s + error.message();
    }
}

// The status a reading was refused with; 0 when it was not.
QCoro::Task<int> statusOf(QCoro::Task<RemoteValue> reading)
{
    // Catches the one exception type that carries a status. Any other exception passes through, so
    // 0 means that the reading returned a value.
    try {
        co_await reading;
    } catch (const ServiceHTTPError &error) {
        co_return error.status();
    }
    co_return 0;
}

// A reading's value and the sentence it failed with, if it did.
struct Settled
{
    RemoteValue value;
    QString failure;

    QString shown() const
    {
        // A failure is recognised by its sentence not being empty, and it then takes precedence
        // over the value.
        return failure.isEmpty() ? value.value.value_or(u"(none)"_s) : u"failed: "_s + failure;
    }
};

// Unlike outcomeOf(), this keeps the whole RemoteValue, for tests that also look at the subtitle,
// symbol, detail or numbers. After a failure the value stays as default constructed.
QCoro::Task<Settled> settled(QCoro::Task<RemoteValue> reading)
{
    Settled result;
    try {
        const RemoteValue read = co_await reading;
        result.value = read;
    } catch (const DomainError &error) {
        result.failure = error.message();
    }
    co_return result;
}

DockWidget remoteWidget(const QString &kind, const Options &options)
{
    // Each call makes a new id, so two widgets with the same kind and options are still different
    // widgets.
    return DockWidget { QUuid::createUuid(), kind, u"Metric"_s, options };
}

Reading metricWith(const Options &options)
{
    // The options are captured by value because the returned function runs long after the data
    // function that built them has ended.
    return [=] { return RemoteAPI::metric(remoteWidget(u"analyticsGitHub"_s, options)); };
}

Reading weatherIn(const QString &city)
{
    // The second argument selects Fahrenheit, so false asks for Celsius, as the requests in
    // geocodesOnceAndForecasts() show.
    return [=] { return RemoteAPI::weather(city, false); };
}

Reading forecastAt(double latitude, double longitude)
{
    return [=] { return RemoteAPI::forecast(latitude, longitude, "Berlin", true); };
}

const QByteArray berlinPlace = R"({"results":[{"name":"Berlin","latitude":52.52,"longitude":13.41}]})";
// The daily lists run day by day with today first. Only one sunrise and one sunset are given for
// two days of temperatures, which is enough because the text shows them for today alone.
const QByteArray forecastAnswer = R"({"current":{"time":"2024-05-01T14:15","temperature_2m":20.5,
    "weather_code":2,"wind_speed_10m":12.3},"daily":{"temperature_2m_max":[18.2,20.4],
    "temperature_2m_min":[9.4,11],"sunrise":["2024-05-01T05:43"],"sunset":["2024-05-01T20:51"]}})";

// Appended to from any thread.
class LockedList
{
public:
    void append(const QString &item)
    {
        const QMutexLocker locked(&m_mutex);
        m_items.append(item);
    }
    QStringList items() const
    {
        // The list is copied under the lock, so the caller can read its copy while other threads
        // go on appending.
        const QMutexLocker locked(&m_mutex);
        return m_items;
    }

private:
    // Mutable because items() is const and still has to lock.
    mutable QMutex m_mutex;
    QStringList m_items;
};

// The name is appended only after the reading has returned a value; if it throws, the append is
// skipped and the exception passes on. The parameters are taken by value, so that the coroutine's
// frame owns them while it is suspended.
QCoro::Task<RemoteValue> noteWhenDone(QCoro::Task<RemoteValue> reading, std::shared_ptr<LockedList> order,
                                      QString name)
{
    const RemoteValue value = co_await reading;
    order->append(name);
    co_return value;
}

// Never suspends, so it is finished as soon as it is called and its order depends only on when the
// thread gets to it.
QCoro::Task<RemoteValue> immediately()
{
    co_return RemoteValue {};
}

} // namespace

class RemoteAPITest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, Qt Test skips the test functions, which could only report misleading
    // connection failures without a server.
    void initTestCase() { QVERIFY(m_server.isListening()); }
    void init()
    {
        // Qt Test calls init() before each test function and again before each data row, so no
        // answer is left over from the row before.
        m_answers.clear();
        // Setting the handler again also drops one left by an earlier test, whose lambda may refer
        // to local variables that no longer exist.
        m_server.setHandler([this](QSslSocket &socket, const HttpsTestServer::Request &request) {
            // The query is cut off before the lookup: an answer stored for "/v1/search" serves
            // "/v1/search?name=berlin&count=1" too. Tests check the query through the recorded
            // request instead.
            const QByteArray path = request.path.split('?').constFirst();
            // A path without an entry gets a 404, so a request to an unexpected address fails the
            // reading instead of leaving it waiting.
            const auto [status, body] = m_answers.value(path, { 404, "{}" });
            socket.write(HttpsTestServer::answer(status, body));
        });
        // The server is shared by the whole class and its list of requests keeps growing. Tests
        // therefore compare with this mark: m_sent + 1 means exactly one new request.
        m_sent = m_server.requests().size();
    }

    // Checks made before anything is sent.
    void checksArguments_data()
    {
        QTest::addColumn<Reading>("reading");
        QTest::addColumn<QString>("message");
        const QString connect = "Connect this widget in its settings.";
        const QString city = "Choose a city.";
        const QString location = "Invalid weather location.";
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();

        QTest::newRow("no endpoint") << metricWith({}) << connect;
        QTest::newRow("empty endpoint") << metricWith({ { "endpoint", "" } }) << connect;
        QTest::newRow("endpoint of spaces") << metricWith({ { "endpoint", "   " } }) << connect;
        // An address that can't be read as a URL counts as not connected, and so gets the same
        // sentence as a missing one rather than the one about HTTPS.
        QTest::newRow("endpoint with a space")
            << metricWith({ { "endpoint", "https://exa mple.com" } }) << connect;
        // Scheme, host and user are the request's own checks, with their own message.
        QTest::newRow("http endpoint") << metricWith({ { "endpoint", "http://api.example.com" } })
                                       << "Use an HTTPS URL without credentials in the address.";
        QTest::newRow("user in the endpoint") << metricWith({ { "endpoint", "https://me@api.example.com" } })
                                              << "Use an HTTPS URL without credentials in the address.";

        QTest::newRow("empty city") << weatherIn("") << city;
        // Besides the ordinary space and tab, the no-break space U+00A0 and the em space U+2003
        // count as blank, so nothing of this name is left.
        QTest::newRow("spaces and tabs") << weatherIn(" \t\u00A0\u2003 ") << city;

        // Latitude is limited to 90 degrees and longitude to 180 on either side of zero; the rows
        // lie just outside each end.
        QTest::newRow("latitude beyond the pole") << forecastAt(90.0001, 0) << location;
        QTest::newRow("latitude below the pole") << forecastAt(-90.0001, 0) << location;
        QTest::newRow("longitude beyond 180") << forecastAt(0, 180.5) << location;
        QTest::newRow("longitude below -180") << forecastAt(0, -180.5) << location;
        // Every ordered comparison with NaN is false, so a check written only as "less than -90 or
        // greater than 90" would let it through. These rows keep that case refused.
        QTest::newRow("latitude not a number") << forecastAt(nan, 0) << location;
        QTest::newRow("longitude not a number") << forecastAt(0, nan) << location;
        QTest::newRow("infinite latitude") << forecastAt(infinity, 0) << location;
    }
    void checksArguments()
    {
        QFETCH(Reading, reading);
        QFETCH(QString, message);
        QCOMPARE(QCoro::waitFor(outcomeOf(reading())), u"failed: "_s + message);
        // The sentence alone doesn't show when the check was made; the unchanged count shows that
        // the server was not asked.
        QCOMPARE(m_server.requests().size(), m_sent);
    }

    void readsAGenericEndpoint_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("shown");
        const QByteArray stats
            = R"({"data":{"total":12.5,"ok":true,"name":"north","none":null,"list":[1,2,3,4]}})";
        // A list is shown as its number of elements, here 4. Prefix and suffix are joined on as
        // they stand, including the leading space of " items", which gives "#4 items".
        QTest::newRow("whole array with prefix and suffix")
            << "[1,2,3,4]"_ba << Options { { "prefix", "#" }, { "suffix", " items" } } << "#4 items";
        QTest::newRow("number with currency and word")
            << stats << Options { { "field", "data.total" }, { "prefix", "€" }, { "suffix", " net" } }
            << "€12.5 net";
        // A boolean is shown as a number, so true becomes 1.
        QTest::newRow("true is one") << stats << Options { { "field", "data.ok" } } << "1";
        QTest::newRow("text") << stats << Options { { "field", "data.name" } } << "north";
        QTest::newRow("list in an object") << stats << Options { { "field", "data.list" } } << "4";
        // The field exists but holds nothing that can be shown. That is told apart from a field
        // that is not there, which gets its own sentence with the path in it.
        QTest::newRow("null") << stats << Options { { "field", "data.none" } }
                              << "failed: Select a numeric or text field to display.";
        QTest::newRow("object") << stats << Options { { "field", "data" } }
                                << "failed: Select a numeric or text field to display.";
        QTest::newRow("missing field") << stats << Options { { "field", "data.gone" } }
                                       << "failed: Metric field 'data.gone' was not returned.";
        // Without a field option the whole answer is the value, so the failure here comes from
        // parsing and not from a lookup.
        QTest::newRow("not JSON") << "<html>"_ba << Options {}
                                  << "failed: The service returned an invalid JSON response.";
    }
    void readsAGenericEndpoint()
    {
        QFETCH(QByteArray, answer);
        QFETCH(Options, options);
        QFETCH(QString, shown);
        m_answers.insert("/v1/stats", { 200, answer });
        // The endpoint is the address of the running server, so it is added to the row's options
        // here instead of being written into each row.
        options.insert(u"endpoint"_s, m_server.url(u"/v1/stats"_s).toString());
        QCOMPARE(QCoro::waitFor(outcomeOf(RemoteAPI::metric(remoteWidget(u"analyticsGitHub"_s, options)))),
                 shown);
        QCOMPARE(m_server.requests().size(), m_sent + 1);
        const HttpsTestServer::Request &request = m_server.requests().constLast();
        QCOMPARE(request.method, "GET");
        // The reading was given no context and so no keychain, which means there is no key to
        // send.
        QVERIFY(!request.headers.contains("authorization"));
    }

    // The address is the user's: a path with "." or ".." pieces in it is read like any other.
    void genericEndpointReadsAnyPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("climbing") << u"/v1/x/../stats"_s;
        QTest::newRow("encoded climb") << u"/v1/x/%2E%2E/stats"_s;
        QTest::newRow("staying") << u"/v1/./stats"_s;
    }
    void genericEndpointReadsAnyPath()
    {
        QFETCH(QString, path);
        // Wherever the transport leaves the pieces, the same answer is there.
        for (const QByteArray &served :
             { "/v1/stats"_ba, "/v1/x/../stats"_ba, "/v1/x/%2E%2E/stats"_ba, "/v1/./stats"_ba }) {
            m_answers.insert(served, { 200, R"({"n":3})" });
        }
        // url("/") ends in a slash and each path starts with one, so the last character is dropped
        // before they are joined. Joining them as text keeps the "." and "%2E%2E" pieces exactly
        // as a user would have typed them.
        const QString endpoint = m_server.url(u"/"_s).toString().chopped(1) + path;
        QCOMPARE(QCoro::waitFor(outcomeOf(RemoteAPI::metric(remoteWidget(
                     u"analyticsGitHub"_s, { { u"endpoint"_s, endpoint }, { u"field"_s, u"n"_s } })))),
                 u"3"_s);
        QCOMPARE(m_server.requests().size(), m_sent + 1);
    }

    void genericEndpointValueAndCredential()
    {
        m_answers.insert("/count", { 200, R"({"n":7})" });
        // The context holds only the keychain's address, and the keychain is built on the store.
        // Both are declared here so that they outlast each reading in this test.
        MemoryCredentialStore store;
        Keychain keychain(store);
        ServiceContext context;
        context.keychain = &keychain;

        // The kind is unknown on purpose: the reading still works from the endpoint option alone,
        // and the symbol falls back to "square".
        DockWidget labelled = remoteWidget(u"notInTheCatalog"_s,
                                           { { u"endpoint"_s, m_server.url(u"/count"_s).toString() },
                                             { u"field"_s, u"n"_s },
                                             { u"metricLabel"_s, QString() } });
        // The key is saved under this widget's account. The second widget below has none saved,
        // and its request must go out without an authorization header even though both share the
        // keychain.
        keychain.save(u"s3cret"_s, Keychain::account(labelled));
        RemoteValue value;
        {
            const Settled read = QCoro::waitFor(settled(RemoteAPI::metric(labelled, context)));
            value = read.value;
            QCOMPARE(read.shown(), u"7"_s);
        }
        QCOMPARE(value.value.value_or(QString()), u"7"_s);
        QCOMPARE(value.subtitle, QString());
        QCOMPARE(value.symbol, u"square"_s);
        QVERIFY(!value.failed && !value.loading && value.updated.isValid());
        // The stored key is the bare "s3cret"; the word "Bearer" is added when the request is
        // made.
        QCOMPARE(m_server.requests().constLast().headers.value("authorization"), "Bearer s3cret");

        const DockWidget plain = remoteWidget(
            u"analyticsGitHub"_s,
            { { u"endpoint"_s, m_server.url(u"/count"_s).toString() }, { u"field"_s, u"n"_s } });
        {
            const Settled read = QCoro::waitFor(settled(RemoteAPI::metric(plain, context)));
            value = read.value;
            QCOMPARE(read.shown(), u"7"_s);
        }
        // The metricLabel option is not set on this widget, and the subtitle is then this standard
        // text.
        QCOMPARE(value.subtitle, u"Updated just now"_s);
        QCOMPARE(value.symbol, u"chart.line.uptrend.xyaxis"_s);
        QVERIFY(!m_server.requests().constLast().headers.contains("authorization"));

        m_answers.insert("/count", { 429, "{}" });
        // The refusal must arrive as a ServiceHTTPError with its number intact, not only as a
        // sentence, so that callers can tell a 429 from other failures.
        QCOMPARE(QCoro::waitFor(statusOf(RemoteAPI::metric(plain, context))), 429);
    }

    void geocodesOnceAndForecasts()
    {
        m_answers.insert("/v1/search", { 200, berlinPlace });
        m_answers.insert("/v1/forecast", { 200, forecastAnswer });
        // One cache serves both readings below; the second can skip the search only because the
        // first left its place here.
        GeocodeCache cache;
        const ServiceContext context = weatherContext(cache);

        RemoteValue value;
        {
            // Blanks around the name are removed before the search, as the "name=berlin" in the
            // request shows, while its letters are sent as typed.
            const Settled read = QCoro::waitFor(settled(RemoteAPI::weather(u"  berlin\t"_s, false, context)));
            value = read.value;
            // The current temperature of 20.5 is rounded to a whole degree, and the half goes up
            // to 21.
            QCOMPARE(read.shown(), u"21°"_s);
        }
        // Two requests, and their order is fixed: the forecast needs the latitude and longitude
        // that the search returns.
        QCOMPARE(m_server.requests().size(), m_sent + 2);
        QCOMPARE(m_server.requests().at(m_sent).path, "/v1/search?name=berlin&count=1&language=en");
        QCOMPARE(
            m_server.requests().at(m_sent + 1).path,
            "/v1/forecast?latitude=52.52&longitude=13.41&current=temperature_2m,weather_code,wind_speed_10m,"
            "wind_direction_10m,wind_gusts_10m,precipitation,relative_humidity_2m&daily=temperature_2m_max,"
            "temperature_2m_min,sunrise,sunset,weather_code&hourly=temperature_2m&forecast_days=5&"
            "temperature_unit=celsius&timezone=auto");
        QCOMPARE(value.value, u"21°"_s);
        QCOMPARE(value.subtitle, u"Partly cloudy"_s);
        // The first entries of the daily lists make today's line and the second make day 2: 18.2
        // and 9.4 become 18° and 9°, 20.4 and 11 become 20° and 11°. Sunrise and sunset keep only
        // the time after the "T". "Berlin" comes from the search answer, not from the typed
        // "berlin".
        QCOMPARE(
            value.detail,
            u"Berlin · Partly cloudy\nWind 12.3 km/h\nSunrise 05:43 · Sunset 20:51\nToday: 18° / 9°\nDay 2: 20° / 11°"_s);
        QCOMPARE(cache.place(u"BERLIN"_s)->name, u"Berlin"_s);

        // Typed in capitals it is the same city: only the forecast is asked.
        {
            const Settled read = QCoro::waitFor(settled(RemoteAPI::weather(u"BERLIN"_s, true, context)));
            value = read.value;
            // The figure is still 21° although Fahrenheit was asked for: the unit goes to the
            // service in the query, and the number it returns is shown without conversion.
            QCOMPARE(read.shown(), u"21°"_s);
        }
        // The first reading made two requests and this one adds a single forecast, which makes
        // three.
        QCOMPARE(m_server.requests().size(), m_sent + 3);
        QVERIFY(m_server.requests().constLast().path.startsWith("/v1/forecast?"));
        QVERIFY(m_server.requests().constLast().path.contains("&temperature_unit=fahrenheit&"));
        // The name comes from the cached place, so typing capitals doesn't change how the city is
        // shown.
        QVERIFY(value.detail.startsWith(u"Berlin · "_s));
    }

    void weatherFailures_data()
    {
        QTest::addColumn<QByteArray>("place");
        QTest::addColumn<QByteArray>("forecast");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("shown");
        // 1 means that the reading stopped after the search, 2 that it went on to the forecast.
        QTest::addColumn<int>("requests");
        QTest::newRow("no results") << R"({"results":[]})"_ba << forecastAnswer << "Atlantis"
                                    << "failed: City not found. Try a nearby city." << 1;
        // A place needs both coordinates. One with only a latitude is treated like no result, and
        // no forecast is requested for it.
        QTest::newRow("no longitude") << R"({"results":[{"latitude":1}]})"_ba << forecastAnswer << "Atlantis"
                                      << "failed: City not found. Try a nearby city." << 1;
        // Here the search succeeded and only the forecast is unusable, so the place is still kept
        // in the cache.
        QTest::newRow("no current temperature")
            << berlinPlace << R"({"current":{}})"_ba
            << "Berlin"
            << "failed: Weather response is missing current conditions." << 2;
        // The blank names in checksArguments() hold spaces and tabs; a line break is not among the
        // characters removed, so this name is sent to the search.
        QTest::newRow("a line break is a name") << berlinPlace << forecastAnswer << "\n"
                                                << "21°" << 2;
        // The name in the answer is optional: two coordinates are enough for a forecast.
        QTest::newRow("name of the answer missing")
            << R"({"results":[{"latitude":1,"longitude":2}]})"_ba << forecastAnswer << " Atlantis "
            << "21°" << 2;
    }
    void weatherFailures()
    {
        QFETCH(QByteArray, place);
        QFETCH(QByteArray, forecast);
        QFETCH(QString, city);
        QFETCH(QString, shown);
        QFETCH(int, requests);
        m_answers.insert("/v1/search", { 200, place });
        m_answers.insert("/v1/forecast", { 200, forecast });
        // Each row starts with an empty cache, so the lookup at the end shows what this reading
        // stored. " Atlantis " is looked up as "Atlantis"; the line break would trim to nothing
        // and is therefore looked up as it stands.
        GeocodeCache cache;
        QCOMPARE(QCoro::waitFor(outcomeOf(RemoteAPI::weather(city, false, weatherContext(cache)))), shown);
        QCOMPARE(m_server.requests().size(), m_sent + requests);
        // Only a usable place is kept.
        QCOMPARE(bool(cache.place(city.trimmed().isEmpty() ? city : city.trimmed())), requests == 2);
    }

    void geocodingCacheKeepsThirtyTwoNames()
    {
        GeocodeCache cache;
        // Fills the cache exactly to its limit, at which nothing has been dropped yet.
        for (int i = 0; i < GeocodeCache::limit; ++i) {
            cache.store(u"City %1"_s.arg(i), { double(i), 0, u"City"_s });
        }
        // The names are compared without regard to case. This lookup also doesn't protect the
        // entry: City 0 is still the first to go below, so age is counted from storing and not
        // from use.
        QVERIFY(cache.place(u"city 0"_s));
        // Storing a name that is already there changes nothing: the latitude stays 0 instead of
        // becoming 99, and the entry doesn't become newer either.
        cache.store(u"CITY 0"_s, { 99, 99, u"Other"_s });
        QCOMPARE(cache.place(u"City 0"_s)->latitude, 0.0);
        // One name more than the limit pushes out the one stored first. City 1, the next oldest,
        // stays, so only a single entry makes room.
        cache.store(u"City 32"_s, { 32, 0, u"City"_s });
        QVERIFY(!cache.place(u"City 0"_s));
        QVERIFY(cache.place(u"City 1"_s));
        QVERIFY(cache.place(u"City 32"_s));
    }

    void readsPlausible_data()
    {
        QTest::addColumn<QByteArray>("series");
        QTest::addColumn<QByteArray>("total");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<double>>("numbers");
        QTest::addColumn<int>("requests");
        // The figure is the service's own total, 12345, and not the sum of the days, which would
        // be 6. The days become the numbers 3, 1 and 2, the last one read from the text "2".
        QTest::newRow("three days") << R"({"results":[{"metrics":[3]},{"metrics":[1]},{"metrics":["2"]}]})"_ba
                                    << R"({"results":[{"metrics":[12345]}]})"_ba
                                    << "12,345" << QList<double> { 3, 1, 2 } << 2;
        QTest::newRow("empty series still asks the total") << R"({"results":[]})"_ba
                                                           << R"({"results":[{"metrics":[0]}]})"_ba
                                                           << "0" << QList<double> {} << 2;
        // When the series can't be used the reading ends there, and the total is never requested.
        QTest::newRow("series without results")
            << R"({"data":[]})"_ba
            << "{}"_ba
            << "failed: Plausible did not return visitor data." << QList<double> {} << 1;
        QTest::newRow("series with a text metric")
            << R"({"results":[{"metrics":["many"]}]})"_ba
            << "{}"_ba
            << "failed: The provider did not return a numeric metrics.0 value." << QList<double> {} << 1;
        QTest::newRow("series with empty metrics")
            << R"({"results":[{"metrics":[]}]})"_ba
            << "{}"_ba
            << "failed: Metric field 'metrics.0' was not returned." << QList<double> {} << 1;
        // Each day of the series is read from its own result, hence the short path "metrics.0" in
        // the row above. The total is read from the whole answer, so the sentence names the full
        // path.
        QTest::newRow("total without results")
            << R"({"results":[{"metrics":[3]}]})"_ba
            << R"({"results":[]})"_ba
            << "failed: Metric field 'results.0.metrics.0' was not returned." << QList<double> {} << 2;
    }
    void readsPlausible()
    {
        QFETCH(QByteArray, series);
        QFETCH(QByteArray, total);
        QFETCH(QString, shown);
        QFETCH(QList<double>, numbers);
        QFETCH(int, requests);
        // The total is written in the default locale's format, so the test sets one with a known
        // separator: 12345 becomes "12,345".
        QLocale::setDefault(QLocale(u"en_US"_s));
        // Both requests go to the same path, so the table in m_answers can't tell them apart. The
        // handler counts instead: the first gets the series, a later one the total.
        int asked = 0;
        m_server.setHandler([&](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(200, asked++ == 0 ? series : total));
        });
        RemoteValue value;
        {
            const Settled read = QCoro::waitFor(settled(plausibleReading(u" example.org "_s)));
            value = read.value;
            QCOMPARE(read.shown(), shown);
        }
        QLocale::setDefault(QLocale::c());
        QCOMPARE(m_server.requests().size(), m_sent + requests);
        // After a failure the value is only default constructed, so there is nothing in it to
        // compare.
        if (!shown.startsWith(u"failed"_s)) {
            QCOMPARE(value.numbers, numbers);
            QCOMPARE(value.subtitle, u"Unique visitors · 7 days"_s);
            // The site is kept as configured, with its surrounding spaces, here and in the request
            // bodies below. Only cities are trimmed.
            QCOMPARE(value.detail, u" example.org "_s);
            QCOMPARE(value.symbol, u"cloud.sun.fill"_s);
        }
        const HttpsTestServer::Request &first = m_server.requests().at(m_sent);
        QCOMPARE(first.method, "POST");
        QCOMPARE(first.path, "/api/v2/query");
        QCOMPARE(first.headers.value("authorization"), "Bearer plausible-key");
        QCOMPARE(first.headers.value("content-type"), "application/json");
        // Comparing the body as text works because QJsonObject keeps its keys in sorted order. The
        // second body differs only in lacking "dimensions", which is what makes it a total instead
        // of a series by day.
        QCOMPARE(
            first.body,
            R"({"date_range":"7d","dimensions":["time:day"],"metrics":["visitors"],"site_id":" example.org "})");
        if (requests == 2) {
            QCOMPARE(m_server.requests().at(m_sent + 1).body,
                     R"({"date_range":"7d","metrics":["visitors"],"site_id":" example.org "})");
        }
    }

    void plausibleRefusedKeySendsNoTotal()
    {
        // Both requests would go to this path and be refused alike, so the count of one shows that
        // the reading stopped at the first refusal.
        m_answers.insert("/api/v2/query", { 401, "{}" });
        QVERIFY(QCoro::waitFor(outcomeOf(plausibleReading(u"example.org"_s))).startsWith(u"failed: "_s));
        QCOMPARE(m_server.requests().size(), m_sent + 1);
    }

    // A cancelled reading ends its request at once instead of waiting for the answer.
    void cancellingAbortsTheRequestInFlight_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("generic endpoint") << false;
        QTest::newRow("connected service") << true;
    }
    void cancellingAbortsTheRequestInFlight()
    {
        QFETCH(bool, connected);
        // The handler keeps the socket without answering. QPointer turns null if the server
        // deletes the socket, which counts as dropped below.
        QPointer<QSslSocket> waiting;
        m_server.setHandler([&](QSslSocket &socket, const HttpsTestServer::Request &) { waiting = &socket; });
        const auto cancellation = std::make_shared<Cancellation>();
        ServiceContext context;
        context.cancellation = cancellation;
        // A QCoro task starts running when it is created, so the request is already on its way
        // while the test goes on. The task is kept to be waited for at the end.
        QCoro::Task<QString> reading = cancelledOf(
            connected
                ? plausibleReading(u"example.org"_s, cancellation)
                : RemoteAPI::metric(remoteWidget(u"analyticsGitHub"_s,
                                                 { { u"endpoint"_s, m_server.url("/stalled").toString() } }),
                                    context));
        // Cancelling before the request has arrived would test a call that was never sent, so the
        // test first waits until the server holds it.
        QTRY_VERIFY(waiting);
        cancellation->cancel();
        // The server sees the request dropped, long before the 20 s limit.
        QTRY_VERIFY_WITH_TIMEOUT(!waiting || waiting->state() != QAbstractSocket::ConnectedState, 5000);
        // Dropping the connection is not enough: the reading must also end with TaskCancelled, not
        // with the sentence for an unreachable service.
        QCOMPARE(QCoro::waitFor(std::move(reading)), u"cancelled"_s);
    }

    // A walk of a large local history runs in a task of its own: the service thread goes on
    // with the next reading meanwhile instead of waiting for the walk.
    void localReadersLeaveTheServiceThreadFree()
    {
        QTemporaryDir history;
        const QByteArray time = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8();
        // Each of the 1500 files holds one message of 10 tokens, 15000 in all. The session id is
        // the same everywhere, but the message ids differ, and each is counted. The QFile goes out
        // of scope at the end of each round, which closes the file and writes out what it
        // buffered.
        for (int session = 0; session < 1500; ++session) {
            QFile recording(history.filePath(u"session-%1.json"_s.arg(session)));
            QVERIFY(recording.open(QIODevice::WriteOnly));
            recording.write(R"({"sessionId":"s","messages":[{"type":"gemini","id":")"
                            + QByteArray::number(session) + R"(","timestamp":")" + time
                            + R"(","tokens":{"total":10}}]})");
        }
        const DockWidget widget = remoteWidget(
            u"geminiAPIUsage"_s,
            { { u"connectionMode"_s, u"geminiHistory"_s }, { u"historyDirectory"_s, history.path() } });
        // Shared ownership keeps the list alive for as long as either task may still append to it.
        auto order = std::make_shared<LockedList>();
        ServiceThread thread;
        QCoro::Task<RemoteValue> walking = thread.run(
            [widget, order] { return noteWhenDone(RemoteAPI::metric(widget), order, u"walk"_s); });
        // Handed to the same thread after the walk. The name is noted when the thread starts this
        // function, so it marks the moment the thread was free to take it.
        QCoro::Task<RemoteValue> next = thread.run([order] {
            order->append(u"next"_s);
            return immediately();
        });
        QCOMPARE(QCoro::waitFor(outcomeOf(std::move(walking))), QLocale().toString(15000.0, 'f', 0));
        QCoro::waitFor(std::move(next));
        // The walk was started first and still finishes last. If it ran on the service thread
        // without yielding, the order would be the reverse.
        QCOMPARE(order->items(), QStringList({ u"next"_s, u"walk"_s }));
    }

    // A folder on a hung mount keeps its walk waiting: local readings take no thread of the shared
    // pool, and end while another task holds all of them.
    void localReadersNeedNoSharedThread()
    {
        QTemporaryDir history;
        QFile recording(history.filePath(u"session-1.json"_s));
        QVERIFY(recording.open(QIODevice::WriteOnly));
        recording.write(R"({"sessionId":"s","messages":[{"type":"gemini","id":"1","timestamp":")"
                        + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8()
                        + R"(","tokens":{"total":10}}]})");
        // The file object lives to the end of the test, so it has to be closed here; until then
        // the text might still sit in its buffer, unseen by the reading.
        recording.close();
        const DockWidget widget = remoteWidget(
            u"geminiAPIUsage"_s,
            { { u"connectionMode"_s, u"geminiHistory"_s }, { u"historyDirectory"_s, history.path() } });
        // It has a name because a temporary would be destroyed at the end of this line and would
        // not cover the reading below.
        const TakenSharedPool taken;
        // The outcome is polled with a limit, since waiting on the task could block for good if
        // the reading did need a pool thread. Shared ownership lets the coroutine write its result
        // even if the test has already given up and returned.
        auto outcome = std::make_shared<std::optional<QString>>();
        QCoro::Task<> reading = outcomeInto(RemoteAPI::metric(widget), outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->has_value(), 20000);
        QCOMPARE(**outcome, QLocale().toString(10.0, 'f', 0));
    }

    // A thread's network session and token holder end on that thread as it finishes, before
    // whoever waits for the thread goes on: never later, from the thread's own storage, while the
    // process may already be tearing down around them.
    void aThreadsSessionEndsWithTheThread()
    {
        QPointer<QNetworkAccessManager> session;
        QPointer<OAuthTokens> tokens;
        // Written on the other thread and read on this one. It starts as null, so a session that
        // never ended would fail the comparison.
        std::atomic<QThread *> sessionEndedOn = nullptr;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            session = &RemoteAPI::session();
            tokens = &OAuthTokens::shared();
            // The connection names no receiver object, so the lambda runs directly on whichever
            // thread destroys the session. That makes currentThread() the answer the test is
            // after.
            QObject::connect(session.data(), &QObject::destroyed,
                             [&sessionEndedOn] { sessionEndedOn = QThread::currentThread(); });
            // The thread's own storage takes a while to end, as a large table of its does.
            thread_local const SlowToEnd slow;
            Q_UNUSED(slow);
        }));
        thread->start();
        QVERIFY(thread->wait(QDeadlineTimer(30000)));
        // Checked right after wait() returns, without any retry: an object that ended even
        // slightly later would still be seen here.
        QVERIFY(session.isNull());
        QVERIFY(tokens.isNull());
        QCOMPARE(sessionEndedOn.load(), thread.get());

        // The calling thread's own goes on: it is not the finished thread's.
        QCOMPARE(RemoteAPI::session().thread(), QThread::currentThread());
    }

private:
    // Both parameters are taken by value, so the coroutine's frame owns the reading and a share of
    // the result for as long as it runs.
    static QCoro::Task<> outcomeInto(QCoro::Task<RemoteValue> reading,
                                     std::shared_ptr<std::optional<QString>> outcome)
    {
        *outcome = co_await outcomeOf(std::move(reading));
    }

    static QCoro::Task<QString> cancelledOf(QCoro::Task<RemoteValue> reading)
    {
        // Tells three endings apart: cancelled, failed with some other exception, whose text is
        // returned so that a failed comparison shows it, or answered.
        try {
            co_await reading;
        } catch (const TaskCancelled &) {
            co_return u"cancelled"_s;
        } catch (const std::exception &error) {
            co_return QString::fromUtf8(error.what());
        }
        co_return u"answered"_s;
    }

    ServiceContext weatherContext(GeocodeCache &cache) const
    {
        ServiceContext context;
        context.geocodeCache = &cache;
        // An address without a path; the reading adds its own. Search and forecast can share one
        // server because their paths differ.
        context.hosts.geocoding = m_server.url(QString()).toString();
        context.hosts.forecast = context.hosts.geocoding;
        return context;
    }

    // A Plausible widget read through the metric function with its key in the keychain.
    QCoro::Task<RemoteValue> plausibleReading(QString site, std::shared_ptr<Cancellation> cancellation = {})
    {
        // These live in the coroutine's frame, and the context below only points to the keychain,
        // so they last until this coroutine ends.
        MemoryCredentialStore store;
        Keychain keychain(store);
        ServiceContext context;
        context.keychain = &keychain;
        context.hosts.plausible = m_server.url(QString()).toString();
        context.cancellation = std::move(cancellation);
        const DockWidget widget = remoteWidget(u"analyticsPlausible"_s,
                                               { { u"connectionMode"_s, u"native"_s }, { u"site"_s, site } });
        // The account is taken from the widget as the service configures it, since that is where
        // the key is looked up. The reading itself gets the plain widget.
        const DockWidget configured = ConnectedService::match(widget.kind)->configured(widget, context.hosts);
        QCoro::Task<> saving = keychain.save(u"plausible-key"_s, Keychain::account(configured));
        // The key has to be stored before the reading looks for it, or the request would go out
        // without one.
        co_await saving;
        QCoro::Task<RemoteValue> reading = RemoteAPI::metric(widget, context);
        // Awaited here rather than handed on as a task: returning earlier would destroy the
        // keychain and store while the reading still uses them.
        co_return co_await reading;
    }

    HttpsTestServer m_server;
    // Maps a path without its query to the status and body that the handler from init() sends.
    QMap<QByteArray, std::pair<int, QByteArray>> m_answers;
    qsizetype m_sent = 0;
};

QTEST_GUILESS_MAIN(RemoteAPITest)
#include "RemoteAPITest.moc"
