/*
 * Checks the sentence and the stored values that an HTTP error gives for a status code and an
 * optional retry time. A table covers the status ranges and their edges without a retry time, and
 * the cases after it add one. The expected clock times depend on the locale and time zone set once
 * before the first case, so those settings and the texts have to change together.
 */
#include "services/connection/ServiceHTTPError.h"

#include <QLocale>
#include <QTest>

class ServiceHTTPErrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The retry time is written the way the user's locale writes a short time, on a clock
        // three hours ahead of UTC so that local and universal time differ.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // POSIX offsets count hours west of Greenwich, so minus three means that local time is UTC
        // plus three.
        qputenv("TZ", "HLV-3");
    }

    void sentenceByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sentence");
        const QString redirect = "The service redirected this request. Update the connection address; "
                                 "credentials were not forwarded.";

        // 300 and 399 are the two ends of the range that shares this sentence; 400 already gets
        // another one.
        QTest::newRow("300") << 300 << redirect;
        QTest::newRow("302") << 302 << redirect;
        QTest::newRow("399") << 399 << redirect;
        QTest::newRow("400") << 400 << "Service returned HTTP 400. Check the connection settings.";
        QTest::newRow("401")
            << 401 << "The service credential expired or was rejected. Reconnect in Connection Settings.";
        QTest::newRow("403")
            << 403
            << "This credential cannot read the requested data. Check its scopes and your account plan.";
        QTest::newRow("404")
            << 404 << "The requested account or resource was not found. Check the connection fields.";
        QTest::newRow("418") << 418 << "Service returned HTTP 418. Check the connection settings.";
        QTest::newRow("429 without a retry time")
            << 429 << "The service rate limit was reached. Try again later.";
        QTest::newRow("500") << 500 << "The service is temporarily unavailable (HTTP 500). Try again later.";
        QTest::newRow("503") << 503 << "The service is temporarily unavailable (HTTP 503). Try again later.";
        QTest::newRow("599") << 599 << "The service is temporarily unavailable (HTTP 599). Try again later.";
        // 600 and 199 lie just outside the ranges above and get the general sentence with the
        // number in it, as 400 and 418 do.
        QTest::newRow("600") << 600 << "Service returned HTTP 600. Check the connection settings.";
        QTest::newRow("199") << 199 << "Service returned HTTP 199. Check the connection settings.";
    }
    void sentenceByStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, sentence);
        const ServiceHTTPError error(status, std::nullopt);
        QCOMPARE(error.message(), sentence);
        QCOMPARE(error.status(), status);
        QVERIFY(!error.retryAt());
    }

    void rateLimitNamesTheRetryTime()
    {
        const QDateTime retryAt(QDate(2024, 5, 1), QTime(14, 5), Qt::LocalTime);
        const ServiceHTTPError error(429, retryAt);
        QCOMPARE(error.message(), "The service rate limit was reached. Retry after 14:05.");
        QCOMPARE(error.retryAt(), retryAt);
    }

    void retryTimeIsShownInLocalTime()
    {
        // 09:30 UTC plus three hours is 12:30. A message that printed the time unconverted would
        // say 09:30 and fail here.
        const QDateTime utc(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
        const ServiceHTTPError error(429, utc);
        QCOMPARE(error.message(), "The service rate limit was reached. Retry after 12:30.");
    }

    void onlyRateLimitsNameTheRetryTime()
    {
        // The 503 carries a retry time too, yet its sentence must stay the one from the table.
        const QDateTime retryAt(QDate(2024, 5, 1), QTime(14, 5), Qt::LocalTime);
        QCOMPARE(ServiceHTTPError(503, retryAt).message(),
                 "The service is temporarily unavailable (HTTP 503). Try again later.");
    }
};

QTEST_GUILESS_MAIN(ServiceHTTPErrorTest)
#include "ServiceHTTPErrorTest.moc"
