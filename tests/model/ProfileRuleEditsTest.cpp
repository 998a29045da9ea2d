// What the settings' rules list does to a configuration: a new schedule's fixed values, switching
// and deleting one rule among others, and the name each rule shows.

#include "model/spaces/ProfileRuleEdits.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A fresh id each time, so profiles stay distinct even under the same name.
DockProfile profile(const QString &name)
{
    return DockProfile { QUuid::createUuid(), name, {} };
}

// The times 60 and 120 differ from the 540 and 1020 of a newly added schedule, so the two cannot
// be mistaken for each other in a comparison.
ProfileRule rule(const QUuid &target, bool enabled = true)
{
    ProfileRule result;
    result.profileID = target;
    result.enabled = enabled;
    result.startMinutes = 60;
    result.endMinutes = 120;
    return result;
}

// Two profiles, the second active, and three rules.
DockConfiguration configured()
{
    DockConfiguration configuration;
    configuration.profiles = { profile(u"Home"_s), profile(u"Work"_s) };
    configuration.activeProfileID = configuration.profiles[1].id;
    DesktopOptions options;
    // Rules 0 and 2 share the target "Work" and are on, rule 1 aims at "Home" and is off. An edit
    // that picked rules by target instead of by id would change one too many.
    options.profileRules = { rule(configuration.profiles[1].id), rule(configuration.profiles[0].id, false),
                             rule(configuration.profiles[1].id) };
    configuration.setDesktopOptions(options);
    return configuration;
}

} // namespace

// Each edit changes the configuration it is given and returns whether it did anything. The tests
// build their own configuration, so no edit carries over from one to another.
class ProfileRuleEditsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Appended after the existing rules; aimed at the first profile, not the active one.
    void aNewScheduleHasItsFixedValues()
    {
        DockConfiguration configuration = configured();
        const QList<ProfileRule> before = configuration.desktopOptions().profileRules;
        QVERIFY(ProfileRuleEdits::addSchedule(configuration));
        // Added twice so that the ids of two new rules can be compared below.
        QVERIFY(ProfileRuleEdits::addSchedule(configuration));
        const QList<ProfileRule> after = configuration.desktopOptions().profileRules;
        QCOMPARE(after.size(), before.size() + 2);
        QCOMPARE(after.mid(0, before.size()), before);
        for (const ProfileRule &added : after.mid(before.size())) {
            QCOMPARE(added.profileID, configuration.profiles.first().id);
            QVERIFY(added.trigger == ProfileRule::Trigger::schedule);
            QVERIFY(added.enabled);
            QCOMPARE(added.days, (QList<qint64> { 1, 2, 3, 4, 5, 6, 7 }));
            // Minutes since midnight: 9 × 60 = 540 and 17 × 60 = 1020, so 09:00 to 17:00.
            QCOMPARE(added.startMinutes, qint64(540));
            QCOMPARE(added.endMinutes, qint64(1020));
            QVERIFY(!added.focusIdentifier);
        }
        QVERIFY(after[before.size()].id != after[before.size() + 1].id);
        QVERIFY(!after[before.size()].id.isNull());
    }

    void withoutDesktopOptionsTheFirstEditStoresTheDefaults()
    {
        DockConfiguration configuration;
        configuration.profiles = { profile(u"Only"_s) };
        // The starting condition of this test: no desktop options are stored, so the edit has to
        // create them.
        QVERIFY(!configuration.desktop);
        QVERIFY(ProfileRuleEdits::addSchedule(configuration));
        QVERIFY(configuration.desktop);
        DesktopOptions expected;
        // The rules are copied from the result because the new rule has a generated id. The
        // comparison then covers the other options, which must have their default values.
        expected.profileRules = configuration.desktop->profileRules;
        QCOMPARE(*configuration.desktop, expected);
    }

    void nothingToDo_data()
    {
        // The number selects the edit: 0 adds, 1 switches and 2 deletes.
        QTest::addColumn<int>("edit");
        QTest::newRow("add without a profile") << 0;
        QTest::newRow("switch a rule that is gone") << 1;
        QTest::newRow("delete a rule that is gone") << 2;
    }

    void nothingToDo()
    {
        QFETCH(int, edit);
        DockConfiguration configuration = configured();
        if (edit == 0) {
            // A new schedule aims at the first profile, so with no profiles there is nothing it
            // could refer to.
            configuration.profiles.clear();
        }
        const DockConfiguration before = configuration;
        // A newly made id, which matches none of the three rules.
        const QUuid gone = QUuid::createUuid();
        const bool changed = edit == 0 ? ProfileRuleEdits::addSchedule(configuration)
            : edit == 1                ? ProfileRuleEdits::setEnabled(configuration, gone, false)
                                       : ProfileRuleEdits::remove(configuration, gone);
        QVERIFY(!changed);
        // A result of false must also mean that nothing was written, not even default options.
        QCOMPARE(configuration, before);
    }

    void switchingChangesThatRuleOnly()
    {
        DockConfiguration configuration = configured();
        QList<ProfileRule> expected = configuration.desktopOptions().profileRules;
        // Both directions are tried, rule 2 from on to off and then rule 1 from off to on. The
        // expected list follows step by step, so the second comparison also shows that the first
        // change is kept.
        QVERIFY(ProfileRuleEdits::setEnabled(configuration, expected[2].id, false));
        expected[2].enabled = false;
        QCOMPARE(configuration.desktopOptions().profileRules, expected);
        QVERIFY(ProfileRuleEdits::setEnabled(configuration, expected[1].id, true));
        expected[1].enabled = true;
        QCOMPARE(configuration.desktopOptions().profileRules, expected);
    }

    // A file may carry one id twice; deleting takes every copy and keeps the rest in order.
    void deletingTakesEveryCopy()
    {
        DockConfiguration configuration = configured();
        DesktopOptions options = configuration.desktopOptions();
        // The list is now 0, 1, 2 and 0 again, with the copy at the end, so deleting has to go on
        // after the first match. Rule 2 has the same target as rule 0 but an id of its own, and
        // stays.
        options.profileRules.append(options.profileRules[0]);
        configuration.setDesktopOptions(options);
        const QList<ProfileRule> rules = options.profileRules;
        QVERIFY(ProfileRuleEdits::remove(configuration, rules[0].id));
        QCOMPARE(configuration.desktopOptions().profileRules, (QList<ProfileRule> { rules[1], rules[2] }));
    }

    void aRuleNamesItsProfile()
    {
        DockConfiguration configuration = configured();
        const QList<ProfileRule> rules = configuration.desktopOptions().profileRules;
        QCOMPARE(ProfileRuleEdits::targetName(configuration, rules[0]), u"Work"_s);
        // The name comes from the rule's own target: "Home" is not the active profile and this
        // rule is switched off.
        QCOMPARE(ProfileRuleEdits::targetName(configuration, rules[1]), u"Home"_s);
        // Takes away "Work" while rule 0 still holds its id. The rule is not removed with its
        // profile, so its name falls back to a fixed text.
        configuration.profiles.removeAt(1);
        QCOMPARE(ProfileRuleEdits::targetName(configuration, rules[0]), u"A deleted profile"_s);
    }
};

QTEST_GUILESS_MAIN(ProfileRuleEditsTest)
#include "ProfileRuleEditsTest.moc"
