/*
 * Checks when a profile rule applies, how it reads as text and how the store acts on a list of
 * rules. Instants made by at() go through ProfileRules::components, which turns them into a
 * weekday and minutes since midnight; matches() compares those with rules built by rule(). The
 * store test hands chosen instants to applyProfileRules, so it does not wait for the clock. Its
 * steps share one store and build on each other, so their order matters.
 */
#include "model/spaces/ProfileRules.h"

#include "support/TestStore.h"

#include <QTest>

// addColumn and QFETCH take a type only once it is declared to Qt's meta types; describe_data
// passes whole rules as a column.
Q_DECLARE_METATYPE(ProfileRule)

namespace {

// A local instant on a given weekday (1 Sunday ... 7 Saturday) of the week of 2026-12-13.
QDateTime at(int weekday, int hour, int minute)
{
    const QDate sunday(2026, 12, 13);
    return QDateTime(sunday.addDays(weekday - 1), QTime(hour, minute));
}

// The trigger stays at its default, the time window; the focus cases set it themselves.
ProfileRule rule(const QUuid &profile, qint64 start, qint64 end, QList<qint64> days = { 1, 2, 3, 4, 5, 6, 7 })
{
    ProfileRule r;
    r.profileID = profile;
    r.startMinutes = start;
    r.endMinutes = end;
    r.days = std::move(days);
    return r;
}

} // namespace

class ProfileRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void window_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<bool>("matches");
        // The qint64 parameters widen the plain int literals, since a row's value must have
        // exactly the type of its column.
        const auto row = [](const char *name, qint64 start, qint64 end, const QDateTime &instant,
                            bool matches) { QTest::newRow(name) << start << end << instant << matches; };
        // The window takes in its start and leaves out its end: 540 is 09:00 and matches, 1020 is
        // 17:00 and does not.
        row("09:00 opens", 540, 1020, at(2, 9, 0), true);
        row("16:59 inside", 540, 1020, at(2, 16, 59), true);
        row("17:00 closed", 540, 1020, at(2, 17, 0), false);
        row("08:59 before", 540, 1020, at(2, 8, 59), false);
        // A start above the end wraps past midnight: 1320 to 360 holds the minutes from 1320 on
        // and those below 360, so 05:59 (359) matches and 06:00 (360) does not.
        row("overnight 23:30", 1320, 360, at(2, 23, 30), true);
        row("overnight 05:59", 1320, 360, at(2, 5, 59), true);
        row("overnight 06:00", 1320, 360, at(2, 6, 0), false);
        row("overnight 21:59", 1320, 360, at(2, 21, 59), false);
        row("start equals end", 600, 600, at(2, 10, 0), false);
        // 2^32 + 600 would be 600 if cut to 32 bits.
        row("start beyond the day", 4294967896, 1020, at(2, 8, 0), true);
        // Cut to 32 bits the window would end at 600, and 11:00, minute 660, would fall outside.
        row("end beyond the day", 540, 4294967896, at(2, 11, 0), true);
    }

    void window()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(QDateTime, instant);
        QFETCH(bool, matches);
        QCOMPARE(ProfileRules::matches(rule({}, start, end), ProfileRules::components(instant)), matches);
    }

    void weekdayOfEachMinute()
    {
        // A Friday-only overnight rule holds Friday evening and Friday morning, not Saturday.
        const ProfileRule friday = rule({}, 1320, 360, { 6 });
        QVERIFY(ProfileRules::matches(friday, ProfileRules::components(at(6, 23, 0))));
        QVERIFY(ProfileRules::matches(friday, ProfileRules::components(at(6, 5, 0))));
        QVERIFY(!ProfileRules::matches(friday, ProfileRules::components(at(7, 5, 0))));
        QCOMPARE(ProfileRules::components(at(1, 0, 0)).weekday, 1);
        QCOMPARE(ProfileRules::components(at(7, 13, 5)).minutes, 13 * 60 + 5);
    }

    void describe_data()
    {
        QTest::addColumn<ProfileRule>("rule");
        QTest::addColumn<QString>("text");
        QTest::newRow("every day") << rule({}, 540, 1020) << "Every day, 09:00 to 17:00";
        QTest::newRow("two days sorted") << rule({}, 1320, 360, { 6, 2 }) << "Mon, Fri, 22:00 to 06:00";
        QTest::newRow("unknown numbers left out") << rule({}, 60, 120, { 0, 8, 1 }) << "Sun, 01:00 to 02:00";
        // 2^32 + 7 is no weekday, though it would be Saturday if cut to 32 bits.
        QTest::newRow("large numbers")
            << rule({}, 3000000000, 3000000001, { 4294967303, 2 }) << "Mon, 08:00 to 08:01";
        ProfileRule focus;
        focus.trigger = ProfileRule::Trigger::focus;
        QTest::newRow("any focus") << focus << "While a Focus is on";
        focus.focusIdentifier = "Work";
        // The invisible isolate marks keep a right-to-left name from reordering the text around
        // it.
        QTest::newRow("named focus") << focus << "While “\u2068Work\u2069” is on";
    }

    void describe()
    {
        QFETCH(ProfileRule, rule);
        QFETCH(QString, text);
        QCOMPARE(ProfileRules::describe(rule), text);
    }

    void storeAppliesTheFirstMatchingRule()
    {
        TestStore t;
        AppStore &store = t.create();
        DockConfiguration c = store.config();
        const QUuid first = c.profiles[0].id;
        const DockProfile work { QUuid::createUuid(), "Work", {} };
        const DockProfile evening { QUuid::createUuid(), "Evening", {} };
        c.profiles << work << evening;
        DesktopOptions options = c.desktopOptions();
        // This rule and the focus rule cover nearly the whole day and stand first. If the store
        // ignored the enabled flag or the trigger, Evening would win at 08:00 and at 10:00.
        ProfileRule disabled = rule(evening.id, 0, 1439);
        disabled.enabled = false;
        ProfileRule focus = rule(evening.id, 0, 1439);
        focus.trigger = ProfileRule::Trigger::focus;
        // The third rule names a profile that is not in the list and has to be passed over. Work
        // and Evening share the window 540 to 1020; Work wins by standing earlier.
        options.profileRules = { disabled, focus, rule(QUuid::createUuid(), 540, 1020),
                                 rule(work.id, 540, 1020), rule(evening.id, 540, 1020) };
        c.setDesktopOptions(options);
        store.setConfig(c);

        store.applyProfileRules(at(3, 8, 0));
        QCOMPARE(store.config().activeProfileID, first);
        store.applyProfileRules(at(3, 10, 0));
        QCOMPARE(store.config().activeProfileID, work.id);

        // With the profile already active nothing is assigned.
        int assignments = 0;
        connect(&store, &AppStore::configChanged, this, [&] { ++assignments; });
        store.applyProfileRules(at(3, 11, 0));
        QCOMPARE(assignments, 0);

        // A manual choice is taken back while the window lasts; after it nothing switches back.
        store.selectProfile(first);
        store.applyProfileRules(at(3, 12, 0));
        QCOMPARE(store.config().activeProfileID, work.id);
        store.selectProfile(first);
        store.applyProfileRules(at(3, 18, 0));
        QCOMPARE(store.config().activeProfileID, first);
    }
};

QTEST_GUILESS_MAIN(ProfileRulesTest)
#include "ProfileRulesTest.moc"
