/*
 * Pins down the widget catalog at two stages: the raw base list, and the adjusted definitions that
 * items, find and lookup give out. The order tests walk the whole list and compare it with the
 * base list entry by entry, while the table tests pick out kinds whose name, category or width
 * follows a particular rule. Further tests cover unknown kinds, the list of categories and the
 * counting of lookups. The probe counters are shared by the whole process, so cleanup switches
 * them off and clears them before another test can see them.
 */
#include "model/catalog/Catalog.h"

#include "model/catalog/CatalogBaseList.h"
#include "model/diagnostics/ProbeCounters.h"
#include "support/WidgetDefinitionText.h"

#include <QSet>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

// Lets a WidgetDefinition be stored in a test data column and fetched again by
// adjustedDefinitions. The macro specialises a Qt template, so it belongs outside any namespace
// and before the first use of the type in a column.
Q_DECLARE_METATYPE(WidgetDefinition)

class CatalogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsAreInCatalogOrder();
    void familiesAppearInCatalogOrder();
    void baseListBeforeAdjustment_data();
    void baseListBeforeAdjustment();
    void adjustedDefinitions_data();
    void adjustedDefinitions();
    void findReturnsEveryItem();
    void unknownKindsGetFallback_data();
    void unknownKindsGetFallback();
    void findCountsLookupsOnlyWhileEnabled();
    void categoriesListGroupsBetweenFixedEntries();

    void cleanup();
};

// Qt Test calls this after each test function and each data row, also when a check has failed. A
// failed QCOMPARE returns from the test at once, so a reset written at the end of the counting
// test would be skipped and leave counting switched on.
void CatalogTest::cleanup()
{
    ProbeCounters::setEnabled(false);
    ProbeCounters::shared().reset();
}

void CatalogTest::itemsAreInCatalogOrder()
{
    // The size and three ids at fixed positions act as anchors. Adding, removing or moving a
    // widget means updating them here, for example index 96 when something is inserted before it.
    const QList<WidgetDefinition> &items = Catalog::items();
    QCOMPARE(items.size(), 163);
    QCOMPARE(items.first().id, u"digitalClock"_s);
    QCOMPARE(items.at(96).id, u"analyticsGitHub"_s);
    QCOMPARE(items.last().id, u"backgroundSounds"_s);

    QSet<QString> seen;
    for (const WidgetDefinition &definition : items) {
        // The id is the key for find and lookup, so two entries with the same one could not both
        // be reached. The message names the duplicate.
        QVERIFY2(!seen.contains(definition.id), qPrintable(definition.id));
        seen.insert(definition.id);
    }

    // The adjustment keeps the base list's order and kinds.
    const QList<WidgetDefinition> base = Catalog::detail::catalogBaseList();
    // Equal sizes have to be established first, because the loop uses the index of one list to
    // read the other.
    QCOMPARE(base.size(), items.size());
    for (qsizetype i = 0; i < base.size(); ++i) {
        QCOMPARE(items.at(i).id, base.at(i).id);
    }
}

void CatalogTest::familiesAppearInCatalogOrder()
{
    // Catches a family mistyped or assigned to the wrong table anywhere in the list.
    const QStringList expected { u"clock"_s,
                                 u"calendar"_s,
                                 u"progress"_s,
                                 u"reminders"_s,
                                 u"timer"_s,
                                 u"todos"_s,
                                 u"nativeNotes"_s,
                                 u"notes"_s,
                                 u"contacts"_s,
                                 u"water"_s,
                                 u"habit"_s,
                                 u"metric"_s,
                                 u"windows"_s,
                                 u"apps"_s,
                                 u"launcher"_s,
                                 u"files"_s,
                                 u"bookmarks"_s,
                                 u"search"_s,
                                 u"clipboard"_s,
                                 u"calculator"_s,
                                 u"converter"_s,
                                 u"color"_s,
                                 u"emoji"_s,
                                 u"screenshot"_s,
                                 u"voice"_s,
                                 u"toggles"_s,
                                 u"sounds"_s,
                                 u"keyboardCleaner"_s,
                                 u"accessoryBattery"_s,
                                 u"temperature"_s,
                                 u"audio"_s,
                                 u"music"_s,
                                 u"photos"_s,
                                 u"wallpaper"_s,
                                 u"airdrop"_s,
                                 u"workflow"_s,
                                 u"weather"_s,
                                 u"integration"_s,
                                 u"studio"_s,
                                 u"mail"_s,
                                 u"separator"_s,
                                 u"space"_s,
                                 u"processes"_s,
                                 u"appVolume"_s };
    // Collects each family where it first appears. A list is used instead of a set because the
    // sequence is what gets compared; a family that comes back further down adds nothing.
    QStringList families;
    for (const WidgetDefinition &definition : Catalog::items()) {
        if (!families.contains(definition.family)) {
            families.append(definition.family);
        }
    }
    QCOMPARE(families, expected);
}

// These are the values before adjustment, and several differ from what find returns. The ring
// clock is 80 wide here and 70 afterwards, remindersToday is still called Today's Reminders
// instead of Due Today, and dropbox is still in Apps & Files instead of System.
void CatalogTest::baseListBeforeAdjustment_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("width");

    QTest::newRow("ring clock is a compact clock")
        << u"ringClock"_s << u"Ring Clock"_s << u"Clocks"_s << 80.0;
    QTest::newRow("analog face") << u"analogClassicDark"_s << u"Analog Classic Dark"_s << u"Clocks"_s << 80.0;
    QTest::newRow("wide clock") << u"worldClockList"_s << u"World Clock List"_s << u"Clocks"_s << 150.0;
    QTest::newRow("own reminder name")
        << u"remindersToday"_s << u"Today's Reminders"_s << u"Productivity"_s << 180.0;
    QTest::newRow("network reading") << u"networkDownload"_s << u"Download Speed"_s << u"System"_s << 160.0;
    QTest::newRow("chart reading") << u"systemChart"_s << u"System Chart"_s << u"System"_s << 160.0;
    QTest::newRow("plain reading") << u"cpu"_s << u"CPU"_s << u"System"_s << 76.0;
    QTest::newRow("current weather") << u"weatherCurrent"_s << u"Weather"_s << u"Weather"_s << 92.0;
    QTest::newRow("other weather") << u"weatherWind"_s << u"Wind"_s << u"Weather"_s << 180.0;
    QTest::newRow("service reading") << u"dropbox"_s << u"Dropbox"_s << u"Apps & Files"_s << 160.0;
    QTest::newRow("layout entry") << u"dockSeparator"_s << u"Separator"_s << u"Layout"_s << 8.0;
}

void CatalogTest::baseListBeforeAdjustment()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(double, width);

    // Kept in a local variable because the iterator found below points into it.
    const QList<WidgetDefinition> base = Catalog::detail::catalogBaseList();
    const auto it = std::find_if(base.cbegin(), base.cend(), [&kind](const WidgetDefinition &definition) {
        return definition.id == kind;
    });
    // Stops the row when the kind is missing, since the end iterator must not be dereferenced
    // below.
    QVERIFY(it != base.cend());
    QCOMPARE(it->name, name);
    QCOMPARE(it->category, category);
    QCOMPARE(it->width, width);
}

// Each row spells out a complete definition, so a change to any field shows up. The values are
// matched by position: id, name, category, symbol, family, asset and width. The first six are
// strings, and swapping two of them still compiles.
void CatalogTest::adjustedDefinitions_data()
{
    QTest::addColumn<WidgetDefinition>("expected");

    const QString chartSymbol = u"chart.line.uptrend.xyaxis"_s;
    // Taking the definition as a function parameter allows the rows to be written in braces; a
    // braced list cannot stand to the right of the << operator.
    const auto row
        = [](const char *tag, const WidgetDefinition &definition) { QTest::newRow(tag) << definition; };

    // The base list gives this clock the compact width of 80, and the adjustment replaces it with
    // 70.
    row("reference width overrides clock width",
        { u"ringClock"_s, u"Ring Clock"_s, u"Clocks"_s, u"clock.fill"_s, u"clock"_s, QString(), 70 });
    row("library name",
        { u"calendar"_s, u"Today"_s, u"Calendar"_s, u"calendar"_s, u"calendar"_s, QString(), 180 });
    row("overview width without a group",
        { u"todayOverview"_s, u"Today Overview"_s, u"Calendar"_s, u"calendar"_s, u"calendar"_s, QString(),
          220 });
    row("youtube studio family",
        { u"youtubeStudio"_s, u"YouTube Studio"_s, u"Social"_s, chartSymbol, u"studio"_s,
          u"SocialBrandYouTube"_s, 160 });
    row("x studio family",
        { u"xStudio"_s, u"X Studio"_s, u"Social"_s, chartSymbol, u"studio"_s, u"SocialBrandX"_s, 160 });
    // The raw category is Layout; the adjustment changes it to System and leaves the width at 8.
    row("separator joins System",
        { u"dockSeparator"_s, u"Separator"_s, u"System"_s, u"line.3.horizontal"_s, u"separator"_s, QString(),
          8 });
    row("space joins System",
        { u"dockSpace"_s, u"Space"_s, u"System"_s, u"rectangle.dashed"_s, u"space"_s, QString(), 28 });
    row("ungrouped kind keeps its category",
        { u"scratchNote"_s, u"Quick Note"_s, u"Productivity"_s, u"square.and.pencil"_s, u"notes"_s, QString(),
          170 });
    row("ungrouped kind named like a group",
        { u"socialInstagram"_s, u"Instagram Followers"_s, u"Social"_s, chartSymbol, u"integration"_s,
          u"SocialBrandInstagram"_s, 160 });
    // The category moves from Apps & Files to System, while the family stays integration and the
    // width 160.
    row("group category replaces raw category",
        { u"dropbox"_s, u"Dropbox"_s, u"System"_s, chartSymbol, u"integration"_s, u"BrandDropbox"_s, 160 });
    // The name changes from Weather to Location, but the narrow width of 92 from the base list
    // survives. Other weather kinds, such as weatherWind below, keep 180.
    row("current weather width",
        { u"weatherCurrent"_s, u"Location"_s, u"Weather"_s, u"cloud.sun.fill"_s, u"weather"_s, QString(),
          92 });
    row("other weather width",
        { u"weatherWind"_s, u"Wind"_s, u"Weather"_s, u"cloud.sun.fill"_s, u"weather"_s, QString(), 180 });
    row("plain reading width",
        { u"storage"_s, u"Storage"_s, u"System"_s, u"internaldrive"_s, u"metric"_s, QString(), 76 });
    row("network reading width",
        { u"networkDownload"_s, u"Download Speed"_s, u"System"_s, u"arrow.down"_s, u"metric"_s, QString(),
          160 });
    // Narrower than other plain readings: storage and cpu are 76 wide, this one 70.
    row("memory renamed and narrowed",
        { u"ram"_s, u"RAM"_s, u"System"_s, u"memorychip"_s, u"metric"_s, QString(), 70 });
    row("mail kind",
        { u"mailLatest"_s, u"Latest Mail"_s, u"Mail"_s, u"envelope.fill"_s, u"mail"_s, QString(), 160 });
    row("mail summary",
        { u"mailUnreadSummary"_s, u"Mail Unread"_s, u"Mail"_s, u"envelope.fill"_s, u"mail"_s, QString(),
          160 });
    // Category and family are independent. This kind is listed under Mail like mailLatest, yet it
    // belongs to the integration family and has the chart symbol.
    row("gmail is an integration",
        { u"gmailLatest"_s, u"Latest Gmail"_s, u"Mail"_s, chartSymbol, u"integration"_s, u"BrandGmail"_s,
          160 });
    // A service without a picture has an empty asset name and keeps the chart symbol.
    row("service without asset",
        { u"revenueLemonSqueezy"_s, u"Lemon Squeezy"_s, u"Business"_s, chartSymbol, u"integration"_s,
          QString(), 160 });
    row("revenue width",
        { u"revenuePolar"_s, u"Polar"_s, u"Finance"_s, chartSymbol, u"integration"_s, u"BrandPolar"_s, 148 });
    row("timer with own symbol",
        { u"timer"_s, u"Timer"_s, u"Clocks"_s, u"hourglass"_s, u"timer"_s, QString(), 130 });
    // Name and category both change, from Today's Reminders in Productivity to Due Today in
    // Reminders. The width stays at 180.
    row("reminders renamed",
        { u"remindersToday"_s, u"Due Today"_s, u"Reminders"_s, u"checklist"_s, u"reminders"_s, QString(),
          180 });
    row("asset on a single entry",
        { u"wallpaper"_s, u"Wallpaper"_s, u"Photos"_s, u"photo.on.rectangle"_s, u"wallpaper"_s,
          u"BrandBackgroundsSupply"_s, 110 });
    row("now playing width",
        { u"nowPlayingMini"_s, u"Now Playing Mini"_s, u"Media"_s, u"music.note"_s, u"music"_s, QString(),
          64 });
    row("late single entry",
        { u"analyticsSimpleAnalyticsChart"_s, u"Simple Analytics Chart"_s, u"Analytics"_s,
          u"chart.xyaxis.line"_s, u"integration"_s, u"BrandSimpleAnalytics"_s, 180 });
    row("last entry",
        { u"backgroundSounds"_s, u"Background Sounds"_s, u"Media"_s, u"waveform"_s, u"sounds"_s, QString(),
          180 });
}

void CatalogTest::adjustedDefinitions()
{
    QFETCH(WidgetDefinition, expected);
    QCOMPARE(Catalog::find(expected.id), expected);
}

// Sends each listed id back through find, contains and lookup, which would expose an id that leads
// to the wrong entry or to none.
void CatalogTest::findReturnsEveryItem()
{
    for (const WidgetDefinition &definition : Catalog::items()) {
        QCOMPARE(Catalog::find(definition.id), definition);
        QVERIFY(Catalog::contains(definition.id));
        const WidgetDefinition *listed = Catalog::lookup(definition.id);
        // A null pointer ends the test here, before the next line dereferences it.
        QVERIFY(listed);
        QCOMPARE(*listed, definition);
        // The catalog's own entry, not a copy made for the caller.
        QCOMPARE(Catalog::lookup(definition.id), listed);
    }
}

// Ids have to match exactly: neither letter case nor surrounding space is forgiven, so "cpu " is
// as unknown as a made-up name.
void CatalogTest::unknownKindsGetFallback_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("unknown") << u"noSuchWidget"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("different case") << u"DigitalClock"_s;
    QTest::newRow("all capitals") << u"CALENDAR"_s;
    QTest::newRow("trailing space") << u"cpu "_s;
}

void CatalogTest::unknownKindsGetFallback()
{
    QFETCH(QString, kind);

    const WidgetDefinition expected { kind, kind, u"Other"_s, u"square"_s, u"integration"_s, QString(), 140 };
    QCOMPARE(Catalog::find(kind), expected);
    QVERIFY(!Catalog::contains(kind));
    QVERIFY(!Catalog::lookup(kind));
}

// Runs the same calls first with counting off, then with it on. The expected total grows step by
// step: 1 after a hit, 3 after two misses, 5 after two calls of lookup, and still 5 after contains
// and items.
void CatalogTest::findCountsLookupsOnlyWhileEnabled()
{
    const QString key = toString(Probe::catalogLookup);

    ProbeCounters::setEnabled(false);
    ProbeCounters::shared().reset();
    Catalog::find(u"cpu"_s);
    Catalog::find(u"noSuchWidget"_s);
    QCOMPARE(ProbeCounters::shared().snapshot().value(key), 0);

    ProbeCounters::setEnabled(true);
    // Clearing after switching on gives the exact totals below a known start of zero.
    ProbeCounters::shared().reset();
    Catalog::find(u"cpu"_s);
    QCOMPARE(ProbeCounters::shared().snapshot().value(key), 1);
    // A miss counts like a hit, and so does an empty kind, since both are still searches.
    Catalog::find(u"noSuchWidget"_s);
    Catalog::find(QString());
    QCOMPARE(ProbeCounters::shared().snapshot().value(key), 3);
    Catalog::lookup(u"cpu"_s);
    Catalog::lookup(u"noSuchWidget"_s);
    QCOMPARE(ProbeCounters::shared().snapshot().value(key), 5);

    // Validity checks are not lookups for display and must not inflate the benchmark's figure.
    Catalog::contains(u"cpu"_s);
    Catalog::items();
    QCOMPARE(ProbeCounters::shared().snapshot().value(key), 5);
}

// The sequence is part of the check. The list is not simply the set of categories found on
// widgets: scratchNote keeps Productivity and revenueLemonSqueezy keeps Business, and neither name
// appears here.
void CatalogTest::categoriesListGroupsBetweenFixedEntries()
{
    const QStringList expected { u"All Widgets"_s, u"Apps"_s,        u"Folders"_s, u"Social"_s,
                                 u"Finance"_s,     u"Commerce"_s,    u"Stocks"_s,  u"Crypto"_s,
                                 u"AI"_s,          u"Analytics"_s,   u"Clocks"_s,  u"Calendar"_s,
                                 u"Reminders"_s,   u"Tasks"_s,       u"Phone"_s,   u"Media"_s,
                                 u"Photos"_s,      u"System"_s,      u"Weather"_s, u"Mail"_s,
                                 u"Notes"_s,       u"More Widgets"_s };
    QCOMPARE(Catalog::categories(), expected);
}

QTEST_GUILESS_MAIN(CatalogTest)

#include "CatalogTest.moc"
