#include "ui/tiles/clock/LocalTime.h"

#include "support/LocalZone.h"

#include <QTest>
#include <QTimeZone>

namespace {

// A zone of our own whose summer time starts half a minute into a minute: on the last Sunday of
// March at 00:00:30 UTC.
const QByteArray halfMinuteZone = "HLS0HLD,M3.5.0/0:00:30,M10.5.0/1";
const QDateTime halfMinuteChange(QDate(2026, 3, 29), QTime(0, 0, 30), Qt::UTC);

using Instants = QList<QDateTime>;

} // namespace

// This computer's time of day, with the offset kept for a minute, against Qt's own conversion of
// every instant.
class LocalTimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesTheLocalTimeAcrossChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<Instants>("changes");

        // Summer time in whole hours, in half an hour (Lord Howe), a zone of 45 minutes, one whose
        // change falls within a minute, and one second before 1970.
        for (const QByteArray zone :
             { "Europe/London", "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu" }) {
            Instants changes;
            const QTimeZone there(zone);
            QDateTime from(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
            for (int i = 0; i < 2; ++i) {
                const QTimeZone::OffsetData next = there.nextTransition(from);
                if (next.atUtc.isValid()) {
                    changes.append(next.atUtc);
                    from = next.atUtc;
                }
            }
            // Kathmandu keeps its offset all year: an ordinary day of it.
            if (changes.isEmpty()) {
                changes.append(QDateTime(QDate(2026, 6, 1), QTime(18, 14, 59, 900), Qt::UTC));
            }
            QTest::newRow(zone.constData()) << zone << changes;
        }
        QTest::newRow("change within a minute") << halfMinuteZone << Instants { halfMinuteChange };
        QTest::newRow("before 1970") << QByteArray("America/New_York")
                                     << Instants { QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC) };
    }

    void matchesTheLocalTimeAcrossChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(Instants, changes);
        const LocalZone variable(zone);

        // A drawn second after another from before to after each change, and back again, as after
        // the clock is set back.
        for (const QDateTime &change : std::as_const(changes)) {
            QList<QDateTime> instants;
            for (qint64 step = -90'000; step <= 90'000; step += 250) {
                instants.append(change.addMSecs(step));
            }
            instants.append(change.addMSecs(-1));
            instants.append(change.addSecs(3600));
            instants.append(change.addMSecs(-30'001));
            for (const QDateTime &instant : std::as_const(instants)) {
                QCOMPARE(LocalTime::timeOfDay(instant), instant.toLocalTime().time());
            }
        }
    }

    void followsTheZoneVariable()
    {
        const QDateTime instant(QDate(2026, 12, 11), QTime(21, 5, 7), Qt::UTC);
        {
            const LocalZone variable("Asia/Tokyo");
            QCOMPARE(LocalTime::timeOfDay(instant), QTime(6, 5, 7));
        }
        // The same minute in another zone.
        {
            const LocalZone variable("America/New_York");
            QCOMPARE(LocalTime::timeOfDay(instant.addMSecs(500)), QTime(16, 5, 7, 500));
        }
    }

    void invalidInstantHasNoTime() { QVERIFY(!LocalTime::timeOfDay(QDateTime()).isValid()); }
};

QTEST_MAIN(LocalTimeTest)
#include "LocalTimeTest.moc"
