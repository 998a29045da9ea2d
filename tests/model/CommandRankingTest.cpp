/*
 * Checks how the command bar scores, orders and cuts its items for a query. The tests first pin
 * the match score of one title, then the order that comes from scores, source ranks, past use and
 * ids, and at last the cut at a limit. Past use comes from CommandUsage, whose boost fades with
 * age, so a fixed "now" is passed in throughout. The final test compares ranking from texts folded
 * beforehand with ranking the plain list; both must give the same order.
 */
#include "model/commandbar/CommandRanking.h"

#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// `sourceRank` and `matchText` default to none, so a row gives them only where they matter. An
// empty match text means that the title is matched.
CommandItem rankedItem(const QString &id, CommandItem::Kind kind, const QString &title, double sourceRank = 0,
                       const QString &matchText = {})
{
    CommandItem item;
    item.id = id;
    item.kind = kind;
    item.title = title;
    item.matchText = matchText;
    item.sourceRank = sourceRank;
    return item;
}

// Reduces a result to its ids, so that a failed comparison prints something readable.
QStringList idsOf(const QList<CommandItem> &items)
{
    QStringList ids;
    for (const CommandItem &item : items) {
        ids.append(item.id);
    }
    return ids;
}

// A fixed instant keeps the ages, and so the boosts, the same whenever the tests run.
const QDateTime rankingNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

} // namespace

class CommandRankingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchScores_data();
    void matchScores();
    void ranksByScoreThenId_data();
    void ranksByScoreThenId();
    void boosts_data();
    void boosts();
    void usageLiftsAnItem();
    void cutsAtTheLimit_data();
    void cutsAtTheLimit();
    void aListIsFoldedOnce_data();
    void aListIsFoldedOnce();
};

void CommandRankingTest::matchScores_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("matchText");
    // Negative: no match.
    QTest::addColumn<double>("score");

    QTest::newRow("prefix in other case") << u"SAF"_s << u"Safari"_s << QString() << 0.9;
    QTest::newRow("equal") << u"safari"_s << u"Safari"_s << QString() << 1.0;
    // Tabs, spaces and no-break spaces are trimmed from both ends of the query. The next row shows
    // that a line break isn't, so it has to match and fails.
    QTest::newRow("blanks around the query") << u"\t safari\u00A0"_s << u"Safari"_s << QString() << 1.0;
    QTest::newRow("a line break is not trimmed") << u"safari\n"_s << u"Safari"_s << QString() << -1.0;
    QTest::newRow("word prefix") << u"studio"_s << u"Visual Studio Code"_s << QString() << 0.75;
    QTest::newRow("last word") << u"code"_s << u"Visual Studio Code"_s << QString() << 0.75;
    QTest::newRow("word after a point") << u"txt"_s << u"notes.txt"_s << QString() << 0.75;
    QTest::newRow("word after an underscore") << u"fi"_s << u"my_file"_s << QString() << 0.75;
    // v, s and c at 0, 2 and 14 of 18 characters.
    QTest::newRow("abbreviation") << u"vsc"_s << u"Visual Studio Code"_s << QString() << 0.298;
    // s, f and r lie at 0, 2 and 4, so 3 letters span 5 characters: 0.1 + 0.315 * 3 / 5 + 0.135 =
    // 0.424.
    QTest::newRow("letters in order") << u"sfr"_s << u"Safari"_s << QString() << 0.424;
    // No word starts with the whole query; the greedy search takes the s of "Visual": 11
    // characters from 2 to 17.
    QTest::newRow("query over two words") << u"studio code"_s << u"Visual Studio Code"_s << QString()
                                          << 0.1 + 0.315 * 11 / 16 + 0.135 * (1 - 2.0 / 18);
    // A blank query matches whatever the title is, even an empty one, with the middle score of
    // 0.5.
    QTest::newRow("blank query") << u"   "_s << u"Anything"_s << QString() << 0.5;
    QTest::newRow("blank query, empty title") << QString() << QString() << QString() << 0.5;
    QTest::newRow("letters not in order") << u"xyz"_s << u"notes.txt"_s << QString() << -1.0;
    QTest::newRow("empty title") << u"a"_s << QString() << QString() << -1.0;
    // The fourth word of the match text starts with "love", hence 0.75; the title has no letters
    // to match.
    QTest::newRow("match text instead of the title")
        << u"love"_s << u"\u2764\uFE0F"_s << u"red heart heart love red"_s << 0.75;
    // Even an equal title doesn't count once there is a match text.
    QTest::newRow("title ignored beside a match text") << u"safari"_s << u"Safari"_s << u"browser"_s << -1.0;
    // Query and title are brought to the same composed form first, so it makes no difference which
    // of them has the accent as a separate mark.
    QTest::newRow("decomposed title, composed query")
        << u"caf\u00E9"_s << u"Cafe\u0301 Noir"_s << QString() << 0.9;
    QTest::newRow("composed title, decomposed query")
        << u"CAFE\u0301"_s << u"caf\u00E9"_s << QString() << 1.0;
    // An accented letter is a character of its own, not a plain letter with something after it.
    QTest::newRow("plain letter against an accented one")
        << u"cafe"_s << u"Cafe\u0301"_s << QString() << -1.0;
    // a and the emoji at 2 and 5 of 6 characters (7 UTF-16 code units).
    QTest::newRow("emoji counted as one character") << u"a\U0001F44D"_s << u"x a b\U0001F44D"_s << QString()
                                                    << 0.1 + 0.315 * 2 / 4 + 0.135 * (1 - 2.0 / 6);
}

void CommandRankingTest::matchScores()
{
    QFETCH(QString, query);
    QFETCH(QString, title);
    QFETCH(QString, matchText);
    QFETCH(double, score);

    const std::optional<double> found = CommandRanking::matchScore(
        query, rankedItem(u"app:/x"_s, CommandItem::Kind::app, title, 0, matchText));
    // The negative score in a row only marks "no match"; matchScore() itself then returns an empty
    // optional.
    if (score < 0) {
        QVERIFY2(!found, qPrintable(QString::number(found.value_or(-1))));
        return;
    }
    QVERIFY(found);
    // The tolerance lets the rows give scores to three decimals, such as 0.298.
    QVERIFY2(std::fabs(*found - score) < 0.0005, qPrintable(QString::number(*found)));
}

void CommandRankingTest::ranksByScoreThenId_data()
{
    using Kind = CommandItem::Kind;
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<CommandItem>>("items");
    QTest::addColumn<QStringList>("ranked");

    // "zzz" doesn't match "goo", yet the item stays and comes before "goodies", which scores 0.9
    // as a prefix. Web items are thus not dropped for failing to match.
    QTest::newRow("web item that does not match above one that only starts with the query")
        << u"goo"_s
        << QList { rankedItem(u"web:a"_s, Kind::web, u"goodies"_s),
                   rankedItem(u"web:b"_s, Kind::web, u"zzz"_s) }
        << QStringList { u"web:b"_s, u"web:a"_s };
    // The calculation's title doesn't match "4" either, but it comes before an app whose title is
    // equal to the query. A file that doesn't match is dropped.
    QTest::newRow("calculation first, unmatched kinds dropped")
        << u"4"_s
        << QList { rankedItem(u"app:/A"_s, Kind::app, u"4"_s),
                   rankedItem(u"calc:4"_s, Kind::calculation, u"x"_s),
                   rankedItem(u"file:/f"_s, Kind::file, u"none"_s) }
        << QStringList { u"calc:4"_s, u"app:/A"_s };
    // The input is in the opposite order, so the result can't come from a stable sort that leaves
    // ties alone.
    QTest::newRow("equal scores by id")
        << u"notes"_s
        << QList { rankedItem(u"app:/Applications/B.app"_s, Kind::app, u"Notes"_s),
                   rankedItem(u"app:/Applications/A.app"_s, Kind::app, u"Notes"_s) }
        << QStringList { u"app:/Applications/A.app"_s, u"app:/Applications/B.app"_s };
    // UTF-16 order would put the emoji (a surrogate pair) before U+FFFD.
    QTest::newRow("ids compared by scalar")
        << u"x"_s
        << QList { rankedItem(u"symbol:\U0001F600"_s, Kind::symbol, u"x"_s),
                   rankedItem(u"symbol:\uFFFD"_s, Kind::symbol, u"x"_s) }
        << QStringList { u"symbol:\uFFFD"_s, u"symbol:\U0001F600"_s };
    // The matches are equal here, so the kind's weight and the source rank decide. The two apps
    // tie and are ordered by id, and the one with an empty title is kept.
    QTest::newRow("blank query keeps all: half the weight plus the source rank")
        << u" "_s
        << QList { rankedItem(u"file:/f"_s, Kind::file, u"f"_s, 0.25),
                   rankedItem(u"widget:w"_s, Kind::widget, u"w"_s),
                   rankedItem(u"app:/a"_s, Kind::app, u"a"_s), rankedItem(u"app:/e"_s, Kind::app, QString()) }
        << QStringList { u"app:/a"_s, u"app:/e"_s, u"file:/f"_s, u"widget:w"_s };
    // Both titles start with the query and score 0.9, so the source ranks of 0.3 and 0.29 settle
    // the order.
    QTest::newRow("source rank breaks a tie of matches")
        << u"clip"_s
        << QList { rankedItem(u"clip:1"_s, Kind::clipboard, u"clip one"_s, 0.29),
                   rankedItem(u"clip:0"_s, Kind::clipboard, u"clip two"_s, 0.3) }
        << QStringList { u"clip:0"_s, u"clip:1"_s };
}

void CommandRankingTest::ranksByScoreThenId()
{
    QFETCH(QString, query);
    QFETCH(QList<CommandItem>, items);
    QFETCH(QStringList, ranked);
    // The usage is empty, so no boost takes part, and the limit of 12 is larger than any row's
    // list, so nothing is cut.
    QCOMPARE(idsOf(CommandRanking::rank(items, query, {}, rankingNow, 12)), ranked);
}

// The expected boost is log2(1 + count), at most 2, halved for each week since the last use. Three
// uses two weeks ago give 2 * 0.25 = 0.5.
void CommandRankingTest::boosts_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<double>("boost");

    QTest::newRow("one use now") << qint64(1) << qint64(0) << 1.0;
    QTest::newRow("two uses now") << qint64(2) << qint64(0) << std::log2(3.0);
    QTest::newRow("three uses now") << qint64(3) << qint64(0) << 2.0;
    // log2(41) is above 5, but the boost stops at 2, the value reached with three uses.
    QTest::newRow("many uses now") << qint64(40) << qint64(0) << 2.0;
    QTest::newRow("one use a week ago") << qint64(1) << qint64(7 * 86400) << 0.5;
    QTest::newRow("three uses two weeks ago") << qint64(3) << qint64(14 * 86400) << 0.5;
    QTest::newRow("no use") << qint64(0) << qint64(0) << 0.0;
    QTest::newRow("negative count") << qint64(-2) << qint64(0) << 0.0;
    // A negative age puts the use a day ahead of now. It counts as age zero, or the halving would
    // turn into growth and give more than 1.
    QTest::newRow("a use in the future counts as now") << qint64(1) << qint64(-86400) << 1.0;
    // Adding 1 to this count as an integer would overflow, so the row makes sure the largest count
    // still gives the capped value.
    QTest::newRow("count at the limit") << std::numeric_limits<qint64>::max() << qint64(0) << 2.0;
}

void CommandRankingTest::boosts()
{
    QFETCH(qint64, count);
    QFETCH(qint64, secondsAgo);
    QFETCH(double, boost);
    const CommandUsage::Record record { count, CommandUsage::seconds(rankingNow.addSecs(-secondsAgo)) };
    QCOMPARE(CommandUsage::boost(&record, rankingNow), boost);
    // An item that was never used has no record; a null pointer stands for that and gives no
    // boost.
    QCOMPARE(CommandUsage::boost(nullptr, rankingNow), 0.0);
}

void CommandRankingTest::usageLiftsAnItem()
{
    const QList<CommandItem> items { rankedItem(u"app:/Safari"_s, CommandItem::Kind::app, u"Safari"_s),
                                     rankedItem(u"app:/Sfr Tool"_s, CommandItem::Kind::app, u"Sfr Tool"_s) };
    CommandUsage usage;
    // Without any use, "Sfr Tool" wins as a prefix with 0.9, against 0.424 for the scattered
    // letters in "Safari".
    QCOMPARE(idsOf(CommandRanking::rank(items, u"sfr"_s, usage, rankingNow, 12)),
             (QStringList { u"app:/Sfr Tool"_s, u"app:/Safari"_s }));
    // One use a day ago gives a boost of 0.5 to the power 1/7, about 0.91, which is enough to turn
    // the order round. The use is recorded under the item's id, not its title.
    usage.record(u"app:/Safari"_s, rankingNow.addDays(-1));
    QCOMPARE(idsOf(CommandRanking::rank(items, u"sfr"_s, usage, rankingNow, 12)),
             (QStringList { u"app:/Safari"_s, u"app:/Sfr Tool"_s }));
}

void CommandRankingTest::cutsAtTheLimit_data()
{
    QTest::addColumn<int>("kept");
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<int>("ranked");

    QTest::newRow("12 of 40") << 40 << qsizetype(12) << 12;
    QTest::newRow("all 5") << 5 << qsizetype(12) << 5;
    QTest::newRow("none for a limit of 0") << 5 << qsizetype(0) << 0;
    // A negative limit behaves like 0 and gives an empty list.
    QTest::newRow("none for a negative limit") << 5 << qsizetype(-1) << 0;
}

void CommandRankingTest::cutsAtTheLimit()
{
    QFETCH(int, kept);
    QFETCH(qsizetype, limit);
    QFETCH(int, ranked);
    QList<CommandItem> items;
    // Dropped items between the kept ones, whose source ranks rise down the list.
    for (int i = 0; i < kept; ++i) {
        // Each title starts with "Item", so the match scores are equal and the source rank of
        // 0.001 * i decides. The number in the id is padded to two digits, so ids sort in the
        // order of i, the reverse of what is expected.
        items.append(rankedItem(u"app:/%1"_s.arg(i, 2, 10, QChar(u'0')), CommandItem::Kind::app,
                                u"Item %1"_s.arg(i), 0.001 * i));
        // "other" doesn't match "item". If these items were dropped only after the cut, they could
        // take places from the ones that match.
        items.append(rankedItem(u"file:/%1"_s.arg(i), CommandItem::Kind::file, u"other"_s));
    }
    const QList<CommandItem> result = CommandRanking::rank(items, u"item"_s, {}, rankingNow, limit);
    QCOMPARE(result.size(), ranked);
    for (int i = 0; i < ranked; ++i) {
        // The highest source rank comes first: of 40 kept items, place 0 holds app:/39 and place
        // 11 holds app:/28.
        QCOMPARE(result.at(i).id, u"app:/%1"_s.arg(kept - 1 - i, 2, 10, QChar(u'0')));
    }
}

void CommandRankingTest::aListIsFoldedOnce_data()
{
    QTest::addColumn<QString>("query");
    // The queries mix composed and decomposed accents, capitals, several scripts, an emoji and
    // plain letters. "x" occurs in none of the names, so that row compares two empty results.
    for (const QString &query : { u"caf"_s, u"CAFE\u0301"_s, u"cn"_s, u"\u03BD\u03AD\u03B1"_s,
                                  u"\u043F\u043E\u0433"_s, u"\u30A8\u30C7"_s, u"\u0938\u0902"_s,
                                  u"\U0001F44D"_s, u"stra\u00DF"_s, u"e"_s, u"na"_s, u"x"_s }) {
        QTest::newRow(qPrintable(query)) << query;
    }
}

// The names of a list, in any script, are folded once when the list is read: the ranking then
// reads every one of them where it lies, and ranks as it would folding each at every keystroke.
void CommandRankingTest::aListIsFoldedOnce()
{
    QFETCH(QString, query);
    // The same accent appears in composed and decomposed form, and other names have characters
    // beyond 16 bits, combining signs or a line break, where folding could change a text's length.
    const QStringList names { u"Caf\u00E9 Noir"_s,
                              u"Cafe\u0301 Cr\u00E8me"_s,
                              u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u039D\u03AD\u03B1"_s,
                              u"\u041F\u043E\u0433\u043E\u0434\u0430 \u0421\u0435\u0439\u0447\u0430\u0441"_s,
                              u"\u65E5\u672C\u8A9E \u30A8\u30C7\u30A3\u30BF"_s,
                              u"\u0939\u093F\u0928\u094D\u0926\u0940 \u0938\u0902\u092A\u093E\u0926\u0915"_s,
                              u"\U0001F44D Thumbs"_s,
                              u"Stra\u00DFe Karte"_s,
                              u"Line\r\nBreak"_s,
                              u"Plain Name"_s };
    QList<CommandItem> items;
    for (qsizetype i = 0; i < names.size(); ++i) {
        items.append(rankedItem(u"app:/%1"_s.arg(i), CommandItem::Kind::app, names.at(i)));
    }

    const FoldedTexts folded = CommandRanking::folded(items);
    // One span for each item, in the order of the list; an item's index is what leads to its
    // folded name.
    QCOMPARE(qsizetype(folded.spans.size()), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const FoldedTexts::Span &span = folded.spans.at(std::size_t(i));
        // The span must point into the joined text for names of any script; a negative start would
        // mean that the name has no place there.
        QVERIFY2(span.start >= 0, qPrintable(names.at(i)));
        // The reference for folding: lower case first, then the composed form. The span has to cut
        // out exactly that, with nothing of its neighbours.
        QCOMPARE(folded.text.mid(span.start, span.length),
                 names.at(i).toLower().normalized(QString::NormalizationForm_C));
    }

    CommandCandidates candidates;
    // The folded texts are shared with the part as read-only data. They must come from this same
    // list in this same order, because spans are found by index.
    candidates.append(CommandCandidates::Part { items, std::make_shared<const FoldedTexts>(folded) });
    // The plain list is the reference for the prepared one. Its ten names are fewer than the limit
    // of 12, so no difference can be hidden by the cut.
    QCOMPARE(idsOf(CommandRanking::rank(candidates, query, {}, rankingNow, 12)),
             idsOf(CommandRanking::rank(items, query, {}, rankingNow, 12)));
}

// Nothing here needs an event loop, so the tests run without an application object.
QTEST_APPLESS_MAIN(CommandRankingTest)
#include "CommandRankingTest.moc"
