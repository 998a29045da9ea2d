#include "services/connection/ContributionSummary.h"

#include "model/common/DomainError.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// 00:30 on 10 March 2024 in Berlin: still 9 March in UTC, so the day of a moment must be the
// local one.
const QTimeZone contributionZone("Europe/Berlin");
const QDateTime contributionNow(QDate(2024, 3, 10), QTime(0, 30), contributionZone);

QString contributionDay(int offset)
{
    return QDate(2024, 3, 10).addDays(offset).toString(u"yyyy-MM-dd"_s);
}

// One week holding the given days as (offset from today, count).
QJsonArray contributionWeeks(const QList<std::pair<int, QJsonValue>> &days)
{
    QJsonArray list;
    for (const auto &[offset, count] : days) {
        list.append(
            QJsonObject { { u"date"_s, contributionDay(offset) }, { u"contributionCount"_s, count } });
    }
    return QJsonArray { QJsonObject { { u"contributionDays"_s, list } } };
}

// Every day from `from` to `to` (offsets) with the count 1.
QList<std::pair<int, QJsonValue>> contributionRun(int from, int to)
{
    QList<std::pair<int, QJsonValue>> days;
    for (int offset = from; offset <= to; ++offset) {
        days.append({ offset, 1 });
    }
    return days;
}

} // namespace

class ContributionSummaryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsTodayWeekAndStreak_data()
    {
        using Days = QList<std::pair<int, QJsonValue>>;
        QTest::addColumn<QJsonArray>("weeks");
        QTest::addColumn<qint64>("today");
        QTest::addColumn<qint64>("week");
        QTest::addColumn<int>("streak");

        QTest::newRow("today 0, yesterday 3, then 0")
            << contributionWeeks(Days { { -2, 0 }, { -1, 3 }, { 0, 0 } }) << qint64(0) << qint64(3) << 1;
        QTest::newRow("today 2, yesterday 0")
            << contributionWeeks(Days { { -1, 0 }, { 0, 2 } }) << qint64(2) << qint64(2) << 1;
        QTest::newRow("today 0, yesterday missing")
            << contributionWeeks(Days { { -2, 5 }, { 0, 0 } }) << qint64(0) << qint64(5) << 0;
        QTest::newRow("today missing: streak from yesterday")
            << contributionWeeks(contributionRun(-3, -1)) << qint64(0) << qint64(3) << 3;
        QTest::newRow("ones on the last eight days")
            << contributionWeeks(contributionRun(-7, 0)) << qint64(1) << qint64(7) << 8;
        QTest::newRow("400 days and today: at most 367")
            << contributionWeeks(contributionRun(-400, 0)) << qint64(1) << qint64(7) << 367;
        Days idleToday = contributionRun(-400, -1);
        idleToday.append({ 0, 0 });
        QTest::newRow("400 days, none today: at most 366")
            << contributionWeeks(idleToday) << qint64(0) << qint64(6) << 366;
        QTest::newRow("a count as text")
            << contributionWeeks(Days { { 0, u"3"_s } }) << qint64(3) << qint64(3) << 1;
        QTest::newRow("no weeks") << QJsonArray() << qint64(0) << qint64(0) << 0;
        QTest::newRow("a week without days")
            << QJsonArray { QJsonObject {}, QJsonObject { { u"contributionDays"_s, u"none"_s } } }
            << qint64(0) << qint64(0) << 0;
    }
    void countsTodayWeekAndStreak()
    {
        QFETCH(QJsonArray, weeks);
        QFETCH(qint64, today);
        QFETCH(qint64, week);
        QFETCH(int, streak);
        const ContributionSummary summary
            = ContributionSummary::decode(weeks, contributionNow, contributionZone);
        QCOMPARE(summary.today, today);
        QCOMPARE(summary.lastSevenDays, week);
        QCOMPARE(summary.streak, streak);
    }

    // One entry per date, the last count of a date winning, oldest first whatever the order.
    void dailySeriesIsSortedByDate()
    {
        QJsonArray weeks = contributionWeeks({ { 0, 2 }, { -2, 1 } });
        weeks.append(contributionWeeks({ { -1, 7 }, { -2, 4 } }).first());
        const ContributionSummary summary
            = ContributionSummary::decode(weeks, contributionNow, contributionZone);
        QCOMPARE(summary.daily, (QList<double> { 4, 7, 2 }));
    }

    void refusesBadDays_data()
    {
        QTest::addColumn<QJsonObject>("day");
        QTest::addColumn<QString>("message");
        const QString dates = u"GitHub did not return contribution dates."_s;
        const QString count = u"Invalid contribution count."_s;
        const auto dated = [](const QJsonValue &date, const QJsonValue &contributions) {
            return QJsonObject { { u"date"_s, date }, { u"contributionCount"_s, contributions } };
        };
        QTest::newRow("empty day") << QJsonObject() << dates;
        QTest::newRow("date as number") << dated(20240310, 1) << dates;
        QTest::newRow("single-digit month") << dated(u"2024-3-07"_s, 1) << dates;
        QTest::newRow("date and time") << dated(u"2024-03-07T00:00:00Z"_s, 1) << dates;
        QTest::newRow("trailing line break") << dated(u"2024-03-07\n"_s, 1) << dates;
        QTest::newRow("non-ASCII digits") << dated(u"٢٠٢٤-03-07"_s, 1) << dates;
        QTest::newRow("negative") << dated(u"2024-03-07"_s, -1) << count;
        QTest::newRow("fraction") << dated(u"2024-03-07"_s, 2.5) << count;
        QTest::newRow("2^63") << dated(u"2024-03-07"_s, 9223372036854775808.0) << count;
        QTest::newRow("boolean") << dated(u"2024-03-07"_s, true)
                                 << u"A boolean cannot be used as a metric count."_s;
        QTest::newRow("no count") << QJsonObject { { u"date"_s, u"2024-03-07"_s } }
                                  << u"Metric field 'contributionCount' was not returned."_s;
    }
    void refusesBadDays()
    {
        QFETCH(QJsonObject, day);
        QFETCH(QString, message);
        // A good day before the bad one is not kept either.
        const QJsonArray weeks { QJsonObject {
            { u"contributionDays"_s,
              QJsonArray { QJsonObject { { u"date"_s, u"2024-03-01"_s }, { u"contributionCount"_s, 1 } },
                           day } } } };
        try {
            ContributionSummary::decode(weeks, contributionNow, contributionZone);
            QFAIL("A bad day was accepted.");
        } catch (const DomainError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    // Seven near-maximal days cannot wrap around into a small or negative week.
    void weekBeyondTheRangeIsRefused()
    {
        const QJsonValue huge = 4e18;
        QVERIFY_THROWS_EXCEPTION(
            DomainError,
            ContributionSummary::decode(contributionWeeks({ { 0, huge }, { -1, huge }, { -2, huge } }),
                                        contributionNow, contributionZone));
    }
};

QTEST_GUILESS_MAIN(ContributionSummaryTest)
#include "ContributionSummaryTest.moc"
