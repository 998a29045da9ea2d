/*
 * Drives LocationSource against a mocked GeoClue2 service and a replayed NMEA file. Where a test
 * needs the service, the mock is started before the source is created and lives until the test
 * function returns. Results come as signals, so the spies are attached before requestUpdate() and
 * then polled for up to 30 seconds. The parameters given to the mock choose the outcome: an
 * accuracy level, a position or a refusal.
 */
#include "platform/LocationSource.h"

#include "support/DBusMock.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {

const QString geoclue = u"org.freedesktop.GeoClue2"_s;
const QString firstClient = u"/org/freedesktop/GeoClue2/Client/1"_s;

// Null when the mock does not become ready, so callers check the pointer before they go on.
std::unique_ptr<DBusMock> startGeoClue(const QJsonObject &parameters = {})
{
    auto mock = std::make_unique<DBusMock>(QFINDTESTDATA("support/geoclue2_mock.py"), geoclue, parameters);
    // The move is spelled out because a local inside a conditional expression is not moved
    // implicitly, and a unique_ptr cannot be copied.
    return mock->isReady() ? std::move(mock) : nullptr;
}

} // namespace

// The desktop's location service through Qt Positioning in the location module: GeoClue2 from a
// python-dbusmock template of our own on a private system bus, and the NMEA source replaying a
// file.
class QtLocationSourceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QSignalSpy keeps signal arguments by their metatype, so the list is registered before
        // the first spy is made.
        qRegisterMetaType<QList<LocationFix>>();
        // Qt Positioning hides its GeoClue2 and NMEA sources from Qt Test programs, which it
        // tells by this variable; these tests are about those very sources.
        qunsetenv("QT_QTESTLIB_RUNNING");
    }

    void availability_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("level");
        QTest::addColumn<LocationSource::Availability>("expected");
        QTest::newRow("a town's accuracy") << true << 4 << LocationSource::Availability::enabled;
        QTest::newRow("switched off") << true << 0 << LocationSource::Availability::disabled;
        // No mock is started for this row, so its level goes unused: a missing service has to read
        // the same as one switched off.
        QTest::newRow("no GeoClue2 on the bus") << false << 4 << LocationSource::Availability::disabled;
    }

    void availability()
    {
        QFETCH(bool, running);
        QFETCH(int, level);
        QFETCH(LocationSource::Availability, expected);
        // Declared outside the if, as a mock local to that block would be gone before
        // availability() is asked.
        std::unique_ptr<DBusMock> mock;
        if (running) {
            mock = startGeoClue({ { "level", level } });
            QVERIFY(mock);
        }
        const std::unique_ptr<LocationSource> source = LocationSource::desktop();
        QVERIFY(source);
        // waitFor() runs the event loop until the task finishes, so replies can arrive meanwhile.
        QCOMPARE(QCoro::waitFor(source->availability()), expected);
    }

    void geoclueGivesOnePositionAndStops()
    {
        const auto mock = startGeoClue({ { "latitude", 46.95 }, { "longitude", 7.45 }, { "accuracy", 2500 } });
        QVERIFY(mock);
        const std::unique_ptr<LocationSource> source = LocationSource::desktop();
        QSignalSpy updated(source.get(), &LocationSource::positionsUpdated);
        QSignalSpy failed(source.get(), &LocationSource::failed);
        source->requestUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(!updated.isEmpty(), 30000);
        QVERIFY(failed.isEmpty());
        const QList<LocationFix> fixes = updated.constFirst().constFirst().value<QList<LocationFix>>();
        QCOMPARE(fixes.size(), 1);
        QCOMPARE(fixes.constFirst().coordinate.latitude, 46.95);
        QCOMPARE(fixes.constFirst().coordinate.longitude, 7.45);
        // A fix without an accuracy becomes -1 and fails here.
        QCOMPARE(fixes.constFirst().horizontalAccuracy.value_or(-1), 2500.0);
        QVERIFY(qAbs(fixes.constFirst().timestamp.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        // Asked as this program, for a town's accuracy rather than satellites, and stopped once
        // the position came.
        QTRY_VERIFY_WITH_TIMEOUT(!mock->calls(firstClient, u"Stop"_s).isEmpty(), 30000);
        // Get answers with a D-Bus variant, hence two steps of unwrapping: the QDBusVariant, then
        // the QVariant in it.
        const QDBusMessage desktopId = mock->call(firstClient, u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                                                  { u"org.freedesktop.GeoClue2.Client"_s, u"DesktopId"_s });
        QCOMPARE(desktopId.arguments().value(0).value<QDBusVariant>().variant().toString(), u"halvorn"_s);
        const QDBusMessage level = mock->call(firstClient, u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                                              { u"org.freedesktop.GeoClue2.Client"_s, u"RequestedAccuracyLevel"_s });
        // GeoClue2's levels rise with precision up to 8, exact; a town's accuracy, 4, passes.
        QVERIFY(level.arguments().value(0).value<QDBusVariant>().variant().toUInt() < 8);
    }

    void geoclueRefusalIsAccessDenied()
    {
        const auto mock = startGeoClue({ { "refuse", true } });
        QVERIFY(mock);
        const std::unique_ptr<LocationSource> source = LocationSource::desktop();
        QSignalSpy updated(source.get(), &LocationSource::positionsUpdated);
        QSignalSpy failed(source.get(), &LocationSource::failed);
        source->requestUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 30000);
        QCOMPARE(failed.constFirst().constFirst().value<LocationSource::Failure>(),
                 LocationSource::Failure::accessDenied);
        // Asked again, it asks the service again rather than waiting out the first request.
        source->requestUpdate();
        // The spy still holds the first failure, so a size of 2 means the second request brought
        // its own.
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 2, 30000);
        QVERIFY(updated.isEmpty());
    }

    void nmeaReplayGivesItsPosition()
    {
        const QString file = QFINDTESTDATA("fixtures/location/three-sentences.nmea");
        // QFINDTESTDATA gives an empty string for a file it cannot find.
        QVERIFY(!file.isEmpty());
        const std::unique_ptr<LocationSource> source
            = LocationSource::create(u"nmea"_s, { { u"nmea.source"_s, file } });
        QVERIFY(source);
        QCOMPARE(QCoro::waitFor(source->availability()), LocationSource::Availability::enabled);
        QSignalSpy updated(source.get(), &LocationSource::positionsUpdated);
        source->requestUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(!updated.isEmpty(), 30000);
        const LocationFix fix = updated.constFirst().constFirst().value<QList<LocationFix>>().constFirst();
        // NMEA counts in degrees and minutes: 48 degrees 7.038 minutes are 48 + 0.1173 = 48.1173
        // degrees.
        QCOMPARE(fix.coordinate.latitude, 48 + 7.038 / 60);
        QCOMPARE(fix.coordinate.longitude, 11 + 31.0 / 60);
        // The fix keeps the recorded time, not that of the replay, so it can be compared exactly.
        QCOMPARE(fix.timestamp, QDateTime(QDate(2024, 3, 23), QTime(12, 35, 19), Qt::UTC));
    }
};

QTEST_GUILESS_MAIN(QtLocationSourceTest)
#include "QtLocationSourceTest.moc"
