#include "model/DockMetrics.h"
#include "services/connection/GeocodeCache.h"
#include "services/connection/Keychain.h"
#include "services/connection/RemoteAPI.h"
#include "support/HttpsTestServer.h"
#include "support/PaintRecorder.h"
#include "support/TestStore.h"
#include "ui/dock/DockView.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSslSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray place = R"({"results":[{"name":"Berlin","latitude":52.52,"longitude":13.41}]})";
const QByteArray forecast = R"({"current":{"time":"2024-05-01T14:15","temperature_2m":20.5,"weather_code":2,
    "wind_speed_10m":12.3},"daily":{"temperature_2m_max":[18.2,20.4],"temperature_2m_min":[9.4,11]}})";
const QByteArray stats = R"({"data":{"visitors":[{"n":1},{"n":2},{"n":3},{"n":4}]}})";

bool isSettled(const AppStore &store, const QUuid &widget)
{
    const auto value = store.remote().constFind(widget);
    return value != store.remote().constEnd() && !value->loading;
}

// The share of pixels that differ between two pictures of one size.
double difference(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QColor p = left.pixelColor(x, y);
            const QColor q = right.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue())
                > 24) {
                ++differing;
            }
        }
    }
    return double(differing) / double(left.width() * left.height());
}

} // namespace

// A weather tile and a tile reading a JSON endpoint, on a dock whose store refreshes them from
// a loopback server through the program's own readers: offscreen, and on a real X server
// where the live window must show what the rendering shows.
class ConnectedTilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.isListening()); }

    void tilesShowTheServersValues()
    {
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &request) {
            const QByteArray path = request.path.split('?').constFirst();
            const QByteArray body = path == "/v1/search" ? place : path == "/v1/forecast" ? forecast : stats;
            socket.write(HttpsTestServer::answer(200, body));
        });
        GeocodeCache cache;
        ServiceContext weather;
        weather.geocodeCache = &cache;
        weather.hosts.geocoding = m_server.url(QString()).toString();
        weather.hosts.forecast = weather.hosts.geocoding;

        TestStore test;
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
        store.keychain().save(u"loopback-token"_s, Keychain::account(endpoint));
        DockConfiguration configuration = store.config();
        configuration.profiles[configuration.activeIndex()].widgets = { city, endpoint };
        store.setConfig(configuration);
        store.setActiveDisplay(u"A"_s);
        store.refresh(city);
        store.refresh(endpoint);
        QTRY_VERIFY_WITH_TIMEOUT(isSettled(store, city.id) && isSettled(store, endpoint.id), 20'000);
        QCOMPARE(store.remote()
                     .value(endpoint.id)
                     .value.value_or(u"(failed) "_s + store.remote().value(endpoint.id).subtitle),
                 u"#4 seen"_s);
        const auto asked
            = std::find_if(m_server.requests().cbegin(), m_server.requests().cend(),
                           [](const HttpsTestServer::Request &request) { return request.path == "/stats"; });
        QVERIFY(asked != m_server.requests().cend());
        QCOMPARE(asked->headers.value("authorization"), "Bearer loopback-token");

        DockView view(store, u"A"_s, 1);
        view.resize(480, int(DockMetrics::contentHeight(configuration.profiles.size())));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(300);

        PaintRecorder recorder(view.size());
        view.render(&recorder);
        const QString drawn = recorder.texts().join(u" | "_s);
        QVERIFY2(drawn.contains(u"21°"_s), qPrintable(drawn));
        QVERIFY2(drawn.contains(u"#4 seen"_s), qPrintable(drawn));
        QVERIFY2(drawn.contains(u"Visitors"_s), qPrintable(drawn));

        QImage rendered(view.size(), QImage::Format_ARGB32_Premultiplied);
        rendered.fill(Qt::black);
        view.render(&rendered);
        const QString pictures = qEnvironmentVariable("HALVORN_TEST_PICTURES");
        if (!pictures.isEmpty()) {
            rendered.save(pictures + u"/connected-tiles-"_s + QGuiApplication::platformName() + u".png"_s);
        }
        if (QGuiApplication::platformName() != u"xcb"_s) {
            return;
        }
        // What the X server shows of the window is what the rendering drew.
        QImage live;
        QTRY_VERIFY_WITH_TIMEOUT((live = view.screen()->grabWindow(view.winId()).toImage(),
                                  live.size() == rendered.size() && difference(live, rendered) < 0.02),
                                 5'000);
        if (!pictures.isEmpty()) {
            live.save(pictures + u"/connected-tiles-live.png"_s);
        }
    }

private:
    HttpsTestServer m_server;
};

QTEST_MAIN(ConnectedTilesTest)
#include "ConnectedTilesTest.moc"
