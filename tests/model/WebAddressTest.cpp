#include "model/commandbar/WebAddress.h"

#include <QTest>

using namespace Qt::StringLiterals;

class WebAddressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accepts_data();
    void accepts();
    void refuses_data();
    void refuses();
};

void WebAddressTest::accepts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");

    // Only the prefix is added; the case of host and path is left as typed.
    QTest::newRow("host case and path kept") << u"example.COM/Path"_s << u"https://example.COM/Path"_s;
    QTest::newRow("listed label in capitals") << u"EXAMPLE.COM"_s << u"https://EXAMPLE.COM"_s;
    // Any two letters pass as a last label, so country labels need no list; longer ones such as
    // "studio" must be listed, and "local" is refused.
    QTest::newRow("two letters not listed") << u"a.de"_s << u"https://a.de"_s;
    QTest::newRow("country under a domain") << u"news.bbc.co.uk"_s << u"https://news.bbc.co.uk"_s;
    QTest::newRow("two letters of another script")
        << u"b\u00FCcher.\u0440\u0444"_s << u"https://b\u00FCcher.\u0440\u0444"_s;
    QTest::newRow("longer listed label") << u"halvorn.studio"_s << u"https://halvorn.studio"_s;
    // The host ends at the first slash. Testing the whole text would take "50" as the last label
    // and refuse it.
    QTest::newRow("only the host is tested") << u"a.io/x.y.2.50"_s << u"https://a.io/x.y.2.50"_s;
    QTest::newRow("user information") << u"me@a.com"_s << u"https://me@a.com"_s;
    QTest::newRow("https as typed") << u"https://Example.com/a?b=c#d"_s << u"https://Example.com/a?b=c#d"_s;
    // An explicit scheme lifts the label and port rules: "intranet:8080" passes here, while
    // "a.com:8080" without a scheme is refused.
    QTest::newRow("http without a known label") << u"http://intranet:8080/x"_s << u"http://intranet:8080/x"_s;
}

void WebAddressTest::accepts()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    // Comparing whole optionals makes a refusal fail the test without dereferencing an empty
    // value.
    QCOMPARE(CommandSources::address(text), std::optional<QString>(address));
}

void WebAddressTest::refuses_data()
{
    QTest::addColumn<QString>("text");

    // "50" has the length of a country label but is not made of letters, which keeps prices and
    // decimals out.
    QTest::newRow("a price") << u"2.50"_s;
    QTest::newRow("a number") << u"3.14"_s;
    QTest::newRow("one digit") << u"1.5"_s;
    QTest::newRow("a port") << u"a.com:8080"_s;
    QTest::newRow("leading dot") << u".a.com"_s;
    QTest::newRow("trailing dot") << u"a.com."_s;
    // The last label "com" would pass, so empty labels elsewhere in the host must be refused too.
    QTest::newRow("doubled dot") << u"a..com"_s;
    QTest::newRow("space in the path") << u"a.com/x y"_s;
    QTest::newRow("space after an http scheme") << u"https://exa mple.com"_s;
    // The scheme is matched case-sensitively, although the case of a host does not matter.
    QTest::newRow("scheme in capitals") << u"HTTPS://a.com"_s;
    QTest::newRow("other scheme") << u"ftp://a.com"_s;
    QTest::newRow("one word") << u"hello"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("slashes") << u"///"_s;
    QTest::newRow("scheme without a host") << u"https://"_s;
    QTest::newRow("host after a slash") << u"/a.com"_s;
    QTest::newRow("unlisted label") << u"printer.local"_s;
    QTest::newRow("letter and digit") << u"a.b2"_s;
    QTest::newRow("one letter") << u"a.b"_s;
    // Whitespace is refused on both routes, with and without a scheme, and a line feed counts as
    // much as a space.
    QTest::newRow("a line feed in an http address") << u"https://a.com/\nx"_s;
    QTest::newRow("a line feed in the path") << u"a.com/x\ny"_s;
}

void WebAddressTest::refuses()
{
    QFETCH(QString, text);
    QCOMPARE(CommandSources::address(text), std::optional<QString>());
}

// No application object is created, so address() must work without one.
QTEST_APPLESS_MAIN(WebAddressTest)
#include "WebAddressTest.moc"
