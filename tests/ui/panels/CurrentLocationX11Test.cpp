#include "services/connection/RemoteAPI.h"
#include "support/DBusMock.h"
#include "support/HttpsTestServer.h"
#include "support/TestStore.h"
#include "support/XPointer.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/WeatherSection.h"
#include "ui/tiles/weather/WeatherMini.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSslSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray forecastAnswer = R"({"current":{"time":"2024-05-01T14:15","temperature_2m":20.5,
    "weather_code":2,"wind_speed_10m":12.3},"daily":{"temperature_2m_max":[18.2,20.4],
    "temperature_2m_min":[9.4,11],"sunrise":["2024-05-01T05:43"],"sunset":["2024-05-01T20:51"]}})";

} // namespace

// "Use Current Location…" clicked in a weather panel on a real X desktop (Xvfb with openbox), as a
// new user would: the position comes from a GeoClue2 of our own (python-dbusmock) on a private
// system bus through the location module, the forecast from a loopback HTTPS server.
class CurrentLocationX11Test : public QObject
{
    Q_OBJECT

    HttpsTestServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Positioning hides its GeoClue2 and NMEA sources from Qt Test programs, which it
        // tells by this variable; these tests are about those very sources.
        qunsetenv("QT_QTESTLIB_RUNNING");
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        QVERIFY(m_server.isListening());
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &) {
            socket.write(HttpsTestServer::answer(200, forecastAnswer));
        });
    }

    void useCurrentLocation_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("failure");
        QTest::newRow("allowed") << false << QString();
        QTest::newRow("refused")
            << true << u"Location access was not granted. Choose a city or enable access in Privacy settings."_s;
    }

    void useCurrentLocation()
    {
        QFETCH(bool, refuse);
        QFETCH(QString, failure);
        DBusMock geoclue(QFINDTESTDATA("support/geoclue2_mock.py"), u"org.freedesktop.GeoClue2"_s,
                         { { "latitude", 59.91 }, { "longitude", 10.75 }, { "refuse", refuse } });
        QVERIFY(geoclue.isReady());
        TestStore t;
        // The service stamps its positions with the real time, by which their age is judged.
        t.clock.stepWallClock(std::chrono::milliseconds(t.clock.now().msecsTo(QDateTime::currentDateTimeUtc())));
        const QString host = m_server.url(QString()).toString();
        t.environment.loaders.forecast = [host](double latitude, double longitude, QString city, bool fahrenheit) {
            ServiceContext context;
            context.hosts.forecast = host;
            return RemoteAPI::forecast(latitude, longitude, city, fahrenheit, context);
        };
        AppStore &store = t.create();
        store.add(u"weatherCurrent"_s);
        const DockWidget added = store.widgets().constLast();
        WidgetPanel panel(added.id, store, added);
        panel.resize(int(WidgetPanel::panelWidth), 520);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto &section = *qobject_cast<WeatherSection *>(panel.content());

        XPointer::click(*section.currentLocationButton());
        const auto settled = [&] {
            const auto found = store.remote().constFind(added.id);
            return found != store.remote().cend() && !found->loading;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 30000);
        const RemoteValue value = store.remote().value(added.id);
        if (refuse) {
            QTRY_VERIFY(section.failure()->isVisible());
            QCOMPARE(section.failure()->text(), failure);
            QVERIFY(!section.valueLabel()->isVisible());
            return;
        }
        QVERIFY2(!value.failed, qPrintable(value.subtitle));
        QTRY_VERIFY(section.valueLabel()->isVisible());
        QVERIFY(!section.failure()->isVisible());
        QVERIFY(m_server.requests().constLast().path.startsWith("/v1/forecast?latitude=59.91&longitude=10.75&"));
        QVERIFY2(section.summary()->text().startsWith(u"Current location · "_s), qPrintable(section.summary()->text()));
        // The tile shows that forecast.
        const QStringList tile = WeatherMini(store.widgets().constLast(), value).texts();
        QCOMPARE(tile.value(0), section.valueLabel()->text());
    }
};

QTEST_MAIN(CurrentLocationX11Test)
#include "CurrentLocationX11Test.moc"
