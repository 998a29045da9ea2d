/*
 * Runs the currency panel against a local HTTPS server and a clock that the tests move by hand.
 * Setting the pair or the amount sends nothing; refresh() starts the request, and the tests then
 * wait for loading to end or read the state directly. The server's handler decides each outcome: a
 * rate, a faulty answer, or silence while the test changes the pair, closes the panel or lets time
 * run out. Tests about formatting and layout convert USD to USD, which needs no request, so the
 * converted amount equals the typed one.
 */
#include "ui/panels/sections/CurrencyConverterPanel.h"

#include "support/HttpsTestServer.h"
#include "support/LocaleVariables.h"
#include "support/ManualClock.h"
#include "support/NoDesktopOpener.h"
#include "support/PaintRecorder.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/FittedAmount.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/system/LinkButton.h"
#include "ui/theme/Spinner.h"

#include <QDesktopServices>
#include <QFontInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Builds the JSON of a successful answer. The rate is passed as text and inserted without quotes,
// so it arrives as a JSON number, and the date is fixed because the first test compares it.
QByteArray rateAnswer(const QByteArray &base, const QByteArray &quote, const QByteArray &rate = "0.92")
{
    return HttpsTestServer::answer(200,
                                   R"({"base":")" + base + R"(","quote":")" + quote + R"(","rate":)" + rate
                                       + R"(,"date":"2026-03-06"})");
}

// Takes the addresses the desktop is asked to open.
class OpenedAddresses : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> addresses;

public Q_SLOTS:
    // Called by its name through QDesktopServices::setUrlHandler, so it has to stay a slot with a
    // single QUrl parameter.
    void open(const QUrl &address) { addresses.append(address); }
};

} // namespace

class CurrencyConverterPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        // Holds for the whole run, as there is no cleanup() here. A test that changes the default
        // locale puts this one back through a scope guard.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void convertsAtFetchedRate()
    {
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &request) {
            // Only the expected path gets a rate. Any other, such as one with the codes in
            // capitals, gets a 404 and shows up as an error further down.
            socket.write(request.path == "/v2/rate/gbp/jpy" ? rateAnswer("GBP", "JPY", "190.5")
                                                            : HttpsTestServer::answer(404, "{}"));
        });
        ManualClock clock;
        CurrencyConverterPanel panel(m_server.url(QString()), clock);
        QCOMPARE(panel.base(), u"USD"_s);
        QCOMPARE(panel.quote(), u"EUR"_s);
        panel.setBase(u"GBP"_s);
        panel.setQuote(u"JPY"_s);
        panel.setAmount(u"2"_s);
        // Three setters have run and nothing was sent. The list can be expected to be empty
        // because no earlier test has made a request.
        QVERIFY(m_server.requests().isEmpty());

        panel.show();
        panel.refresh();
        // Loading starts inside refresh() itself: no event has been handled since the call.
        QVERIFY(panel.isLoading());
        // A small spinner while the rate is asked for.
        QVERIFY(panel.spinner()->isVisible());
        QVERIFY(panel.spinner()->isTurning());
        QTRY_VERIFY(!panel.isLoading());
        QVERIFY(!panel.spinner()->isVisible());
        QCOMPARE(panel.error(), QString());
        QCOMPARE(panel.result(), (CurrencyQuote { u"GBP"_s, u"JPY"_s, 190.5, u"2026-03-06"_s }));
        // 2 x 190.5 is 381, and yen are written without decimals.
        QCOMPARE(panel.convertedText(), u"¥381"_s);
        QCOMPARE(panel.rateText(), u"Rate as of 2026-03-06"_s);
        const HttpsTestServer::Request &request = m_server.requests().constLast();
        QCOMPARE(request.path, "/v2/rate/gbp/jpy");
        QCOMPARE(request.headers.value("accept"), "application/json");
        QCOMPARE(request.headers.value("user-agent"), "Halvorn/0.2");
        QVERIFY(!request.headers.contains("authorization"));

        // The amount is read in the C locale, the whole text as one number.
        panel.setAmount(u"1,5"_s);
        // An amount that cannot be read empties both texts, but the fetched rate is kept: the next
        // amount is converted without another refresh(), as 1000 x 190.5 = 190,500.
        QCOMPARE(panel.convertedText(), QString());
        QCOMPARE(panel.rateText(), QString());
        panel.setAmount(u"1e3"_s);
        QCOMPARE(panel.convertedText(), u"¥190,500"_s);

        // Swapping hides the result until the new pair is fetched.
        panel.swap();
        QCOMPARE(panel.base(), u"JPY"_s);
        QCOMPARE(panel.convertedText(), QString());
    }

    void sameCurrencyNeedsNoRequest()
    {
        ManualClock clock;
        CurrencyConverterPanel panel(m_server.url(QString()), clock);
        // The server is shared with the other tests and may already hold their requests, so the
        // test compares counts instead of expecting an empty list.
        const qsizetype before = m_server.requests().size();
        panel.setQuote(u"USD"_s);
        panel.refresh();
        QVERIFY(!panel.isLoading());
        QCOMPARE(panel.convertedText(), u"$1.00"_s);
        QCOMPARE(panel.rateText(), u"Rate as of same currency"_s);
        // Gives a request sent by mistake time to reach the server before the count is compared.
        QTest::qWait(100);
        QCOMPARE(m_server.requests().size(), before);
    }

    // An amount is written as the user's money is (LC_MONETARY), whatever language the texts
    // are in.
    void amountsTakeTheUsersMoneyFormat_data()
    {
        QTest::addColumn<QString>("variables");
        QTest::addColumn<QString>("converted");
        // LANG alone would give $1,234.50; LC_MONETARY overrides it for amounts. The space before
        // the dollar sign is a no-break space, so an ordinary one would not match.
        QTest::newRow("German money, English texts")
            << u"LANG=en_US.UTF-8 LC_MONETARY=de_DE.UTF-8"_s << u"1.234,50\u00A0$"_s;
        // Without LC_MONETARY the money format comes from LANG. LC_MESSAGES concerns texts and
        // leaves the amount German.
        QTest::newRow("German formats, English texts")
            << u"LANG=de_DE.UTF-8 LC_MESSAGES=en_US.UTF-8"_s << u"1.234,50\u00A0$"_s;
        // LC_ALL outranks both other variables, so the amount is in the American format although
        // they ask for the German one.
        QTest::newRow("LC_ALL over LC_MONETARY")
            << u"LANG=de_DE.UTF-8 LC_MONETARY=de_DE.UTF-8 LC_ALL=en_US.UTF-8"_s << u"$1,234.50"_s;
    }
    void amountsTakeTheUsersMoneyFormat()
    {
        QFETCH(QString, variables);
        QFETCH(QString, converted);
        // The test's own default locale would rule every kind of text.
        QLocale::setDefault(QLocale::system());
        // A failed QCOMPARE returns from the function at once; the guard restores the locale on
        // that way out too.
        const auto english
            = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
        // Set before the panel is created, so that its formatting takes place under these
        // variables.
        const LocaleVariables set(variables);
        ManualClock clock;
        CurrencyConverterPanel panel(m_server.url(QString()), clock);
        // The base starts as USD, so the rate is 1 and the typed 1234.5 comes back changed in
        // format only.
        panel.setQuote(u"USD"_s);
        panel.setAmount(u"1234.5"_s);
        panel.refresh();
        QCOMPARE(panel.convertedText(), converted);
    }

    void largeAmountsFitThePanel_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QLocale>("locale");
        // Whether it is shown whole, or cut and marked so.
        QTest::addColumn<bool>("whole");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // 1e40 is a one followed by forty zeros, so 41 digits; 1e300 likewise has 301.
        QTest::newRow("forty-one digits") << u"1e40"_s << english << true;
        QTest::newRow("forty-one digits below zero") << u"-1e40"_s << english << true;
        QTest::newRow("a few digits below zero") << u"-12345.5"_s << english << true;
        QTest::newRow("three hundred and one digits") << u"1e300"_s << english << false;
        QTest::newRow("three hundred and one digits below zero") << u"-1e300"_s << english << false;
        // The C locale writes no groups: nothing to break between.
        QTest::newRow("three hundred and one digits without groups") << u"1e300"_s << QLocale::c() << false;
        // Digits that fit a line only without their cents, at a size where lines may break.
        QTest::newRow("forty-one nines without groups") << QString(41, u'9') << QLocale::c() << true;
        QTest::newRow("forty-three nines without groups") << QString(43, u'9') << QLocale::c() << false;
    }

    // However many digits an amount has, it stays within the panel's width in a few lines, never
    // breaks after its sign, and is either shown whole or cut where it says so.
    void largeAmountsFitThePanel()
    {
        QFETCH(QString, amount);
        QFETCH(QLocale, locale);
        QFETCH(bool, whole);
        QLocale::setDefault(locale);
        const auto english
            = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
        ManualClock clock;
        QWidget window;
        // The layout below has no margins, so the panel gets this whole width. The stretch after
        // it takes the spare height, which would otherwise go to the panel and hide a line that is
        // too low for its text.
        window.resize(int(WidgetPanel::panelWidth) - 32, 600);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *panel = new CurrencyConverterPanel(m_server.url(QString()), clock);
        layout->addWidget(panel);
        layout->addStretch(1);
        window.show();
        // The same currency on both sides needs no answer from the server, so the text can be read
        // right after refresh().
        panel->setQuote(u"USD"_s);
        panel->setAmount(amount);
        panel->refresh();
        const QString text = panel->convertedText();
        QVERIFY(!text.isEmpty());
        QWidget &line = *panel->convertedLine();
        QTRY_VERIFY(line.isVisible());
        // The height depends on how many lines the text needs at this width, and it settles only
        // once the layout has run. Drawing earlier could record a line that is still too low.
        QTRY_VERIFY(line.height() >= line.heightForWidth(line.width()));
        QVERIFY(line.geometry().right() < panel->width());

        // The lines as drawn, top to bottom.
        PaintRecorder drawn(line.size());
        line.render(&drawn);
        QList<PaintRecorder::Mark> lines;
        for (const PaintRecorder::Mark &mark : drawn.marks()) {
            // Blank pieces are left out, so that they neither count as lines nor stand in for the
            // first one.
            if (mark.kind == PaintRecorder::Mark::Kind::text && !mark.text.trimmed().isEmpty()) {
                lines.append(mark);
            }
        }
        // The marks come in painting order, which need not be the reading order; the joined text
        // below depends on going from top to bottom.
        std::sort(lines.begin(), lines.end(),
                  [](const auto &a, const auto &b) { return a.rect.top() < b.rect.top(); });
        QVERIFY(!lines.isEmpty());
        QString shown;
        for (const PaintRecorder::Mark &mark : std::as_const(lines)) {
            // Half a pixel of tolerance, as the text rectangles can have fractional edges.
            QVERIFY2(mark.rect.right() <= line.width() + 0.5 && mark.rect.bottom() <= line.height() + 0.5,
                     qPrintable(mark.text));
            shown += mark.text;
        }
        // A first line without a digit would hold nothing but the minus or the currency sign,
        // which means that the text broke right after it.
        QVERIFY2(std::any_of(lines.first().text.cbegin(), lines.first().text.cend(),
                             [](QChar c) { return c.isDigit(); }),
                 qPrintable(lines.first().text));
        QVERIFY2(lines.size() <= 3, qPrintable(QString::number(lines.size())));
        // The cents stay on the line of the digits before them.
        for (const PaintRecorder::Mark &mark : std::as_const(lines)) {
            QVERIFY2(!mark.text.endsWith(u'.'), qPrintable(shown));
        }
        // Joining the lines must give back the full text, so a break may not swallow or add a
        // character. A cut amount needs the ellipsis, and its tooltip has to carry the full text.
        if (whole) {
            QCOMPARE(shown, text);
        } else {
            QVERIFY2(shown.contains(u'…'), qPrintable(shown));
            QCOMPARE(line.toolTip(), text);
        }
        // Holds in both cases: a screen reader is given the full amount even where the drawn one
        // is cut.
        QCOMPARE(line.accessibleName(), text);
    }

    // The service's credit is a link in the desktop's caption style that opens its page.
    void creditIsALinkToTheService()
    {
        ManualClock clock;
        CurrencyConverterPanel panel(m_server.url(QString()), clock);
        panel.show();
        LinkButton &link = *panel.sourceLink();
        QCOMPARE(link.text(), u"Daily exchange rates by Frankfurter"_s);
        QCOMPARE(QFontInfo(link.font()).pixelSize(), 10);
        QCOMPARE(link.font().weight(), QFont::Normal);
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
        OpenedAddresses opened;
        // Sends https addresses to the recorder instead of a browser. The handler is removed right
        // after the click, before the recorder goes out of scope and so that the second click
        // takes the desktop's own way.
        QDesktopServices::setUrlHandler(u"https"_s, &opened, "open");
        link.click();
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QCOMPARE(opened.addresses, QList<QUrl> { CurrencyConverterPanel::serviceInformation() });
        QVERIFY(panel.error().isEmpty());

        // Where the desktop has nothing to open it with, the panel says so.
        const NoDesktopOpener noOpener;
        link.click();
        QCOMPARE(panel.error(), WebBrowser::unopenedSentence());
        // error() alone does not prove that anything is on screen, so a visible label with the
        // sentence is looked for as well.
        bool shown = false;
        for (const QLabel *label : panel.findChildren<QLabel *>()) {
            shown = shown || (label->isVisible() && label->text() == WebBrowser::unopenedSentence());
        }
        QVERIFY(shown);
    }

    void reportsFailures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("sentence");
        // A well-formed answer for USD to GBP, while the panel asks for its starting pair, USD to
        // EUR. The pair in the answer is compared with the one requested, so this rate is not
        // taken over.
        QTest::newRow("other pair") << rateAnswer("USD", "GBP")
                                    << u"The rate provider did not return the requested currency pair."_s;
        // Valid JSON, but an array where an object is expected.
        QTest::newRow("array") << HttpsTestServer::answer(200, "[1]")
                               << u"The rate provider returned an invalid response."_s;
        // The redirect is reported as a failure and not followed.
        QTest::newRow("redirect") << HttpsTestServer::answer(301, "{}",
                                                             { { "Location", "https://example.com/" } })
                                  << u"The service redirected this request. Update the connection address; "
                                     "credentials were not forwarded."_s;
        QTest::newRow("server error")
            << HttpsTestServer::answer(503, "{}")
            << u"The service is temporarily unavailable (HTTP 503). Try again later."_s;
    }
    void reportsFailures()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, sentence);
        // The answer is captured by value because the handler stays with the server after this
        // function has returned.
        m_server.setHandler(
            [answer](QSslSocket &socket, const HttpsTestServer::Request &) { socket.write(answer); });
        ManualClock clock;
        CurrencyConverterPanel panel(m_server.url(QString()), clock);
        panel.refresh();
        QTRY_VERIFY(!panel.isLoading());
        QCOMPARE(panel.error(), sentence);
        QCOMPARE(panel.result(), std::nullopt);
    }

    void givesUpOnStalledAnswer()
    {
        // Accepts the request and never writes, so only the timeout can end the loading.
        m_server.setHandler([](QSslSocket &, const HttpsTestServer::Request &) {});
        ManualClock clock;
        CurrencyConverterPanel panel(m_server.url(QString()), clock);
        const qsizetype before = m_server.requests().size();
        panel.refresh();
        // Waits until the request has reached the server, so that the clock is moved during a
        // request that is under way.
        QTRY_COMPARE(m_server.requests().size(), before + 1);
        // Moves the manual clock without real waiting. The timeout takes effect within this call,
        // since the next line checks the state without handling events.
        clock.advance(20s);
        QVERIFY(!panel.isLoading());
        QCOMPARE(panel.error(), u"The service did not respond within 20 seconds."_s);
    }

    void dropsAnswerForChangedPair()
    {
        // The handler stores the connection and leaves it unanswered, so the test decides when the
        // answer arrives.
        QSslSocket *waiting = nullptr;
        m_server.setHandler(
            [&waiting](QSslSocket &socket, const HttpsTestServer::Request &) { waiting = &socket; });
        ManualClock clock;
        CurrencyConverterPanel panel(m_server.url(QString()), clock);
        panel.refresh();
        QTRY_VERIFY(waiting);
        // The pair changes while the answer for USD to EUR is still held back. When it does arrive
        // it has to end the loading without becoming a result, as its rate would belong to the
        // wrong pair, and without counting as an error.
        panel.setQuote(u"GBP"_s);
        waiting->write(rateAnswer("USD", "EUR"));
        QTRY_VERIFY(!panel.isLoading());
        QCOMPARE(panel.result(), std::nullopt);
        QCOMPARE(panel.error(), QString());
    }

    void closedPanelCancelsRequest()
    {
        QSslSocket *waiting = nullptr;
        m_server.setHandler(
            [&waiting](QSslSocket &socket, const HttpsTestServer::Request &) { waiting = &socket; });
        ManualClock clock;
        auto panel = std::make_unique<CurrencyConverterPanel>(m_server.url(QString()), clock);
        panel->refresh();
        QTRY_VERIFY(waiting);
        // Destroys the panel in the middle of a request. No timer may stay behind on the clock,
        // which outlives the panel.
        panel.reset();
        QCOMPARE(clock.pendingCount(), 0);
        // Lets late network events run: a callback that still reached for the destroyed panel
        // would show itself here, before the test ends.
        QTest::qWait(100);
    }

private:
    // One server for all tests. A handler stays in place until the next setHandler(), so a test
    // that depends on the answer installs its own.
    HttpsTestServer m_server;
};

QTEST_MAIN(CurrencyConverterPanelTest)
#include "CurrencyConverterPanelTest.moc"
