#include "services/connection/RemoteAPI.h"
#include "support/DBusMock.h"
#include "support/HttpsTestServer.h"
#include "support/TestStore.h"

#include <QSslSocket>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QByteArray forecastAnswer = R"({"current":{"time":"2024-05-01T14:15","temperature_2m":20.5,
    "weather_code":2,"wind_speed_10m":12.3},"daily":{"temperature_2m_max":[18.2,20.4],
    "temperature_2m_min":[9.4,11],"sunrise":["2024-05-01T05:43"],"sunset":["2024-05-01T20:51"]}})";

const QString firstClient = u"/org/freedesktop/GeoClue2/Client/1"_s;

} // namespace

// A weather widget set to the current location, refreshed by the store over the real location
// path: the location module's GeoClue2 source talking to a python-dbusmock GeoClue2 of our own
// on a private system bus, and the forecast from a loopback HTTPS server.
class CurrentLocationWeatherTest : public QObject
{
    Q_OBJECT

    HttpsTestServer m_server;

    // A store whose forecasts come from the loopback server.
    void prepare(TestStore &t)
    {
        // The service stamps its positions with the real time, by which their age is judged.
        t.clock.stepWallClock(std::chrono::milliseconds(t.clock.now().msecsTo(QDateTime::currentDateTimeUtc())));
        const QString host = m_server.url(QString()).toString();
        t.environment.loaders.forecast = [host](double latitude, double longitude, QString city, bool fahrenheit) {
            ServiceContext context;
            context.hosts.forecast = host;
            return RemoteAPI::forecast(latitude, longitude, city, fahrenheit, context);
        };
    }

    static std::unique_ptr<DBusMock> startGeoClue(const QJsonObject &parameters)
    {
        auto mock = std::make_unique<DBusMock>(QFINDTESTDATA("support/geoclue2_mock.py"),
                                               u"org.freedesktop.GeoClue2"_s, parameters);
        return mock->isReady() ? std::move(mock) : nullptr;
    }

    static DockWidget currentWeather()
    {
        return DockWidget { QUuid::createUuid(), u"weatherCurrent"_s, {}, { { u"weatherLocation"_s, u"current"_s } } };
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Positioning hides its GeoClue2 and NMEA sources from Qt Test programs, which it
        // tells by this variable; these tests are about those very sources.
        qunsetenv("QT_QTESTLIB_RUNNING");
        QVERIFY(m_server.isListening());
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(200, forecastAnswer));
        });
    }

    void forecastOfTheServicesPosition()
    {
        const auto mock = startGeoClue({ { "latitude", 47.37 }, { "longitude", 8.54 } });
        QVERIFY(mock);
        TestStore t;
        prepare(t);
        AppStore &store = t.create();
        const DockWidget widget = currentWeather();
        const qsizetype sent = m_server.requests().size();
        store.refresh(widget);
        QTRY_VERIFY_WITH_TIMEOUT(!store.remote().value(widget.id).loading, 30000);
        const RemoteValue value = store.remote().value(widget.id);
        QVERIFY2(!value.failed, qPrintable(value.subtitle));
        QVERIFY(value.weather);
        QCOMPARE(value.weather->city, u"Current location"_s);
        QCOMPARE(m_server.requests().size(), sent + 1);
        QVERIFY(m_server.requests().constLast().path.startsWith("/v1/forecast?latitude=47.37&longitude=8.54&"));
        QTRY_VERIFY_WITH_TIMEOUT(!mock->calls(firstClient, u"Stop"_s).isEmpty(), 30000);

        // Within the half hour the position is reused without asking the service again.
        store.refresh(widget);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), sent + 2, 30000);
        QCOMPARE(mock->calls(firstClient, u"Start"_s).size(), 1);
    }

    void failuresSayWhatToDo_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QJsonObject>("parameters");
        QTest::addColumn<QString>("sentence");
        const QString disabled = "Location Services are disabled. Choose a city or enable Location Services.";
        const QString timedOut = "Location timed out. Try again or choose a city.";
        QTest::newRow("location switched off") << true << QJsonObject { { "level", 0 } } << disabled;
        QTest::newRow("no GeoClue2 on the bus") << false << QJsonObject {} << disabled;
        QTest::newRow("start refused")
            << true << QJsonObject { { "refuse", true } }
            << "Location access was not granted. Choose a city or enable access in Privacy settings.";
        QTest::newRow("latitude 91") << true << QJsonObject { { "latitude", 91 } } << timedOut;
        QTest::newRow("latitude not a number") << true << QJsonObject { { "latitude", "nan" } } << timedOut;
    }

    void failuresSayWhatToDo()
    {
        QFETCH(bool, running);
        QFETCH(QJsonObject, parameters);
        QFETCH(QString, sentence);
        std::unique_ptr<DBusMock> mock;
        if (running) {
            mock = startGeoClue(parameters);
            QVERIFY(mock);
        }
        TestStore t;
        prepare(t);
        AppStore &store = t.create();
        const DockWidget widget = currentWeather();
        const qsizetype sent = m_server.requests().size();
        store.refresh(widget);
        if (sentence.startsWith("Location timed out")) {
            // The position came and was refused; the caller waits out its time.
            QTRY_VERIFY_WITH_TIMEOUT(!mock->calls(firstClient, u"Stop"_s).isEmpty(), 30000);
            QCoreApplication::processEvents();
            QVERIFY(store.remote().value(widget.id).loading);
            t.clock.advance(20s);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!store.remote().value(widget.id).loading, 30000);
        const RemoteValue value = store.remote().value(widget.id);
        QVERIFY(value.failed);
        QCOMPARE(value.subtitle, sentence);
        QCOMPARE(m_server.requests().size(), sent);
    }
};

QTEST_GUILESS_MAIN(CurrentLocationWeatherTest)
#include "CurrentLocationWeatherTest.moc"
