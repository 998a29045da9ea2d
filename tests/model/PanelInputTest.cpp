/*
 * Checks the text rules behind two input fields: which lengths and addresses are accepted, and how
 * the list of bookmarks turns into text and back. The first two tests are driven by tables, where
 * a row pairs the typed text with the expected outcome and the test function runs once for each
 * row. The list test chains its calls, feeding the list it has read into write, added and removed.
 */
#include "model/configuration/BookmarkList.h"
#include "model/time/TimerDuration.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What the panels accept from their fields: a timer's length and a bookmark's address.
class PanelInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timerLengths_data();
    void timerLengths();
    void webAddresses_data();
    void webAddresses();
    void bookmarkLists();
};

void PanelInputTest::timerLengths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("minutes");

    // Marks a row whose text must give no value. Any negative number would do, since an accepted
    // length is above zero.
    const double refused = -1;
    QTest::newRow("25") << u"25"_s << 25.0;
    QTest::newRow("half a minute") << u"0.5"_s << 0.5;
    QTest::newRow("exponent") << u"1e2"_s << 100.0;
    // The upper bound is part of the range, 1440 minutes being 24 hours, while the lower bound of
    // 0 is not.
    QTest::newRow("a whole day") << u"1440"_s << 1440.0;
    QTest::newRow("past a day") << u"1440.5"_s << refused;
    QTest::newRow("zero") << u"0"_s << refused;
    QTest::newRow("negative") << u"-5"_s << refused;
    QTest::newRow("empty") << QString() << refused;
    // QString's own number conversion ignores spaces at the ends, so refusing them takes a
    // separate check.
    QTest::newRow("leading space") << u" 1"_s << refused;
    QTest::newRow("trailing space") << u"1 "_s << refused;
    QTest::newRow("word") << u"abc"_s << refused;
    // Qt's conversion also reads "inf" and "nan" as numbers. A NaN makes each ordered comparison
    // false, so a range check has to be written so that NaN fails it.
    QTest::newRow("infinity") << u"inf"_s << refused;
    QTest::newRow("not a number") << u"nan"_s << refused;
    QTest::newRow("decimal comma") << u"2,5"_s << refused;
}

void PanelInputTest::timerLengths()
{
    QFETCH(QString, text);
    QFETCH(double, minutes);
    const std::optional<double> read = TimerDuration::minutes(text);
    if (minutes < 0) {
        QVERIFY(!read);
    } else {
        QCOMPARE(read, std::optional<double>(minutes));
    }
    QCOMPARE(TimerDuration::refusal(), u"Enter a duration between 0 and 1440 minutes."_s);
}

void PanelInputTest::webAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("https") << u"https://example.org/path?q=1"_s << true;
    QTest::newRow("http") << u"http://example.org"_s << true;
    QTest::newRow("trailing slash") << u"https://example.org/"_s << true;
    QTest::newRow("ftp") << u"ftp://example.org"_s << false;
    QTest::newRow("bare host") << u"example.org"_s << false;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("mail") << u"mailto:someone@example.org"_s << false;
    // QUrl turns a scheme into lower case while parsing, so this row can only be refused by
    // looking at the text as typed.
    QTest::newRow("scheme in capitals") << u"HTTPS://example.org"_s << false;
    // Without the two slashes the rest parses as a path, and the host is empty.
    QTest::newRow("no host") << u"https:example.org"_s << false;
    QTest::newRow("empty host") << u"https://"_s << false;
    QTest::newRow("space") << u"https://exa mple.org"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void PanelInputTest::webAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(BookmarkList::webAddress(text).has_value(), accepted);
}

void PanelInputTest::bookmarkLists()
{
    const QStringList read = BookmarkList::read(u"\nhttps://a.example\n\nhttps://b.example\n"_s);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(read, (QStringList { u"https://a.example"_s, u"https://b.example"_s }));
    // Blank lines and the final newline are not restored: write puts a newline between entries
    // only.
    QCOMPARE(BookmarkList::write(read), u"https://a.example\nhttps://b.example"_s);
    QVERIFY(BookmarkList::read(QString()).isEmpty());

    QCOMPARE(BookmarkList::added(read, u"https://a.example"_s), read);
    // Entries are compared as plain text, so a trailing slash makes a third entry instead of a
    // duplicate.
    QCOMPARE(BookmarkList::added(read, u"https://a.example/"_s).size(), 3);

    const QStringList twice { u"https://a.example"_s, u"https://b.example"_s, u"https://a.example"_s };
    // Removing takes out both copies, not just the first one found.
    QCOMPARE(BookmarkList::removed(twice, u"https://a.example"_s), QStringList { u"https://b.example"_s });
    QCOMPARE(BookmarkList::write(BookmarkList::removed({ u"https://a.example"_s }, u"https://a.example"_s)),
             QString());
}

QTEST_GUILESS_MAIN(PanelInputTest)
#include "PanelInputTest.moc"
