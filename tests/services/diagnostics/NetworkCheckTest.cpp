/*
 * Runs the network diagnostic against a local HTTPS server and compares what it writes to a
 * buffer. All the services are pointed at that one server, which answers by request path, so a
 * test makes a service misbehave by changing its entry in m_answers or by replacing the server's
 * handler. init puts the good answers and the normal handler back before each test and each data
 * row. Most tests read the printed report as JSON, while the first and the last compare the exact
 * bytes.
 */
#include "services/diagnostics/NetworkCheck.h"

#include "support/HttpsTestServer.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The four paths serve as keys of m_answers, so they hold no query part; the handler cuts the
// query off before it looks a path up.
const QByteArray ratePath = "/v2/rate/eur/usd";
const QByteArray geocodePath = "/v1/search";
const QByteArray forecastPath = "/v1/forecast";
const QByteArray repositoryPath = "/repos/python/cpython";

const QByteArray goodRate = R"({"base":"EUR","quote":"USD","rate":1.0821,"date":"2026-09-10"})";
const QByteArray chicago = R"({"results":[{"name":"Chicago","latitude":41.85,"longitude":-87.65}]})";
// The current temperature lies exactly between two whole degrees, so the report's "72°" also pins
// down the rounding: 71.5 goes up.
const QByteArray forecast = R"({"current":{"time":"2026-09-10T11:00","temperature_2m":71.5,
    "weather_code":2,"wind_speed_10m":8.1},"daily":{"temperature_2m_max":[75.2,77.4],
    "temperature_2m_min":[60.4,61],"sunrise":["2026-09-10T06:24"],"sunset":["2026-09-10T19:08"]}})";
const QByteArray twelveStars = R"({"full_name":"python/cpython","stargazers_count":12})";

// All three cases must give this same sentence in reportsAClosedPortAtOnce, whichever service they
// ask.
const QString unreachable = u"The service could not be reached. Check your connection and service address."_s;

ServiceHosts hostsAt(const QUrl &server)
{
    // RemovePath leaves scheme, host and port, so that a client's own path such as /v1/search can
    // follow directly. The services then share one address and differ by path alone.
    const QString base = server.toString(QUrl::RemovePath);
    ServiceHosts hosts;
    hosts.frankfurterAPI = base;
    hosts.geocoding = base;
    hosts.forecast = base;
    hosts.githubAPI = base;
    return hosts;
}

} // namespace

class NetworkCheckTest : public QObject
{
    Q_OBJECT

private:
    // The server lives as long as the test object, and its list of requests keeps growing from
    // test to test. A test that looks at requests has to skip the ones made before it.
    HttpsTestServer m_server;
    // Answers by path, without the query.
    QMap<QByteArray, QByteArray> m_answers;

    Diagnostics::NetworkCheck check() const
    {
        // The request limit and the deadline keep their defaults here; the tests about silence
        // shorten them on the returned copy.
        Diagnostics::NetworkCheck settings;
        settings.hosts = hostsAt(m_server.url(QString()));
        return settings;
    }

    // What the mode printed.
    static QByteArray printed(const Diagnostics::NetworkCheck &settings)
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        Diagnostics::network(settings, out);
        // The buffer is read as soon as network returns, so the report has to be complete by then;
        // nothing here waits for a later write.
        return out.data();
    }

    QJsonArray report()
    {
        const QByteArray text = printed(check());
        const QJsonDocument document = QJsonDocument::fromJson(text);
        // Text that is not a JSON array gives an empty array, which then fails the caller's check
        // for three cases. The warning shows the text itself, which that failed check would not.
        if (!document.isArray()) {
            qWarning() << "Not a report:" << text;
        }
        return document.array();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.isListening()); }

    void init()
    {
        // Tests overwrite or remove entries, so the whole map is set again before each one.
        m_answers = { { ratePath, goodRate },
                      { geocodePath, chicago },
                      { forecastPath, forecast },
                      { repositoryPath, twelveStars } };
        // The handler reads m_answers when a request arrives, not when it is installed, so a test
        // can change an answer after init has run.
        m_server.setHandler([this](QSslSocket &socket, const HttpsTestServer::Request &request) {
            const QByteArray path = request.path.split('?').constFirst();
            if (m_answers.contains(path)) {
                socket.write(HttpsTestServer::answer(200, m_answers.value(path)));
            } else {
                // A path without an entry is answered with 404. The "refused" row of
                // readsTheStarCount relies on this by removing the repository's entry.
                socket.write(HttpsTestServer::answer(404, "{}"));
            }
        });
    }

    // The three cases in their order, each request once, printed as one sorted array.
    void printsOneSortedReport()
    {
        const qsizetype before = m_server.requests().size();
        const QByteArray text = printed(check());
        // The exact bytes matter: keys in alphabetical order, four-space indent and a final
        // newline. The rate case prints its date but not the rate, and weather code 2 appears as
        // "Partly cloudy".
        QCOMPARE(text, QByteArray(R"([
  {
    "case" : "Frankfurter currency pair",
    "date" : "2026-09-10",
    "success" : true
  },
  {
    "case" : "Open-Meteo named-city weather",
    "subtitle" : "Partly cloudy",
    "success" : true,
    "value" : "72°"
  },
  {
    "case" : "GitHub public repository metric",
    "success" : true,
    "value" : "12"
  }
]
)"));
        QStringList paths;
        for (const HttpsTestServer::Request &request : m_server.requests().mid(before)) {
            paths.append(QString::fromLatin1(request.path.split('?').constFirst()));
        }
        // Three cases make four requests, because the weather case first looks up the city and
        // then asks for the forecast at that place.
        QCOMPARE(paths,
                 QStringList({ u"/v2/rate/eur/usd"_s, u"/v1/search"_s, u"/v1/forecast"_s,
                               u"/repos/python/cpython"_s }));
        // Asked for Chicago in Fahrenheit, without a credential.
        const QList<HttpsTestServer::Request> sent = m_server.requests().mid(before);
        // The positions 1 and 2 hold the city search and the forecast, which the comparison of
        // paths above has just established.
        QVERIFY(sent.at(1).path.contains("name=Chicago"));
        QVERIFY(sent.at(2).path.contains("temperature_unit=fahrenheit"));
        for (const HttpsTestServer::Request &request : sent) {
            QVERIFY(!request.headers.contains("authorization"));
        }
    }

    void reportsTheRateCaseFailure_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        // This answer is valid JSON of the wrong shape, so it gets a different sentence from the
        // "not JSON" row, where parsing itself fails.
        QTest::newRow("a JSON array") << QByteArray(R"([{"rate":1.08}])") << u"Invalid rate response"_s;
        QTest::newRow("another pair")
            << QByteArray(R"({"base":"EUR","quote":"GBP","rate":0.85,"date":"2026-09-10"})")
            << u"The rate provider did not return the requested currency pair."_s;
        // The pair is right but the rate is 0, and the case fails with the same sentence as a
        // wrong pair.
        QTest::newRow("no positive rate")
            << QByteArray(R"({"base":"EUR","quote":"USD","rate":0,"date":"2026-09-10"})")
            << u"The rate provider did not return the requested currency pair."_s;
        QTest::newRow("not JSON") << QByteArray("<html>")
                                  << u"The service returned an invalid JSON response."_s;
    }

    void reportsTheRateCaseFailure()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        m_answers.insert(ratePath, answer);
        const QJsonArray cases = report();
        QCOMPARE(cases.size(), 3);
        const QJsonObject rate = cases.at(0).toObject();
        // QJsonObject gives its keys sorted, so this list also proves that a failed rate case
        // carries no "date".
        QCOMPARE(rate.keys(), QStringList({ u"case"_s, u"error"_s, u"success"_s }));
        QCOMPARE(rate.value("error"_L1).toString(), error);
        // Comparing with a QJsonValue instead of calling toBool makes a missing "success" fail
        // here; toBool would turn it into false.
        QCOMPARE(rate.value("success"_L1), QJsonValue(false));
        // The next cases still run.
        QCOMPARE(cases.at(1).toObject().value("success"_L1), QJsonValue(true));
        QCOMPARE(cases.at(2).toObject().value("success"_L1), QJsonValue(true));
    }

    void readsTheStarCount_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QJsonObject>("expected");
        const QString name = u"GitHub public repository metric"_s;
        QTest::newRow("whole") << QByteArray(R"({"stargazers_count":12})")
                               << QJsonObject { { "case", name }, { "success", true }, { "value", "12" } };
        // A count that is not whole is still printed as its value, with success false and no
        // "error" key. The next two rows expect the same of text that does not read as a count.
        QTest::newRow("fraction") << QByteArray(R"({"stargazers_count":1.5})")
                                  << QJsonObject { { "case", name },
                                                   { "success", false },
                                                   { "value", "1.5" } };
        QTest::newRow("a text with a separator")
            << QByteArray(R"({"stargazers_count":"12,000"})")
            << QJsonObject { { "case", name }, { "success", false }, { "value", "12,000" } };
        // The number is 2^63, one more than a signed 64-bit integer can hold. It is sent as text
        // because a JSON number of that size would be read as a double.
        QTest::newRow("past 64 bits")
            << QByteArray(R"({"stargazers_count":"9223372036854775808"})")
            << QJsonObject { { "case", name }, { "success", false }, { "value", "9223372036854775808" } };
        QTest::newRow("missing") << QByteArray(R"({"full_name":"python/cpython"})")
                                 << QJsonObject { { "case", name },
                                                  { "success", false },
                                                  { "error",
                                                    "Metric field 'stargazers_count' was not returned." } };
        // The empty answer is a marker for the test function, which then removes the path so that
        // the server replies 404.
        QTest::newRow("refused")
            << QByteArray()
            << QJsonObject {
                   { "case", name },
                   { "success", false },
                   { "error",
                     "The requested account or resource was not found. Check the connection fields." }
               };
    }

    void readsTheStarCount()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QJsonObject, expected);
        if (answer.isEmpty()) {
            m_answers.remove(repositoryPath);
        } else {
            m_answers.insert(repositoryPath, answer);
        }
        const QJsonArray cases = report();
        QCOMPARE(cases.size(), 3);
        // The whole object is compared, so an unexpected extra key fails the row as well.
        QCOMPARE(cases.at(2).toObject(), expected);
    }

    void reportsTheWeatherClientsSentences()
    {
        // An empty result list is a well-formed answer with status 200, yet the case must fail
        // with the sentence about the city.
        m_answers.insert(geocodePath, R"({"results":[]})");
        const QJsonArray cases = report();
        QCOMPARE(cases.size(), 3);
        QCOMPARE(cases.at(1).toObject(),
                 QJsonObject({ { "case", "Open-Meteo named-city weather" },
                               { "success", false },
                               { "error", "City not found. Try a nearby city." } }));
    }

    // Nothing listens: three failures, each as soon as the connection is refused.
    void reportsAClosedPortAtOnce()
    {
        // Listening without a port number lets the system choose a free one. Closing the server
        // again leaves a port that was free a moment ago, so a connection to it is refused instead
        // of being left to time out.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        QUrl url;
        url.setScheme(u"https"_s);
        url.setHost(u"127.0.0.1"_s);
        url.setPort(closed.serverPort());
        closed.close();
        Diagnostics::NetworkCheck settings;
        settings.hosts = hostsAt(url);
        const QJsonDocument document = QJsonDocument::fromJson(printed(settings));
        const QJsonArray cases = document.array();
        QCOMPARE(cases.size(), 3);
        const QStringList names { u"Frankfurter currency pair"_s, u"Open-Meteo named-city weather"_s,
                                  u"GitHub public repository metric"_s };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(
                cases.at(i).toObject(),
                QJsonObject({ { "case", names.at(i) }, { "success", false }, { "error", unreachable } }));
        }
    }

    // A service that never answers fails its case at the request limit; the others still run.
    void givesUpASilentRequest()
    {
        // This replaces the handler from init. A rate request gets no reply while its connection
        // stays open, so the request limit is what ends it.
        m_server.setHandler([this](QSslSocket &socket, const HttpsTestServer::Request &request) {
            if (!request.path.startsWith(ratePath)) {
                socket.write(
                    HttpsTestServer::answer(200, m_answers.value(request.path.split('?').constFirst())));
            }
        });
        Diagnostics::NetworkCheck settings = check();
        // Half a second keeps the test short and shows that the sentence is built from the
        // setting: 500 ms is reported as "0.5 seconds".
        settings.requestLimit = std::chrono::milliseconds(500);
        const QJsonArray cases = QJsonDocument::fromJson(printed(settings)).array();
        QCOMPARE(cases.size(), 3);
        QCOMPARE(cases.at(0).toObject().value("error"_L1).toString(),
                 u"The service did not respond within 0.5 seconds."_s);
        QCOMPARE(cases.at(1).toObject().value("success"_L1), QJsonValue(true));
        QCOMPARE(cases.at(2).toObject().value("success"_L1), QJsonValue(true));
    }

    // Past the deadline only the time-out line is printed, and nothing after it.
    void timesOutWithOneLine()
    {
        m_server.setHandler([](QSslSocket &, const HttpsTestServer::Request &) {});
        Diagnostics::NetworkCheck settings = check();
        // The first case reaches its limit after 0.5 s, before the deadline at 1 s. Its failure
        // must still not be printed, so results have to be held back until the report is whole.
        settings.requestLimit = std::chrono::milliseconds(500);
        settings.deadline = std::chrono::seconds(1);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        Diagnostics::network(settings, out);
        // The cases' limits add up to 1.5 s: the deadline came first.
        QCOMPARE(out.data(), QByteArray("Network diagnostic timed out.\n"));
        // The cases given up report nothing later either.
        QTest::qWait(1500);
        // The buffer is still open and the event loop has run for another 1.5 s, so a late write
        // by an abandoned case would show up here.
        QCOMPARE(out.data(), QByteArray("Network diagnostic timed out.\n"));
    }
};

// The tests need an event loop but no display, so the main function creates a QCoreApplication.
// The moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(NetworkCheckTest)
#include "NetworkCheckTest.moc"
