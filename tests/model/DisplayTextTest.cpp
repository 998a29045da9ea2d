#include "model/common/DisplayText.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype limit = DisplayText::maximumLength;

QString letters(qsizetype count)
{
    return QString(count, u'a');
}

const QString ellipsis = u"\u2026"_s;

} // namespace

class DisplayTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clipsOnGraphemeBoundaries_data();
    void clipsOnGraphemeBoundaries();
    void clipsMegabytes();
    void dropsDirectionControls_data();
    void dropsDirectionControls();
    void isolatesTextInASentence_data();
    void isolatesTextInASentence();
};

void DisplayTextTest::clipsOnGraphemeBoundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("short") << u"Inbox"_s << u"Inbox"_s;
    QTest::newRow("exactly the limit") << letters(limit) << letters(limit);
    QTest::newRow("one over") << letters(limit + 1) << letters(limit) + ellipsis;
    // An accent written after its letter stays with it.
    QTest::newRow("combining accent across the limit")
        << letters(limit - 1) + u"e\u0301tude"_s << letters(limit - 1) + ellipsis;
    QTest::newRow("combining accent just inside")
        << letters(limit - 2) + u"e\u0301tude"_s << letters(limit - 2) + u"e\u0301"_s + ellipsis;
    // A character outside the basic plane is never split into half a pair.
    QTest::newRow("surrogate pair across the limit")
        << letters(limit - 1) + u"\U0001F600 more"_s << letters(limit - 1) + ellipsis;
    // A flag is two regional indicators, each a surrogate pair; it stays whole or goes.
    QTest::newRow("flag across the limit")
        << letters(limit - 3) + u"\U0001F1E9\U0001F1EA flag"_s << letters(limit - 3) + ellipsis;
    QTest::newRow("emoji sequence joined across the limit")
        << letters(limit - 4) + u"\U0001F469\u200D\U0001F4BB!"_s << letters(limit - 4) + ellipsis;
    QTest::newRow("line breaks count like any character")
        << QString(limit + 10, u'\n') << QString(limit, u'\n') + ellipsis;
    // One cluster longer than the limit has no boundary to cut at: it is cut at the limit.
    QTest::newRow("one endless cluster") << u"a"_s + QString(limit * 2, QChar(0x0301))
                                         << u"a"_s + QString(limit - 1, QChar(0x0301)) + ellipsis;
}

void DisplayTextTest::clipsOnGraphemeBoundaries()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(DisplayText::clipped(text), shown);
}

void DisplayTextTest::clipsMegabytes()
{
    // A title as long as a valid configuration allows comes back a display length long.
    const QString huge = QString(20 * 1024 * 1024, u'x') + u"\U0001F600"_s;
    const QString shown = DisplayText::clipped(huge);
    QCOMPARE(shown.size(), limit + 1);
    QVERIFY(shown.startsWith(u"xxx"_s));
    QVERIFY(shown.endsWith(ellipsis));
}

void DisplayTextTest::dropsDirectionControls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // A mail subject that would read "exe.png" after the override.
    QTest::newRow("right-to-left override") << u"Invoice \u202Egnp.exe"_s << u"Invoice gnp.exe"_s;
    QTest::newRow("left-to-right override") << u"\u202Dabc\u202C"_s << u"abc"_s;
    QTest::newRow("embeddings") << u"\u202Aa\u202Bb\u202C"_s << u"ab"_s;
    QTest::newRow("isolates") << u"\u2066a\u2069\u2067b\u2069"_s << u"ab"_s;
    // A first strong isolate closed by its pop only keeps its text's direction to itself, as
    // sentences quote names: it stays, but not when left open or holding another control.
    QTest::newRow("a closed first strong isolate")
        << u"a\u2068\u05E9\u2069 b"_s << u"a\u2068\u05E9\u2069 b"_s;
    QTest::newRow("a first strong isolate left open") << u"\u2068abc"_s << u"abc"_s;
    QTest::newRow("a pop alone") << u"ab\u2069c"_s << u"abc"_s;
    QTest::newRow("a first strong isolate around an override") << u"\u2068a\u202Eb\u2069c"_s << u"abc"_s;
    QTest::newRow("a first strong isolate whose pop is clipped off")
        << u"\u2068"_s + letters(limit * 2) + u"\u2069"_s << letters(limit - 1) + ellipsis;
    // Marks only say which way a neutral character leans; they reorder nothing and stay, as
    // does right-to-left text itself.
    QTest::newRow("marks stay") << u"a\u200Eb\u200Fc\u061C"_s << u"a\u200Eb\u200Fc\u061C"_s;
    QTest::newRow("Hebrew stays") << u"\u05E9\u05DC\u05D5\u05DD.txt"_s << u"\u05E9\u05DC\u05D5\u05DD.txt"_s;
    QTest::newRow("neighbours of the ranges stay")
        << u"\u2029\u202F\u2065\u206A"_s << u"\u2029\u202F\u2065\u206A"_s;
    QTest::newRow("nothing but overrides") << u"\u202E\u202E\u2066"_s << QString();
    // Dropped from a long text as well, after it is clipped.
    QTest::newRow("in a clipped text") << u"\u202E"_s + letters(limit * 2) << letters(limit - 1) + ellipsis;
}

void DisplayTextTest::dropsDirectionControls()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(DisplayText::clipped(text), shown);
}

void DisplayTextTest::isolatesTextInASentence_data()
{
    QTest::addColumn<QString>("text");
    // What the sentence holds between its quotes.
    QTest::addColumn<QString>("held");

    QTest::newRow("Arabic, an emoji and Hebrew")
        << u"مساحة عربية 👩🏽‍💻 שלום"_s
        << u"\u2068مساحة عربية 👩🏽‍💻 שלום\u2069"_s;
    QTest::newRow("a Hebrew path") << u"/home/דנה/מסמכים"_s << u"\u2068/home/דנה/מסמכים\u2069"_s;
    QTest::newRow("English") << u"Work"_s << u"\u2068Work\u2069"_s;
    QTest::newRow("empty") << QString() << u"\u2068\u2069"_s;
    // A name's own pop cannot close the isolate early, nor its override reach the sentence.
    QTest::newRow("controls of its own") << u"\u05D0\u2069\u202Ex"_s << u"\u2068\u05D0x\u2069"_s;
    QTest::newRow("too long") << letters(limit * 2)
                              << u"\u2068"_s + letters(limit) + ellipsis + u"\u2069"_s;
}

// A sentence that quotes a name written right to left still reads left to right: its first
// strong character outside the isolate is its own, and a view clipping it keeps the isolate.
void DisplayTextTest::isolatesTextInASentence()
{
    QFETCH(QString, text);
    QFETCH(QString, held);
    QCOMPARE(DisplayText::isolated(text), held);
    const QString sentence = DisplayText::quoted(text) + u" is now a profile, and it is the active one."_s;
    QCOMPARE(sentence, u"\u201C"_s + held + u"\u201D is now a profile, and it is the active one."_s);
    QVERIFY(!sentence.isRightToLeft());
    if (sentence.size() <= limit) {
        QCOMPARE(DisplayText::clipped(sentence), sentence);
    }
}

QTEST_GUILESS_MAIN(DisplayTextTest)
#include "DisplayTextTest.moc"
