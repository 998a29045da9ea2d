/*
 * Checks how a query and its source data become the command bar's items, by comparing whole
 * CommandItem values or chosen fields with written-out expectations. The sources are called
 * directly, without a bar model, clock or file on disk. Web, calculation and symbol items depend
 * on the query alone, while app, widget and clipboard items are made from lists handed in. The
 * last test puts the sources together in one corpus and checks the order in which their items come
 * out. The class has no fields, so a test takes nothing over from the one before it.
 */
#include "services/commandbar/CommandSources.h"

#include "model/catalog/Catalog.h"
#include "model/commandbar/SymbolTable.h"
#include "support/LocaleVariables.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The id is new on every call, so a test that needs it must read it back from the entry. The date
// is fixed and does not follow the clock.
ClipboardEntry copied(const QString &value, ClipboardEntry::Kind kind = ClipboardEntry::Kind::text)
{
    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.kind = kind;
    entry.value = value;
    entry.added = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    return entry;
}

// Keeps the order of the items, so comparing the result checks their order as well as which ones
// are there.
QStringList idsIn(const QList<CommandItem> &items)
{
    QStringList ids;
    for (const CommandItem &item : items) {
        ids.append(item.id);
    }
    return ids;
}

} // namespace

class CommandSourcesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot ending in _data first and then runs its namesake once for each row; the
    // two names must stay paired.
    void webItems_data();
    void webItems();
    void calculation();
    void calculationTakesTheUsersNumberFormat_data();
    void calculationTakesTheUsersNumberFormat();
    void symbols_data();
    void symbols();
    void symbolItemsCarryTheirWords();
    void clipboardItems();
    void clipboardTitles_data();
    void clipboardTitles();
    void appsAndWidgets();
    void gathersInTheBarsOrder();
};

void CommandSourcesTest::webItems_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<CommandItem>("item");

    const auto web = [](const QString &id, const QString &title, const QString &subtitle,
                        const QString &symbol, const QString &payload) {
        // The fields are filled by position: path is left empty before the payload, and the
        // closing 0 is sourceRank. A field added in the middle of CommandItem would shift the
        // values after it.
        return CommandItem { id, CommandItem::Kind::web, title, subtitle, symbol, {}, payload, {}, 0 };
    };
    QTest::newRow("address as typed") << u" example.COM/Path "_s
                                      << web(u"web:https://example.COM/Path"_s, u"example.COM/Path"_s,
                                             u"Open"_s, u"globe"_s, u"https://example.COM/Path"_s);
    // The space becomes %20 and the ampersand %26. Left as it is, the ampersand would end the q
    // parameter and the search would be for "a b" alone.
    QTest::newRow("search, encoded") << u"a b&c"_s
                                     << web(u"web:search"_s, u"Search the web for “\u2068a b&c\u2069”"_s,
                                            u"duckduckgo.com"_s, u"magnifyingglass"_s,
                                            u"https://duckduckgo.com/?q=a%20b%26c"_s);
    // A plain "+" in a query reads as a space to the search engine.
    QTest::newRow("plus signs and other scripts")
        << u"c++ \u00FC"_s
        << web(u"web:search"_s, u"Search the web for “\u2068c++ \u00FC\u2069”"_s, u"duckduckgo.com"_s,
               u"magnifyingglass"_s, u"https://duckduckgo.com/?q=c%2B%2B%20%C3%BC"_s);
    // The title isolates the query, so that one written right to left keeps the sentence's
    // order; what is searched for is the query as typed.
    QTest::newRow("a query written right to left")
        << u"\u05E9\u05DC\u05D5\u05DD"_s
        << web(u"web:search"_s, u"Search the web for “\u2068\u05E9\u05DC\u05D5\u05DD\u2069”"_s,
               u"duckduckgo.com"_s, u"magnifyingglass"_s,
               u"https://duckduckgo.com/?q=%D7%A9%D7%9C%D7%95%D7%9D"_s);
}

void CommandSourcesTest::webItems()
{
    QFETCH(QString, query);
    QFETCH(CommandItem, item);
    QCOMPARE(CommandSources::web(query), std::optional<CommandItem>(item));
    // Blanks alone give no item, not a search for nothing. This does not depend on the row and is
    // simply repeated with each.
    QVERIFY(!CommandSources::web(u" \t"_s));
}

void CommandSourcesTest::calculation()
{
    const CommandItem four { u"calc:4"_s,
                             CommandItem::Kind::calculation,
                             u"4"_s,
                             u"2+2 · copy"_s,
                             u"equal.square"_s,
                             {},
                             u"4"_s,
                             {},
                             0 };
    // The blanks around the sum are gone from the subtitle too, and the id is built from the
    // result, not from what was typed.
    QCOMPARE(CommandSources::calculation(u" 2+2\t"_s), std::optional<CommandItem>(four));
    QVERIFY(!CommandSources::calculation(u"hello"_s));
    // A division by zero parses as a sum but has no result to show, so it gives no item, just as
    // plain words do.
    QVERIFY(!CommandSources::calculation(u"10/0"_s));
}

// The result shown and copied is written as the user's numbers are (LC_NUMERIC), whatever
// language the texts are in.
void CommandSourcesTest::calculationTakesTheUsersNumberFormat_data()
{
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QString>("copied");

    // With neither LC_ALL nor LC_NUMERIC set, LANG decides the number format; LC_MESSAGES must not
    // touch it.
    QTest::newRow("German formats, English texts")
        << u"LANG=de_DE.UTF-8 LC_MESSAGES=en_US.UTF-8"_s << u"1.000.000,5"_s;
    QTest::newRow("French numbers, German dates, English texts")
        << u"LANG=en_US.UTF-8 LC_TIME=de_DE.UTF-8 LC_NUMERIC=fr_FR.UTF-8"_s << u"1\u202F000\u202F000,5"_s;
    QTest::newRow("LC_ALL over LC_NUMERIC")
        << u"LANG=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8 LC_ALL=en_US.UTF-8"_s << u"1,000,000.5"_s;
}

void CommandSourcesTest::calculationTakesTheUsersNumberFormat()
{
    QFETCH(QString, variables);
    QFETCH(QString, copied);
    // Has to stand before the calculation, which is expected to write its result by these
    // variables.
    const LocaleVariables set(variables);
    // The result, 1000000.5, has two group separators and a decimal mark, so a wrong choice of
    // locale shows in either. A small whole number would look the same in all three rows.
    const std::optional<CommandItem> item = CommandSources::calculation(u"2000001/2"_s);
    QVERIFY(item);
    QCOMPARE(item->title, copied);
    QCOMPARE(item->payload, copied);
}

void CommandSourcesTest::symbols_data()
{
    QTest::addColumn<QString>("query");
    // Positions in the table, from 1.
    QTest::addColumn<QList<int>>("entries");

    // Positions rise within each row: matches come in table order, with no precedence for a
    // keyword over a name.
    QTest::newRow("arrow: six by keyword, two by name")
        << u"arrow"_s << QList { 44, 45, 46, 47, 48, 49, 75, 76 };
    // The query may match inside a word: "eyes" contains "yes".
    QTest::newRow("yes: three by keyword, two by eyes") << u"yes"_s << QList { 5, 9, 15, 22, 41 };
    QTest::newRow("key") << u"key"_s << QList { 33, 73, 74, 75, 76, 77, 78 };
    QTest::newRow("sign") << u"sign"_s << QList { 58, 59, 60, 61, 67, 68, 69, 70, 71, 72, 73 };
    QTest::newRow("part of a keyword") << u"cel"_s << QList { 26 };
    QTest::newRow("trimmed and lowercased") << u"  THUMBS "_s << QList { 15, 16 };
    // Two characters are enough for a search, whereas the single letter further down finds
    // nothing, although "a" occurs in words such as "heart".
    QTest::newRow("ok") << u"ok"_s << QList { 15 };
    QTest::newRow("heart") << u"heart"_s << QList { 5, 23 };
    QTest::newRow("one character") << u" a "_s << QList<int>();
    QTest::newRow("no symbol") << u"report"_s << QList<int>();
}

void CommandSourcesTest::symbols()
{
    QFETCH(QString, query);
    QFETCH(QList<int>, entries);
    // The rows name entries by position, so an entry added to or removed from the table can shift
    // them. This fails first and points to the table, not to the matching.
    QCOMPARE(SymbolTable::entries().size(), 78);
    QStringList expected;
    for (const int position : std::as_const(entries)) {
        // Positions count from 1 and the list from 0: position 44 is read at index 43.
        expected.append(u"symbol:"_s + SymbolTable::entries().at(position - 1).character);
    }
    QCOMPARE(idsIn(CommandSources::symbols(query)), expected);
}

void CommandSourcesTest::symbolItemsCarryTheirWords()
{
    const QList<CommandItem> hearts = CommandSources::symbols(u"red heart"_s);
    QCOMPARE(hearts.size(), 1);
    const CommandItem heart = hearts.constFirst();
    // The presentation selector is part of what is copied.
    QCOMPARE(heart.payload, u"\u2764\uFE0F"_s);
    QCOMPARE(heart.payload.toUcs4().size(), 2);
    QCOMPARE(heart.title, heart.payload);
    QCOMPARE(heart.subtitle, u"red heart · copy"_s);
    // The name comes first and further words follow it. Repeats are kept, so "heart" and "red"
    // each stand twice.
    QCOMPARE(heart.matchText, u"red heart heart love red"_s);
    QCOMPARE(heart.kind, CommandItem::Kind::symbol);
    QVERIFY(heart.symbol.isEmpty() && heart.path.isEmpty());
}

void CommandSourcesTest::clipboardItems()
{
    // Four entries at indexes 0 to 3, of which only the first can give an item: then come a
    // picture, a copy of nothing but blanks, and an empty one.
    QList<ClipboardEntry> entries { copied(u"newest"_s), copied(QString(), ClipboardEntry::Kind::image),
                                    copied(u" \n\t\r\n"_s), copied(QString()) };
    // Starts at 4, so the number in each text is also the entry's index. Indexes 4 to 31 add 28
    // items to "newest", which makes the 29 expected below.
    for (int i = entries.size(); i < 32; ++i) {
        entries.append(copied(u"entry %1"_s.arg(i)));
    }
    const QList<CommandItem> items = CommandSources::clipboard(entries);
    // The picture and the blank copies give nothing, yet count for the positions.
    QCOMPARE(items.size(), 29);
    const CommandItem &newest = items.constFirst();
    // The id is the entry's UUID in capitals without braces. The parentheses around the expected
    // item are needed because the preprocessor would otherwise split the macro's arguments at the
    // commas inside the braces.
    QCOMPARE(newest,
             (CommandItem { u"clip:"_s + entries.at(0).id.toString(QUuid::WithoutBraces).toUpper(),
                            CommandItem::Kind::clipboard,
                            u"newest"_s,
                            u"Copy"_s,
                            u"doc.on.clipboard"_s,
                            {},
                            u"newest"_s,
                            {},
                            0.3 }));
    QCOMPARE(items.at(1).title, u"entry 4"_s);
    // The rank starts at 0.3 and drops by 0.01 for each index in the history. This is the second
    // item but has index 4, so its rank is 0.26, not 0.29.
    QCOMPARE(items.at(1).sourceRank, 4 * -0.01 + 0.3);
    QCOMPARE(items.at(26).title, u"entry 29"_s);
    // Item 26 is the entry at index 29, the last with a rank above zero: 0.3 - 0.29 = 0.01.
    QVERIFY(items.at(26).sourceRank > 0);
    QCOMPARE(items.at(27).title, u"entry 30"_s);
    QCOMPARE(items.at(27).sourceRank, 0.0);
    // Index 31 would come to -0.01; the rank stops at zero instead. The entry still gives an item.
    QCOMPARE(items.at(28).sourceRank, 0.0);
}

void CommandSourcesTest::clipboardTitles_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("title");

    QTest::newRow("two lines") << u"first\nsecond"_s << u"first second"_s;
    // The no-break space is trimmed like the other blanks.
    QTest::newRow("blanks and line breaks at the ends") << u"\n\u00A0 text \r\n\n"_s << u"text"_s;
    QTest::newRow("500 characters") << QString(500, u'x') << QString(120, u'x');
    // With its line feed replaced, a CR LF pair is two characters.
    QTest::newRow("CR LF inside") << u"a\r\n"_s + QString(200, u'b') << u"a\r "_s + QString(117, u'b');
    // Each letter with its combining accent is two UTF-16 units but counts as one character. The
    // title therefore holds 240 units, and the cut never parts a letter from its accent.
    QTest::newRow("long characters") << u"e\u0301"_s.repeated(300) << u"e\u0301"_s.repeated(120);
}

void CommandSourcesTest::clipboardTitles()
{
    QFETCH(QString, value);
    QFETCH(QString, title);
    const QList<CommandItem> items = CommandSources::clipboard({ copied(value) });
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.constFirst().title, title);
    // Trimming, joining lines and shortening apply to the title alone; what gets copied is the
    // entry's full text.
    QCOMPARE(items.constFirst().payload, value);
}

void CommandSourcesTest::appsAndWidgets()
{
    const QList<CommandItem> apps
        = CommandSources::apps({ { u"/usr/share/applications/org.gnome.Maps.desktop"_s, u"Maps"_s } });
    // The path of the desktop entry serves twice, in the id and as the path, while the payload
    // stays empty.
    QCOMPARE(apps,
             (QList { CommandItem { u"app:/usr/share/applications/org.gnome.Maps.desktop"_s,
                                    CommandItem::Kind::app,
                                    u"Maps"_s,
                                    u"Application"_s,
                                    u"app"_s,
                                    u"/usr/share/applications/org.gnome.Maps.desktop"_s,
                                    {},
                                    {},
                                    0 } }));
    QVERIFY(CommandSources::apps({}).isEmpty());

    const QList<CommandItem> widgets = CommandSources::widgets(Catalog::items());
    QCOMPARE(widgets.size(), Catalog::items().size());
    const WidgetDefinition &first = Catalog::items().constFirst();
    // A widget is the other way round: it has no path, and its payload is the bare catalog id
    // without the "widget:" prefix.
    QCOMPARE(widgets.constFirst(),
             (CommandItem { u"widget:"_s + first.id,
                            CommandItem::Kind::widget,
                            first.name,
                            u"Add to dock · "_s + first.category,
                            first.symbol,
                            {},
                            first.id,
                            {},
                            0 }));
}

void CommandSourcesTest::gathersInTheBarsOrder()
{
    CommandSources::Corpus corpus;
    corpus.apps = { { u"/a.desktop"_s, u"Alpha"_s } };
    corpus.widgets = { Catalog::items().constFirst() };
    corpus.clipboard = QList { copied(u"copied"_s) };
    corpus.files = { CommandItem {
        u"file:/f"_s, CommandItem::Kind::file, u"f"_s, u"/"_s, u"doc"_s, u"/f"_s, {}, {}, 0.25 } };

    // Neither "Alpha" nor "copied" matches "3*4", yet both are expected: apps, widgets, clipboard
    // entries and files are passed on without being matched against the query.
    const QList<CommandItem> all = CommandSources::candidates(u"3*4"_s, corpus);
    const QStringList kinds { u"calc:12"_s, u"app:/a.desktop"_s,
                              u"widget:"_s + corpus.widgets.constFirst().id };
    QCOMPARE(idsIn(all).mid(0, 3), kinds);
    // The rest of this id is a random UUID, so only its prefix can be checked.
    QVERIFY(all.at(3).id.startsWith(u"clip:"_s));
    QCOMPARE(idsIn(all).mid(4), (QStringList { u"file:/f"_s, u"web:search"_s }));

    // Symbols come after the widgets.
    QCOMPARE(idsIn(CommandSources::candidates(u"ok"_s, corpus)).at(2), u"symbol:\U0001F44D"_s);

    // Without the clipboard history no clipboard item; an empty query asks the calculation alone.
    corpus.clipboard.reset();
    // The six items from before less the clipboard one. An unset history is a state of its own,
    // different from a list without entries.
    QCOMPARE(CommandSources::candidates(u"3*4"_s, corpus).size(), 5);
    QVERIFY(CommandSources::candidates(QString(), corpus).isEmpty());
}

// Creates no application object, so a test added here cannot count on an event loop.
QTEST_APPLESS_MAIN(CommandSourcesTest)
#include "CommandSourcesTest.moc"
