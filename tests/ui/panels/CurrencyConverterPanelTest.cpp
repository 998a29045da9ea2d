#include "ui/panels/sections/CurrencyConverterPanel.h"

#include "support/HttpsTestServer.h"
#include "support/ManualClock.h"

#include <QLocale>
#include <QSslSocket>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QByteArray rateAnswer(const QByteArray &base, const QByteArray &quote, const QByteArray &rate = "0.92")
{
    return HttpsTestServer::answer(200,
                                   R"({"base":")" + base + R"(","quote":")" + quote + R"(","rate":)" + rate
                                       + R"(,"date":"2026-03-06"})");
}

} // namespace

class CurrencyConverterPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void convertsAtFetchedRate()
    {
        m_server.setHandler([](QSslSocket &socket, const HttpsTestServer::Request &request) {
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
        QVERIFY(m_server.requests().isEmpty());

        panel.refresh();
        QVERIFY(panel.isLoading());
        QTRY_VERIFY(!panel.isLoading());
        QCOMPARE(panel.error(), QString());
        QCOMPARE(panel.result(), (CurrencyQuote { u"GBP"_s, u"JPY"_s, 190.5, u"2026-03-06"_s }));
        QCOMPARE(panel.convertedText(), u"¥381"_s);
        QCOMPARE(panel.rateText(), u"Rate as of 2026-03-06"_s);
        const HttpsTestServer::Request &request = m_server.requests().constLast();
        QCOMPARE(request.path, "/v2/rate/gbp/jpy");
        QCOMPARE(request.headers.value("accept"), "application/json");
        QCOMPARE(request.headers.value("user-agent"), "Halvorn/0.2");
        QVERIFY(!request.headers.contains("authorization"));

        // The amount is read in the C locale, the whole text as one number.
        panel.setAmount(u"1,5"_s);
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
        const qsizetype before = m_server.requests().size();
        panel.setQuote(u"USD"_s);
        panel.refresh();
        QVERIFY(!panel.isLoading());
        QCOMPARE(panel.convertedText(), u"$1.00"_s);
        QCOMPARE(panel.rateText(), u"Rate as of same currency"_s);
        QTest::qWait(100);
        QCOMPARE(m_server.requests().size(), before);
    }

    void reportsFailures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("other pair") << rateAnswer("USD", "GBP")
                                    << u"The rate provider did not return the requested currency pair."_s;
        QTest::newRow("array") << HttpsTestServer::answer(200, "[1]")
                               << u"The rate provider returned an invalid response."_s;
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
        m_server.setHandler([](QSslSocket &, const HttpsTestServer::Request &) {});
        ManualClock clock;
        CurrencyConverterPanel panel(m_server.url(QString()), clock);
        const qsizetype before = m_server.requests().size();
        panel.refresh();
        QTRY_COMPARE(m_server.requests().size(), before + 1);
        clock.advance(20s);
        QVERIFY(!panel.isLoading());
        QCOMPARE(panel.error(), u"The service did not respond within 20 seconds."_s);
    }

    void dropsAnswerForChangedPair()
    {
        QSslSocket *waiting = nullptr;
        m_server.setHandler(
            [&waiting](QSslSocket &socket, const HttpsTestServer::Request &) { waiting = &socket; });
        ManualClock clock;
        CurrencyConverterPanel panel(m_server.url(QString()), clock);
        panel.refresh();
        QTRY_VERIFY(waiting);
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
        panel.reset();
        QCOMPARE(clock.pendingCount(), 0);
        QTest::qWait(100);
    }

private:
    HttpsTestServer m_server;
};

QTEST_MAIN(CurrencyConverterPanelTest)
#include "CurrencyConverterPanelTest.moc"
