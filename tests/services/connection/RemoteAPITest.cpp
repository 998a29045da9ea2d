#include "services/connection/RemoteAPI.h"

#include "model/DomainError.h"

#include <QTest>
#include <functional>
#include <limits>

using Reading = std::function<QCoro::Task<RemoteValue>()>;
Q_DECLARE_METATYPE(Reading)

namespace {

const QString unavailable = QStringLiteral("Service readers are not available in this build.");

// The sentence a reading fails with; empty when it returns a value.
QCoro::Task<QString> failureOf(QCoro::Task<RemoteValue> reading)
{
    try {
        co_await reading;
    } catch (const DomainError &error) {
        co_return error.message();
    }
    co_return QString();
}

Reading metricWith(const QMap<QString, QString> &options)
{
    return [=] {
        return RemoteAPI::metric(DockWidget { QUuid::createUuid(), "analyticsGitHub", "Stars", options });
    };
}

Reading weatherIn(const QString &city)
{
    return [=] { return RemoteAPI::weather(city, false); };
}

Reading forecastAt(double latitude, double longitude)
{
    return [=] { return RemoteAPI::forecast(latitude, longitude, "Berlin", true); };
}

} // namespace

class RemoteAPITest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("endpoint with a space")
            << metricWith({ { "endpoint", "https://exa mple.com" } }) << connect;
        QTest::newRow("https endpoint")
            << metricWith({ { "endpoint", "https://api.example.com/stats" } }) << unavailable;
        // Scheme and host are the request's own checks, with their own message.
        QTest::newRow("http endpoint")
            << metricWith({ { "endpoint", "http://api.example.com" } }) << unavailable;

        QTest::newRow("empty city") << weatherIn("") << city;
        QTest::newRow("spaces and tabs") << weatherIn(" \t\u00A0\u2003 ") << city;
        QTest::newRow("only a line break") << weatherIn("\n") << unavailable;
        QTest::newRow("city in spaces") << weatherIn("  Berlin\t") << unavailable;

        QTest::newRow("corners of the map") << forecastAt(90, -180) << unavailable;
        QTest::newRow("other corners") << forecastAt(-90, 180) << unavailable;
        QTest::newRow("latitude beyond the pole") << forecastAt(90.0001, 0) << location;
        QTest::newRow("latitude below the pole") << forecastAt(-90.0001, 0) << location;
        QTest::newRow("longitude beyond 180") << forecastAt(0, 180.5) << location;
        QTest::newRow("longitude below -180") << forecastAt(0, -180.5) << location;
        QTest::newRow("latitude not a number") << forecastAt(nan, 0) << location;
        QTest::newRow("longitude not a number") << forecastAt(0, nan) << location;
        QTest::newRow("infinite latitude") << forecastAt(infinity, 0) << location;
    }
    void checksArguments()
    {
        QFETCH(Reading, reading);
        QFETCH(QString, message);
        QCOMPARE(QCoro::waitFor(failureOf(reading())), message);
    }
};

QTEST_GUILESS_MAIN(RemoteAPITest)
#include "RemoteAPITest.moc"
