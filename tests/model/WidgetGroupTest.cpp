/*
 * Pins the widget library's contents: the ordered groups, the names and widths laid over catalog
 * entries, and the items left outside the groups. The tests lean on each other: one fixes the
 * group sizes, another proves that grouped kinds are distinct and in the catalog, and the last
 * adds groups, extra items and four special kinds up to the whole catalog. Adding or moving a
 * widget therefore usually means changing several expected values together.
 */
#include "model/catalog/WidgetGroup.h"

#include "model/catalog/Catalog.h"
#include "support/WidgetDefinitionText.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

class WidgetGroupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupsInLibraryOrder();
    void groupKindsAreDistinctCatalogKinds();
    void catalogTakesFirstGroupName();
    void namesReplaceCatalogNames();
    void referenceWidth_data();
    void referenceWidth();
    void extraItemsAreTheUngroupedRest();
    void everyItemIsOfferedOnce();
};

// The three expected lists are parallel: entry n of each describes the same group. Inserting a
// group means adding to all three and shifting the fixed indexes used further down.
void WidgetGroupTest::groupsInLibraryOrder()
{
    const QList<WidgetGroup> &groups = Catalog::groups();

    const QStringList expectedNames { u"Social"_s,   u"Finance"_s,   u"Commerce"_s,  u"Stocks"_s,
                                      u"Crypto"_s,   u"AI"_s,        u"Analytics"_s, u"Clocks"_s,
                                      u"Calendar"_s, u"Reminders"_s, u"Tasks"_s,     u"Phone"_s,
                                      u"Media"_s,    u"Photos"_s,    u"System"_s,    u"Weather"_s,
                                      u"Mail"_s,     u"Notes"_s };
    const QStringList expectedSymbols { u"person.2"_s,
                                        u"creditcard"_s,
                                        u"bag"_s,
                                        u"chart.xyaxis.line"_s,
                                        u"bitcoinsign.circle"_s,
                                        u"sparkles"_s,
                                        u"chart.bar"_s,
                                        u"clock"_s,
                                        u"calendar"_s,
                                        u"checklist"_s,
                                        u"checkmark.square"_s,
                                        u"phone"_s,
                                        u"play.rectangle"_s,
                                        u"photo"_s,
                                        u"slider.horizontal.3"_s,
                                        u"cloud.sun"_s,
                                        u"envelope"_s,
                                        u"note.text"_s };
    // These add up to 142, the total that groupKindsAreDistinctCatalogKinds() expects, so a kind
    // added to a group changes both numbers.
    const QList<qsizetype> expectedSizes { 5, 3, 3, 3, 3, 14, 14, 19, 12, 3, 3, 1, 5, 2, 39, 8, 4, 1 };

    QStringList names;
    QStringList symbols;
    QList<qsizetype> sizes;
    for (const WidgetGroup &group : groups) {
        names.append(group.name);
        symbols.append(group.symbol);
        sizes.append(group.kinds.size());
    }
    // These comparisons also guard the indexing below: a failed QCOMPARE returns at once, so
    // at(16), first() and last() are reached only when there are 18 groups of the expected sizes.
    QCOMPARE(names, expectedNames);
    QCOMPARE(symbols, expectedSymbols);
    QCOMPARE(sizes, expectedSizes);

    // Spot checks of the order within groups, which the library shows as is.
    QCOMPARE(groups.at(7).kinds.first(), u"timeOnly"_s);
    // Index 7 is Clocks, 14 is System and 16 is Mail, counting from zero in expectedNames.
    QCOMPARE(groups.at(7).kinds.last(), u"pixelClock"_s);
    QCOMPARE(groups.at(14).kinds.last(), u"dockSpace"_s);
    QCOMPARE(
        groups.at(16).kinds,
        QStringList({ u"mailUnreadSummary"_s, u"mailLatest"_s, u"gmailUnreadSummary"_s, u"gmailLatest"_s }));
}

// Collects the kinds of all groups in one set, so a kind repeated within a group or shared by two
// groups is caught alike.
void WidgetGroupTest::groupKindsAreDistinctCatalogKinds()
{
    QSet<QString> seen;
    for (const WidgetGroup &group : Catalog::groups()) {
        for (const QString &kind : group.kinds) {
            // The kind is passed as the message because the loop would otherwise not show which
            // one failed.
            QVERIFY2(Catalog::contains(kind), qPrintable(kind));
            // Must come before the insert, or each kind would find itself and fail.
            QVERIFY2(!seen.contains(kind), qPrintable(kind));
            seen.insert(kind);
        }
    }
    QCOMPARE(seen.size(), 142);
    // Set comparison ignores order: referenceKinds() has to hold exactly the grouped kinds,
    // neither more nor fewer.
    QCOMPARE(Catalog::referenceKinds(), seen);
}

// A grouped kind takes its category from its group. As no kind is in two groups, the first group
// holding it is also the only one.
void WidgetGroupTest::catalogTakesFirstGroupName()
{
    for (const WidgetGroup &group : Catalog::groups()) {
        for (const QString &kind : group.kinds) {
            QCOMPARE(Catalog::find(kind).category, group.name);
        }
    }
}

void WidgetGroupTest::namesReplaceCatalogNames()
{
    // Maps a kind to the display name that find() must return for it.
    const QHash<QString, QString> &names = Catalog::names();
    QCOMPARE(names.size(), 46);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // Checked before the lookup below, so a key without a catalog entry is reported by its
        // kind and not as a name mismatch.
        QVERIFY2(Catalog::contains(it.key()), qPrintable(it.key()));
        QCOMPARE(Catalog::find(it.key()).name, it.value());
    }
    // The loop only shows that table and catalog agree and would still pass if both changed
    // together; these lines pin actual wording. value() gives an empty string for a missing key,
    // which fails the comparison.
    QCOMPARE(names.value(u"digitalClock"_s), u"Time & Date"_s);
    QCOMPARE(names.value(u"systemChart"_s), u"CPU + RAM Chart"_s);
    QCOMPARE(names.value(u"dubShortener"_s), u"Dub Shortener"_s);
}

// Where a rule applies, the fallback differs from the expected width, so a rule that stops
// matching shows up as the fallback coming back.
void WidgetGroupTest::referenceWidth_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("fallback");
    QTest::addColumn<double>("expected");

    QTest::newRow("revenue") << u"revenueDodoPayments"_s << 160.0 << 148.0;
    QTest::newRow("stock chart") << u"stockChart"_s << 160.0 << 156.0;
    QTest::newRow("crypto chart") << u"cryptoChart"_s << 160.0 << 156.0;
    QTest::newRow("now playing expanded") << u"nowPlayingExpanded"_s << 190.0 << 248.0;
    QTest::newRow("now playing mini") << u"nowPlayingMini"_s << 190.0 << 64.0;
    QTest::newRow("now playing timeline") << u"nowPlayingTimeline"_s << 190.0 << 280.0;
    QTest::newRow("now playing video") << u"nowPlayingYouTubeVideo"_s << 190.0 << 114.0;
    QTest::newRow("background sounds") << u"backgroundSounds"_s << 1.0 << 180.0;
    // Not in any group, yet it has a width rule; the same 180 appears in its entry in
    // extraItemsAreTheUngroupedRest().
    QTest::newRow("background sound without group") << u"backgroundSound"_s << 120.0 << 180.0;
    QTest::newRow("analog face") << u"analogMinimal"_s << 150.0 << 80.0;
    // The rule goes by the prefix "analog", so a new kind with that prefix gets 80 whatever
    // fallback is passed.
    QTest::newRow("any analog kind") << u"analogSomething"_s << 500.0 << 80.0;
    // Matches both the "analog" prefix and the "Overview" suffix. The prefix has to be tested
    // first; the other order would give 220.
    QTest::newRow("analog before overview") << u"analogOverview"_s << 1.0 << 80.0;
    QTest::newRow("day number") << u"dayNumber"_s << 80.0 << 70.0;
    QTest::newRow("ring clock") << u"ringClock"_s << 80.0 << 70.0;
    QTest::newRow("cpu") << u"cpu"_s << 76.0 << 70.0;
    QTest::newRow("ram") << u"ram"_s << 76.0 << 70.0;
    QTest::newRow("claude gauge") << u"claudePlanUsageGauge"_s << 160.0 << 120.0;
    QTest::newRow("codex gauge") << u"codexUsageGauge"_s << 160.0 << 120.0;
    QTest::newRow("today overview") << u"todayOverview"_s << 180.0 << 220.0;
    QTest::newRow("shopify overview") << u"shopifyOverview"_s << 160.0 << 220.0;
    QTest::newRow("any overview") << u"someOverview"_s << 3.0 << 220.0;
    QTest::newRow("shopify trends") << u"shopifyTrends"_s << 160.0 << 220.0;
    QTest::newRow("github contributions") << u"analyticsGitHubContributions"_s << 160.0 << 220.0;
    // Zero is a valid fallback and must come back as zero, not be taken as "no width given".
    QTest::newRow("no rule keeps zero") << u"noSuchWidget"_s << 0.0 << 0.0;
    QTest::newRow("no rule keeps fraction") << u"weatherWind"_s << 123.5 << 123.5;
    QTest::newRow("empty kind") << QString() << 42.0 << 42.0;
    // Capital A misses the prefix rule, and the lower-case "overview" in the next row misses the
    // suffix rule, so both keep 7.
    QTest::newRow("prefix is case-sensitive") << u"AnalogMinimal"_s << 7.0 << 7.0;
    QTest::newRow("suffix is case-sensitive") << u"todayoverview"_s << 7.0 << 7.0;
    // "cpu" is matched as a whole name; a prefix match would wrongly shrink this chart from 160 to
    // 70.
    QTest::newRow("exact kinds only") << u"cpuChart"_s << 160.0 << 160.0;
}

void WidgetGroupTest::referenceWidth()
{
    QFETCH(QString, kind);
    QFETCH(double, fallback);
    QFETCH(double, expected);
    QCOMPARE(Catalog::referenceWidth(kind, fallback), expected);
}

// Compares complete definitions in order, so moving an entry fails just as changing a field does.
void WidgetGroupTest::extraItemsAreTheUngroupedRest()
{
    // Shared by the four integration entries at the end of the list.
    const QString chartSymbol = u"chart.line.uptrend.xyaxis"_s;
    // The third field is a category, not proof of membership: "Instagram Followers" has the
    // category "Social" although its kind is in no group. Do not derive group contents from it.
    const QList<WidgetDefinition> expected {
        { u"calendarMeeting"_s, u"Meetings"_s, u"Calendar"_s, u"calendar"_s, u"calendar"_s, QString(), 180 },
        { u"todayOverview"_s, u"Today Overview"_s, u"Calendar"_s, u"calendar"_s, u"calendar"_s, QString(),
          220 },
        { u"scratchNote"_s, u"Quick Note"_s, u"Productivity"_s, u"square.and.pencil"_s, u"notes"_s, QString(),
          170 },
        { u"battery"_s, u"Battery"_s, u"System"_s, u"battery.100"_s, u"metric"_s, QString(), 76 },
        { u"topApps"_s, u"App Switcher"_s, u"Apps & Files"_s, u"macwindow.on.rectangle"_s, u"windows"_s,
          QString(), 100 },
        { u"pinnedWindow"_s, u"Pinned Window"_s, u"Apps & Files"_s, u"pin.fill"_s, u"windows"_s, QString(),
          140 },
        { u"appFolder"_s, u"App Folder"_s, u"Apps & Files"_s, u"square.grid.2x2.fill"_s, u"apps"_s, QString(),
          76 },
        { u"openWindows"_s, u"Running Apps"_s, u"Apps & Files"_s, u"macwindow.on.rectangle"_s, u"apps"_s,
          QString(), 180 },
        { u"downloads"_s, u"Downloads"_s, u"Apps & Files"_s, u"folder.fill"_s, u"files"_s, QString(), 100 },
        { u"backgroundSound"_s, u"Background Sounds"_s, u"Media"_s, u"waveform"_s, u"sounds"_s, QString(),
          180 },
        { u"keyboardCleaner"_s, u"Keyboard Cleaner"_s, u"System"_s, u"keyboard"_s, u"keyboardCleaner"_s,
          QString(), 100 },
        { u"externalBattery"_s, u"Accessory Batteries"_s, u"System"_s, u"battery.100"_s,
          u"accessoryBattery"_s, QString(), 110 },
        { u"workflow"_s, u"Workflow"_s, u"Apps & Files"_s, u"square.stack.3d.up"_s, u"workflow"_s, QString(),
          110 },
        { u"revenueLemonSqueezy"_s, u"Lemon Squeezy"_s, u"Business"_s, chartSymbol, u"integration"_s,
          QString(), 160 },
        { u"socialInstagram"_s, u"Instagram Followers"_s, u"Social"_s, chartSymbol, u"integration"_s,
          u"SocialBrandInstagram"_s, 160 },
        { u"homeAssistant"_s, u"Home Assistant"_s, u"System"_s, chartSymbol, u"integration"_s, QString(),
          160 },
        { u"appleHome"_s, u"Apple Home"_s, u"System"_s, chartSymbol, u"integration"_s, QString(), 160 },
    };
    QCOMPARE(Catalog::extraItems(), expected);
}

// Shows that the library is a partition of the catalog: the three sets do not overlap and their
// sizes add up to the number of items.
void WidgetGroupTest::everyItemIsOfferedOnce()
{
    // Each catalog kind appears in exactly one place of the library: a group, "More Widgets",
    // or the "Apps" and "Folders" categories.
    const QSet<QString> appsAndFolders { u"applications"_s, u"trash"_s, u"appLauncher"_s,
                                         u"folderLauncher"_s };
    const QSet<QString> grouped = Catalog::referenceKinds();
    // Being a set, it would drop a repeated id, and the sum below would then fall short of the
    // catalog size.
    QSet<QString> extra;
    for (const WidgetDefinition &definition : Catalog::extraItems()) {
        extra.insert(definition.id);
    }
    // Without these three checks, a kind counted twice could hide one that is offered nowhere,
    // since the total would still match.
    QVERIFY(!extra.intersects(grouped));
    QVERIFY(!extra.intersects(appsAndFolders));
    QVERIFY(!grouped.intersects(appsAndFolders));
    // With the values expected above, this is 142 + 17 + 4 = 163. A new catalog item that is
    // placed nowhere in the library makes the right side larger and fails here.
    QCOMPARE(grouped.size() + extra.size() + appsAndFolders.size(), Catalog::items().size());
    // The four ids are typed by hand, so this catches one that no longer exists in the catalog.
    for (const QString &kind : appsAndFolders) {
        QVERIFY2(Catalog::contains(kind), qPrintable(kind));
    }
}

// The catalog is read with only a QCoreApplication present, so it must not need a GUI application.
QTEST_GUILESS_MAIN(WidgetGroupTest)

#include "WidgetGroupTest.moc"
