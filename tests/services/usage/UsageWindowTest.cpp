/*
 * Checks the text and figures that UsageWindow::summary makes from usage windows, and how two
 * windows compare. The headline and subtitle come from the first window, while the detail has one
 * line and the metrics one entry for each window. Percentages must read the same in every tested
 * locale, whereas reset times follow the default locale. That default is state shared by the whole
 * process: initTestCase sets it to US English, and a test that changes it puts it back before its
 * checks.
 */
#include "services/usage/UsageWindow.h"

#include "services/connection/RemoteValue.h"

#include <QLocale>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

// Makes the type known to Qt's meta-type system, through which the data rows store a window and
// QFETCH reads it back.
Q_DECLARE_METATYPE(UsageWindow)

class UsageWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the starting locale, so that results do not depend on the settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // What one window's share reads as the headline, its figure and its detail line.
    void readsOneWindow_data()
    {
        QTest::addColumn<double>("used");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("usedText");
        // The share left stops at zero, as 100 - 120 would be -20, but the detail line still tells
        // the true 120%.
        QTest::newRow("overdrawn") << 120.0 << u"0%"_s << u"0% left"_s << u"120% used"_s;
        // Both figures are rounded separately from the exact value: 100 - 33.4 = 66.6 gives 67,
        // and 33.4 gives 33.
        QTest::newRow("fraction rounds") << 33.4 << u"67%"_s << u"67% left"_s << u"33% used"_s;
        QTest::newRow("nothing used") << 0.0 << u"100%"_s << u"100% left"_s << u"0% used"_s;
        // A half rounds to the even whole number, as printf does.
        QTest::newRow("half a percent used") << 0.5 << u"100%"_s << u"100% left"_s << u"0% used"_s;
        // Here 100 - 1.5 = 98.5 goes down to the even 98, and 1.5 goes up to the even 2. Rounding
        // halves upwards would show 99% left beside 2% used.
        QTest::newRow("half a percent left") << 1.5 << u"98%"_s << u"98% left"_s << u"2% used"_s;
        QTest::newRow("half") << 42.0 << u"58%"_s << u"58% left"_s << u"42% used"_s;
        // An unknown share must not look like spare room, so it counts as nothing left.
        QTest::newRow("not a number") << std::nan("") << u"0%"_s << u"0% left"_s << u"nan% used"_s;
    }
    void readsOneWindow()
    {
        QFETCH(double, used);
        QFETCH(QString, headline);
        QFETCH(QString, figure);
        QFETCH(QString, usedText);
        // 300 is the duration in minutes, matching the label of 5 hours; the last field, the reset
        // time, is left empty.
        const UsageWindow window { u"w"_s, u"5 hours"_s, used, 300, std::nullopt };
        const RemoteValue value = UsageWindow::summary({ window }, QDateTime::currentDateTimeUtc());
        QCOMPARE(value.value, headline);
        QCOMPARE(value.subtitle, u"Remaining · 5 hours"_s);
        QCOMPARE(value.metrics, (QList<ServiceMetric> { { u"5 hours"_s, figure } }));
        QCOMPARE(value.detail, u"5 hours · "_s + usedText + u" · reset unavailable"_s);
    }

    // A German user still reads "%.0f" figures without a decimal comma or grouping.
    void figuresIgnoreTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const RemoteValue value = UsageWindow::summary(
            { { u"w"_s, u"Week"_s, 1234.4, std::nullopt, std::nullopt } }, QDateTime::currentDateTimeUtc());
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave German set for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(value.detail, u"Week · 1234% used · reset unavailable"_s);
    }

    // The reset time reads as the user's locale writes a date with a short month and a time: its
    // own order, words and separators, hours and minutes only.
    void resetTimeFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shown");
        // English puts a narrow no-break space, U+202F, before AM; an ordinary space there would
        // not compare equal.
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << u"Mar 10, 2026, 9:20\u202fAM"_s;
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << u"10. M\u00e4rz 2026, 09:20"_s;
        QTest::newRow("British") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                                 << u"10 Mar 2026, 09:20"_s;
    }
    void resetTimeFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, shown);
        QLocale::setDefault(locale);
        // Made in local time and handed over in UTC, so the summary has to convert it back to show
        // 9:20. The 34 seconds are there to be dropped.
        const QDateTime reset(QDate(2026, 3, 10), QTime(9, 20, 34));
        const RemoteValue value = UsageWindow::summary(
            { { u"w"_s, u"Week"_s, 10, std::nullopt, reset.toUTC() } }, QDateTime::currentDateTimeUtc());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(value.detail, u"Week · 10% used · resets "_s + shown);
    }

    // The C locale's short time carries seconds; a reset time never does.
    void resetTimeShowsHoursAndMinutes()
    {
        QLocale::setDefault(QLocale::c());
        const QDateTime reset(QDate(2026, 3, 10), QTime(9, 20, 34));
        const RemoteValue value = UsageWindow::summary(
            { { u"w"_s, u"Week"_s, 10, std::nullopt, reset.toUTC() } }, QDateTime::currentDateTimeUtc());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Only the date is compared in full, as the exact form of the time is left open here; the
        // next check just rules out the seconds.
        QVERIFY2(value.detail.startsWith(u"Week · 10% used · resets Mar 10, 2026"_s),
                 qPrintable(value.detail));
        QVERIFY2(!value.detail.contains(u":34"_s), qPrintable(value.detail));
    }

    void summarisesSeveralWindowsInOrder()
    {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        const QList<UsageWindow> windows {
            { u"a"_s, u"5 hours"_s, 10, 300, now.addSecs(3600) },
            { u"b"_s, u"Week"_s, 50, std::nullopt, std::nullopt },
            { u"c"_s, u"Month"_s, 90, std::nullopt, std::nullopt },
        };
        const RemoteValue value = UsageWindow::summary(windows, now);
        // The first window sets the headline: 10% used leaves 90%, even though the month, with 90%
        // used, is much closer to its end.
        QCOMPARE(value.value, u"90%"_s);
        QCOMPARE(value.subtitle, u"Remaining · 5 hours"_s);
        const QStringList lines = value.detail.split(u'\n');
        QCOMPARE(lines.size(), 3);
        // The time itself is not compared, since its text depends on the zone of the machine.
        QVERIFY(lines.at(0).startsWith(u"5 hours · 10% used · resets "_s));
        QVERIFY(!lines.at(0).endsWith(u"reset unavailable"_s));
        QCOMPARE(lines.at(2), u"Month · 90% used · reset unavailable"_s);
        QCOMPARE(value.metrics.size(), 3);
        QCOMPARE(value.metrics.at(1), (ServiceMetric { u"Week"_s, u"50% left"_s }));
        // The windows are handed on whole and in order, beside the text made from them.
        QCOMPARE(value.usageWindows, windows);
        QCOMPARE(value.updated, now);
        QCOMPARE(value.symbol, u"cloud.sun.fill"_s);
        QVERIFY(!value.loading && !value.failed && value.rows.isEmpty() && value.numbers.isEmpty());
    }

    void comparesFieldByField_data()
    {
        QTest::addColumn<UsageWindow>("left");
        QTest::addColumn<UsageWindow>("right");
        QTest::addColumn<bool>("equal");
        const QDateTime reset = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        const UsageWindow plain { u"w"_s, u"Week"_s, 10, std::nullopt, std::nullopt };
        UsageWindow timed = plain;
        // Each variant starts from the plain window and changes one field, so an unequal result
        // points to that field. 10,080 minutes are 7 × 24 × 60, one week.
        timed.durationMinutes = 10'080;
        UsageWindow resetting = plain;
        resetting.resetsAt = reset;
        UsageWindow sameInstant = plain;
        // The same moment written one hour ahead of UTC; QDateTime compares instants and not the
        // clock time shown.
        sameInstant.resetsAt = reset.toTimeZone(QTimeZone(3600));
        UsageWindow unknown = plain;
        unknown.used = std::nan("");
        QTest::newRow("same") << plain << plain << true;
        QTest::newRow("duration only on one") << plain << timed << false;
        QTest::newRow("reset only on one") << plain << resetting << false;
        QTest::newRow("same instant, other zone") << resetting << sameInstant << true;
        // By the usual floating-point rule NaN differs from itself, so a window with an unknown
        // share is unequal even to its own copy.
        QTest::newRow("NaN is not itself") << unknown << unknown << false;
    }
    void comparesFieldByField()
    {
        QFETCH(UsageWindow, left);
        QFETCH(UsageWindow, right);
        QFETCH(bool, equal);
        QCOMPARE(left == right, equal);
    }
};

QTEST_GUILESS_MAIN(UsageWindowTest)
#include "UsageWindowTest.moc"
