#include "services/connection/HTTPContract.h"

#include "model/common/DomainError.h"
#include "services/connection/ServiceHTTPError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QDateTime contractNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

QString refusal(const std::function<void()> &call)
{
    try {
        call();
    } catch (const DomainError &error) {
        return error.message();
    }
    return {};
}

ServiceAnswer answer(std::optional<int> status, QByteArray body, std::optional<QString> retryAfter = {})
{
    return ServiceAnswer { status, std::move(retryAfter), std::move(body) };
}

} // namespace

class HTTPContractTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesAddresses_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("plain http") << QUrl("http://api.example.com/v1");
        QTest::newRow("user name") << QUrl("https://me@api.example.com/v1");
        QTest::newRow("password") << QUrl("https://me:secret@api.example.com/v1");
        QTest::newRow("no host") << QUrl("https:///v1");
        QTest::newRow("relative") << QUrl("/v1/rate");
    }
    void refusesAddresses()
    {
        QFETCH(QUrl, url);
        QCOMPARE(refusal([&] { HTTPContract::request(url, "token", std::nullopt, true, {}); }),
                 "Use an HTTPS URL without credentials in the address.");
    }

    void buildsHeaders()
    {
        const ServiceRequest plain = HTTPContract::request(QUrl("https://api.example.com/v2/rate/gbp/jpy"),
                                                           std::nullopt, std::nullopt, true, {});
        QCOMPARE(plain.method, "GET");
        QVERIFY(plain.body.isEmpty());
        QCOMPARE(plain.request.rawHeader("Accept"), "application/json");
        QCOMPARE(plain.request.rawHeader("User-Agent"), "Halvorn/0.2");
        QVERIFY(!plain.request.hasRawHeader("Authorization"));
        QCOMPARE(plain.request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::ManualRedirectPolicy));

        const ServiceRequest bearer
            = HTTPContract::request(QUrl("https://api.example.com/"), "abc", std::nullopt, true,
                                    { { "Authorization", "Basic old" }, { "User-Agent", "Other/1" } });
        QCOMPARE(bearer.request.rawHeader("Authorization"), "Bearer abc");
        QCOMPARE(bearer.request.rawHeader("User-Agent"), "Other/1");

        const ServiceRequest bare
            = HTTPContract::request(QUrl("https://api.example.com/"), "abc", std::nullopt, false, {});
        QCOMPARE(bare.request.rawHeader("Authorization"), "abc");

        // No credential: the caller's own Authorization stays.
        const ServiceRequest own
            = HTTPContract::request(QUrl("https://api.example.com/"), QString(), std::nullopt, true,
                                    { { "Authorization", "Basic xyz" } });
        QCOMPARE(own.request.rawHeader("Authorization"), "Basic xyz");
    }

    void postsJsonBody()
    {
        const ServiceRequest post = HTTPContract::request(
            QUrl("https://api.example.com/graphql"), std::nullopt, QJsonObject { { "query", "{ viewer }" } },
            true, { { "Content-Type", "text/plain" } });
        QCOMPARE(post.method, "POST");
        QCOMPARE(post.request.rawHeader("Content-Type"), "application/json");
        QCOMPARE(QJsonDocument::fromJson(post.body).object().value("query").toString(), "{ viewer }");
        QVERIFY(!post.body.contains('\n'));
    }

    void refusesLineBreaks_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("line feed in token") << "abc\ndef"
                                            << ""
                                            << "";
        QTest::newRow("carriage return in value") << ""
                                                  << "X-Key"
                                                  << "a\rb";
        QTest::newRow("line separator in name") << "" << QString("X\u2028Key") << "v";
        QTest::newRow("next line in value") << ""
                                            << "X-Key" << QString("a\u0085b");
    }
    void refusesLineBreaks()
    {
        QFETCH(QString, token);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QMap<QString, QString> headers;
        if (!name.isEmpty()) {
            headers.insert(name, value);
        }
        QCOMPARE(refusal([&] {
                     HTTPContract::request(QUrl("https://api.example.com/"), token, std::nullopt, true,
                                           headers);
                 }),
                 "A service credential contains a line break.");
    }

    void checksAnswers_data()
    {
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("not HTTP") << std::optional<int>() << QByteArray("{}")
                                  << "The service returned an invalid response.";
        QTest::newRow("302 with a JSON body") << std::optional<int>(302) << QByteArray("{}")
                                              << "The service redirected this request. Update the connection "
                                                 "address; credentials were not forwarded.";
        QTest::newRow("503") << std::optional<int>(503) << QByteArray()
                             << "The service is temporarily unavailable (HTTP 503). Try again later.";
        QTest::newRow("418") << std::optional<int>(418) << QByteArray("{}")
                             << "Service returned HTTP 418. Check the connection settings.";
        QTest::newRow("204 empty") << std::optional<int>(204) << QByteArray()
                                   << "The service returned an invalid JSON response.";
        QTest::newRow("bare number") << std::optional<int>(200) << QByteArray("5")
                                     << "The service returned an invalid JSON response.";
        QTest::newRow("bare string") << std::optional<int>(200) << QByteArray("\"x\"")
                                     << "The service returned an invalid JSON response.";
        QTest::newRow("one byte over the cap")
            << std::optional<int>(200) << QByteArray(5'000'001, ' ') << "Response is too large.";
        QTest::newRow("299 object") << std::optional<int>(299) << QByteArray("{\"a\":1}") << QString();
        QTest::newRow("array") << std::optional<int>(200) << QByteArray("[1,2]") << QString();
    }
    void checksAnswers()
    {
        QFETCH(std::optional<int>, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, sentence);
        QCOMPARE(refusal([&] { HTTPContract::response(answer(status, body), contractNow); }), sentence);
    }

    void acceptsExactlyTheCap()
    {
        QByteArray body(5'000'000, ' ');
        body[0] = '[';
        body[body.size() - 1] = ']';
        QCOMPARE(HTTPContract::response(answer(200, body), contractNow), QJsonValue(QJsonArray()));
    }

    void carriesRetryTimeOf429()
    {
        try {
            HTTPContract::response(answer(429, "{}", "120"), contractNow);
            QFAIL("a 429 must fail");
        } catch (const ServiceHTTPError &error) {
            QCOMPARE(error.status(), 429);
            QCOMPARE(error.retryAt(), contractNow.addSecs(120));
        }
        try {
            HTTPContract::response(answer(429, "{}"), contractNow);
            QFAIL("a 429 must fail");
        } catch (const ServiceHTTPError &error) {
            QCOMPARE(error.message(), "The service rate limit was reached. Try again later.");
        }
    }

    void readsRetryAfter_data()
    {
        QTest::addColumn<std::optional<QString>>("header");
        QTest::addColumn<std::optional<QDateTime>>("expected");
        const auto none = std::optional<QDateTime>();
        QTest::newRow("absent") << std::optional<QString>() << none;
        QTest::newRow("seconds") << std::optional<QString>("120") << std::optional(contractNow.addSecs(120));
        QTest::newRow("fraction") << std::optional<QString>("1.5")
                                  << std::optional(contractNow.addMSecs(1500));
        QTest::newRow("capped") << std::optional<QString>("100000")
                                << std::optional(contractNow.addSecs(86'400));
        QTest::newRow("negative") << std::optional<QString>("-5") << none;
        QTest::newRow("leading space") << std::optional<QString>(" 60") << none;
        QTest::newRow("trailing space") << std::optional<QString>("60 ") << none;
        QTest::newRow("infinity") << std::optional<QString>("inf") << none;
        QTest::newRow("not a number") << std::optional<QString>("nan") << none;
        QTest::newRow("words") << std::optional<QString>("soon") << none;
        QTest::newRow("date in the past")
            << std::optional<QString>("Sun, 06 Nov 1994 08:49:37 GMT") << std::optional(contractNow);
        const QDateTime soon = contractNow.addSecs(3600);
        QTest::newRow("date within a day")
            << std::optional<QString>(QLocale::c().toString(soon, "ddd, dd MMM yyyy HH:mm:ss") + " GMT")
            << std::optional(soon);
        QTest::newRow("date three days ahead") << std::optional<QString>(
            QLocale::c().toString(contractNow.addDays(3), "ddd, dd MMM yyyy HH:mm:ss") + " GMT")
                                               << std::optional(contractNow.addSecs(86'400));
        // The zone is any the date format reads, by its short name or its offset.
        const auto at = [](const QDateTime &instant, int offsetSeconds, const char *zone) {
            return std::optional<QString>(
                QLocale::c().toString(instant.addSecs(offsetSeconds).toUTC(), "ddd, dd MMM yyyy HH:mm:ss")
                + u' ' + QLatin1String(zone));
        };
        QTest::newRow("date in UTC") << at(soon, 0, "UTC") << std::optional(soon);
        QTest::newRow("date an hour east") << at(soon, 3600, "GMT+01:00") << std::optional(soon);
        QTest::newRow("date in Pacific winter time") << at(soon, -8 * 3600, "PST") << std::optional(soon);
        QTest::newRow("date without a zone")
            << std::optional<QString>(QLocale::c().toString(soon, "ddd, dd MMM yyyy HH:mm:ss")) << none;
        QTest::newRow("date with words after it") << at(soon, 0, "GMT soon") << none;
        QTest::newRow("date that is no day")
            << std::optional<QString>("Mon, 31 Feb 2027 08:00:00 GMT") << none;
    }
    void readsRetryAfter()
    {
        QFETCH(std::optional<QString>, header);
        QFETCH(std::optional<QDateTime>, expected);
        QCOMPARE(HTTPContract::retryDate(header, contractNow), expected);
    }

    // The test runs in Europe/Berlin: an HTTP date is UTC, whatever the local zone does then.
    void readsRetryDatesAsUtc_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("in Berlin's spring gap")
            << u"Sun, 30 Mar 2025 02:30:00 GMT"_s << QDateTime(QDate(2025, 3, 30), QTime(2, 30), Qt::UTC);
        QTest::newRow("in Berlin's repeated autumn hour")
            << u"Sun, 26 Oct 2025 02:30:00 GMT"_s << QDateTime(QDate(2025, 10, 26), QTime(2, 30), Qt::UTC);
        QTest::newRow("on a plain day")
            << u"Tue, 01 Jul 2025 12:00:05 GMT"_s << QDateTime(QDate(2025, 7, 1), QTime(12, 0, 5), Qt::UTC);
    }
    void readsRetryDatesAsUtc()
    {
        QFETCH(QString, header);
        QFETCH(QDateTime, expected);
        QCOMPARE(QTimeZone::systemTimeZoneId(), "Europe/Berlin");
        QCOMPARE(HTTPContract::retryDate(header, expected.addSecs(-3600)), std::optional(expected));
    }
};

QTEST_GUILESS_MAIN(HTTPContractTest)
#include "HTTPContractTest.moc"
