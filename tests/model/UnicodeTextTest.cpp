/*
 * Checks trimming and cutting of texts by what a reader sees as a character, not by UTF-16 code
 * units. One table gives a text with its two trimmed forms, the other a text with a cut and its
 * full length in characters. Nothing here needs an application object, so the test runs without
 * one.
 */
#include "model/common/UnicodeText.h"

#include <QTest>

using namespace Qt::StringLiterals;

class UnicodeTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trims_data();
    void trims();
    void cutsAtCharacters_data();
    void cutsAtCharacters();
};

void UnicodeTextTest::trims_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("blanks");
    QTest::addColumn<QString>("withLineBreaks");

    // The text starts with a space and a tab, followed by "ab c": the escape ends after the t. The
    // space inside stays.
    QTest::newRow("spaces and tabs") << u" \tab c\t "_s << u"ab c"_s << u"ab c"_s;
    QTest::newRow("other space separators") << u"\u00A0\u2003x\u3000"_s << u"x"_s << u"x"_s;
    // Plain trimming stops at a line break, so the space before the CR LF is shielded and stays as
    // well.
    QTest::newRow("line breaks stay") << u"\nx \r\n"_s << u"\nx \r\n"_s << u"x"_s;
    QTest::newRow("line and paragraph separators")
        << u"\u2028x\u2029\u0085"_s << u"\u2028x\u2029\u0085"_s << u"x"_s;
    QTest::newRow("only blanks") << u" \u00A0 "_s << QString() << QString();
}

void UnicodeTextTest::trims()
{
    QFETCH(QString, text);
    QFETCH(QString, blanks);
    QFETCH(QString, withLineBreaks);
    QCOMPARE(UnicodeText::trimmed(text), blanks);
    QCOMPARE(UnicodeText::trimmedWithLineBreaks(text), withLineBreaks);
}

void UnicodeTextTest::cutsAtCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QString>("kept");
    // Counts the characters of the whole text, not of the part that is kept.
    QTest::addColumn<qsizetype>("characters");

    QTest::newRow("shorter") << u"abc"_s << qsizetype(5) << u"abc"_s << qsizetype(3);
    QTest::newRow("cut") << u"abcdef"_s << qsizetype(4) << u"abcd"_s << qsizetype(6);
    QTest::newRow("none") << u"abc"_s << qsizetype(0) << QString() << qsizetype(3);
    QTest::newRow("combining marks stay with their letter")
        << u"e\u0301e\u0301e\u0301"_s << qsizetype(2) << u"e\u0301e\u0301"_s << qsizetype(3);
    // The third character is an e and its accent, two code units. A cut after three units would
    // leave the accent behind.
    QTest::newRow("a mark just after the cut")
        << u"abe\u0301x"_s << qsizetype(3) << u"abe\u0301"_s << qsizetype(4);
    QTest::newRow("CR LF is one character") << u"a\r\nb"_s << qsizetype(2) << u"a\r\n"_s << qsizetype(3);
    // Two regional indicators make one flag, and each of them is a surrogate pair, so the one
    // character kept here is four code units long.
    QTest::newRow("flags are pairs") << u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"_s << qsizetype(1)
                                     << u"\U0001F1E9\U0001F1EA"_s << qsizetype(2);
    // One character of 301 code units, far longer than the first look at the text.
    QTest::newRow("a character longer than the count")
        << u"x"_s + QString(300, QChar(0x0301)) + u"yz"_s << qsizetype(2)
        << u"x"_s + QString(300, QChar(0x0301)) + u"y"_s << qsizetype(3);
}

void UnicodeTextTest::cutsAtCharacters()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, count);
    QFETCH(QString, kept);
    QFETCH(qsizetype, characters);
    QCOMPARE(UnicodeText::leftCharacters(text, count), kept);
    QCOMPARE(UnicodeText::characterCount(text), characters);
}

QTEST_APPLESS_MAIN(UnicodeTextTest)
#include "UnicodeTextTest.moc"
