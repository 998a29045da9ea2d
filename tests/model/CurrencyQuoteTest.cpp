/*
 * Checks how a currency rate is requested, decoded and shown, and how a typed amount is read.
 * Decoding either gives a complete quote or throws a DomainError, which decodeFailure() turns into
 * text the tables can compare. Formatting and reading are tested with no quote at all, since they
 * need only a number or a text. No network is used: the answers are JSON literals.
 */
#include "model/tools/CurrencyQuote.h"

#include "model/common/DomainError.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Gives the message of the DomainError that decode() throws, or an empty string if it throws none.
// An answer accepted by mistake therefore fails the comparison with the expected message. Text
// that is not JSON would reach decode() as an object without fields.
QString decodeFailure(const QByteArray &json, const QString &base, const QString &quote)
{
    try {
        CurrencyQuote::decode(QJsonDocument::fromJson(json).object(), base, quote);
    } catch (const DomainError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class CurrencyQuoteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesAnswer()
    {
        // The pair is asked for in lower case and answered in mixed case, yet matches and comes
        // out in capitals. The extra field "x" is ignored.
        const CurrencyQuote quote = CurrencyQuote::decode(
            QJsonDocument::fromJson(R"({"rate":0.92,"date":"2026-03-06","base":"usd","quote":"EUR","x":1})")
                .object(),
            "usd", "eur");
        QCOMPARE(quote, (CurrencyQuote { "USD", "EUR", 0.92, "2026-03-06" }));
    }

    void refusesOtherAnswers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("other quote") << QByteArray(R"({"rate":1.1,"date":"d","base":"USD","quote":"GBP"})");
        QTest::newRow("other base") << QByteArray(R"({"rate":1.1,"date":"d","base":"CHF","quote":"EUR"})");
        // Zero lies just outside the accepted range: a rate has to be greater than zero.
        QTest::newRow("zero rate") << QByteArray(R"({"rate":0,"date":"d","base":"USD","quote":"EUR"})");
        QTest::newRow("negative rate") << QByteArray(R"({"rate":-1,"date":"d","base":"USD","quote":"EUR"})");
        // A number in quotes is not converted, even though it would read as a valid rate.
        QTest::newRow("rate as text")
            << QByteArray(R"({"rate":"0.9","date":"d","base":"USD","quote":"EUR"})");
        QTest::newRow("rate as boolean")
            << QByteArray(R"({"rate":true,"date":"d","base":"USD","quote":"EUR"})");
        QTest::newRow("empty date") << QByteArray(R"({"rate":0.9,"date":"","base":"USD","quote":"EUR"})");
        QTest::newRow("no date") << QByteArray(R"({"rate":0.9,"base":"USD","quote":"EUR"})");
        QTest::newRow("no base") << QByteArray(R"({"rate":0.9,"date":"d","quote":"EUR"})");
        QTest::newRow("no pair at all") << QByteArray(R"({"rates":{"EUR":0.9}})");
    }
    void refusesOtherAnswers()
    {
        QFETCH(QByteArray, json);
        // The rows all expect one message, so a caller cannot tell from it which field was wrong.
        QCOMPARE(decodeFailure(json, "USD", "EUR"),
                 "The rate provider did not return the requested currency pair.");
    }

    void buildsRatePath()
    {
        // Codes are lowered for the path, while quotes hold them in capitals.
        QCOMPARE(CurrencyQuote::ratePath("GBP", "JPY"), "/v2/rate/gbp/jpy");
        // A currency against itself has rate 1 and carries a phrase where the date would be.
        QCOMPARE(CurrencyQuote::same("CHF"), (CurrencyQuote { "CHF", "CHF", 1, "same currency" }));
        QCOMPARE(CurrencyQuote::codes().size(), 19);
        QCOMPARE(CurrencyQuote::codes().constFirst(), "USD");
        QCOMPARE(CurrencyQuote::codes().constLast(), "ZAR");
    }

    void formatsMoney()
    {
        QCOMPARE(CurrencyQuote::formatMoney(0.92, "EUR", "en_US"), QString("€0.92"));
        // The yen is shown without decimals, so 1234.6 is rounded up to 1,235.
        QCOMPARE(CurrencyQuote::formatMoney(1234.6, "JPY", "en_US"), QString("¥1,235"));
        QCOMPARE(CurrencyQuote::formatMoney(-2, "USD", "en_US"), QString("-$2.00"));
        // An amount that is not finite gives empty text, not a currency sign with a word.
        QCOMPARE(CurrencyQuote::formatMoney(qInf(), "USD", "en_US"), QString());
    }

    void formatsAmountsOfAnyLength_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("groups");
        // The exponents are multiples of three, so the leading 1 stands alone and the rest is
        // whole groups of zeros: 42 / 3 = 14.
        QTest::newRow("forty-two digits") << 1e42 << 14;
        QTest::newRow("ninety-three digits") << 1e93 << 31;
        QTest::newRow("three hundred and six digits") << 1e306 << 102;
    }

    // Every finite amount is written whole, however many digits it has.
    void formatsAmountsOfAnyLength()
    {
        QFETCH(double, amount);
        QFETCH(int, groups);
        const QString text = CurrencyQuote::formatMoney(amount, "USD", "en_US");
        // A double cannot hold 1e42 exactly, yet a 1 followed only by zeros is expected. Writing
        // out the stored binary value in full would put other digits among the zeros.
        QCOMPARE(text, u"$1"_s + u",000"_s.repeated(groups) + u".00"_s);
        QCOMPARE(CurrencyQuote::formatMoney(-amount, "EUR", "de_DE"),
                 u"-1"_s + u".000"_s.repeated(groups) + u",00\u00A0\u20AC"_s);
    }

    void readsAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::newRow("one") << "1" << std::optional(1.0);
        QTest::newRow("exponent") << "1e3" << std::optional(1000.0);
        QTest::newRow("negative") << "-2" << std::optional(-2.0);
        // A decimal comma is refused instead of being read as 1.5 or cut to 1.
        QTest::newRow("decimal comma") << "1,5" << std::optional<double>();
        QTest::newRow("leading space") << " 1" << std::optional<double>();
        QTest::newRow("trailing space") << "1 " << std::optional<double>();
        QTest::newRow("words") << "abc" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
        // Too large for a double: the result is no amount, not infinity.
        QTest::newRow("infinite") << "1e999" << std::optional<double>();
    }
    void readsAmounts()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, amount);
        // An empty optional equals only another empty one, so returning 0 for unreadable text
        // would fail.
        QCOMPARE(CurrencyQuote::amount(text), amount);
    }
};

QTEST_GUILESS_MAIN(CurrencyQuoteTest)
#include "CurrencyQuoteTest.moc"
