#include "model/time/RelativeTime.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The time of a copy as the clipboard panel writes it: the largest unit that fits, a number and
// the unit's full name, in the past or the future.
class RelativeTimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describe_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");

        QTest::newRow("now") << qint64(0) << u"en_US"_s << u"0 seconds ago"_s;
        QTest::newRow("under a second") << qint64(-400) << u"en_US"_s << u"0 seconds ago"_s;
        QTest::newRow("seconds") << qint64(-59'999) << u"en_US"_s << u"59 seconds ago"_s;
        QTest::newRow("one minute") << qint64(-60'000) << u"en_US"_s << u"1 minute ago"_s;
        QTest::newRow("minutes") << qint64(-150'000) << u"en_US"_s << u"2 minutes ago"_s;
        QTest::newRow("hours") << qint64(-3 * 3'600'000 - 5) << u"en_US"_s << u"3 hours ago"_s;
        QTest::newRow("days") << qint64(-6 * 86'400'000LL) << u"en_US"_s << u"6 days ago"_s;
        QTest::newRow("weeks") << qint64(-15 * 86'400'000LL) << u"en_US"_s << u"2 weeks ago"_s;
        QTest::newRow("months") << qint64(-70 * 86'400'000LL) << u"en_US"_s << u"2 months ago"_s;
        QTest::newRow("years") << qint64(-800 * 86'400'000LL) << u"en_US"_s << u"2 years ago"_s;
        // A clock set back makes a copy lie ahead.
        QTest::newRow("ahead") << qint64(2 * 86'400'000LL) << u"en_US"_s << u"in 2 days"_s;
        QTest::newRow("German") << qint64(-120'000) << u"de_DE"_s << u"vor 2 Minuten"_s;
        QTest::newRow("C locale") << qint64(-120'000) << u"C"_s << u"2 minutes ago"_s;
    }

    void describe()
    {
        QFETCH(qint64, offset);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        const QDateTime now(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC);
        QCOMPARE(RelativeTime::describe(now.addMSecs(offset), now, QLocale(locale)), text);
    }
};

QTEST_GUILESS_MAIN(RelativeTimeTest)
#include "RelativeTimeTest.moc"
