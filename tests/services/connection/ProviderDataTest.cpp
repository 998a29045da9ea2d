#include "services/connection/ProviderData.h"

#include "model/common/DomainError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

using Query = QMap<QString, QString>;
using Outcome = std::function<QString()>;
Q_DECLARE_METATYPE(Outcome)

namespace {

QJsonValue parsedProviderData(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

// What the call returned, or the sentence it failed with.
QString outcome(const Outcome &call)
{
    try {
        return call();
    } catch (const DomainError &error) {
        return error.message();
    }
}

QString address(const QString &base, const Query &query)
{
    return ProviderData::url(base, query).toString(QUrl::FullyEncoded);
}

// The stamp in UTC with milliseconds, or "absent".
QString stamp(const QString &text)
{
    const std::optional<QDateTime> read = ProviderData::date(text);
    return read ? read->toUTC().toString(Qt::ISODateWithMs) : u"absent"_s;
}

const QString numeric = u"The provider did not return a numeric n value."_s;

// The locales the figures are checked under: the user's locale writes them.
class LocaleScope
{
public:
    explicit LocaleScope(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

class ProviderDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsAddresses_data()
    {
        QTest::addColumn<Outcome>("call");
        QTest::addColumn<QString>("result");
        const QString invalid = u"Enter a valid HTTPS service address."_s;
        const auto url
            = [](QString base, Query query) { return Outcome([=] { return address(base, query); }); };

        QTest::newRow("sorted by name")
            << url("https://api.example.com/items", { { "limit", "100" }, { "after", "abc" } })
            << "https://api.example.com/items?after=abc&limit=100";
        QTest::newRow("empty query sends none")
            << url("https://api.example.com/items?old=1", {}) << "https://api.example.com/items";
        QTest::newRow("query replaced, not merged")
            << url("https://api.example.com/items?old=1", { { "a", "b" } })
            << "https://api.example.com/items?a=b";
        QTest::newRow("ampersand in a value")
            << url("https://h.example/x", { { "q", "a&b" } }) << "https://h.example/x?q=a%26b";
        QTest::newRow("brackets in a name") << url("https://h.example/x", { { "created[gte]", "1" } })
                                            << "https://h.example/x?created%5Bgte%5D=1";
        QTest::newRow("plus, equals and space")
            << url("https://h.example/x", { { "q", "1+1=2 ok" } }) << "https://h.example/x?q=1%2B1%3D2%20ok";
        QTest::newRow("non-ASCII in UTF-8")
            << url("https://h.example/x", { { "city", "Zürich" } }) << "https://h.example/x?city=Z%C3%BCrich";
        QTest::newRow("port and fragment kept")
            << url("https://h.example:8443/x#top", { { "a", "1" } }) << "https://h.example:8443/x?a=1#top";
        QTest::newRow("http") << url("http://api.example.com", {}) << invalid;
        QTest::newRow("no scheme") << url("api.example.com/items", {}) << invalid;
        QTest::newRow("scheme in capitals") << url("HTTPS://api.example.com", {}) << invalid;
        QTest::newRow("user and password") << url("https://me:secret@api.example.com", {}) << invalid;
        QTest::newRow("no host") << url("https:///items", {}) << invalid;
        QTest::newRow("empty") << url("", {}) << invalid;

        const auto path = [](QString base, QStringList pieces) {
            return Outcome(
                [=] { return ProviderData::withPath(QUrl(base), pieces).toString(QUrl::FullyEncoded); });
        };
        QTest::newRow("pieces encoded one by one") << path("https://h.example/repos", { "o w", "a/b?c" })
                                                   << "https://h.example/repos/o%20w/a%2Fb%3Fc";
        QTest::newRow("dot piece") << path("https://h.example/repos", { "." })
                                   << "The service address is invalid.";
        QTest::newRow("dot-dot piece")
            << path("https://h.example/repos", { "..", "x" }) << "The service address is invalid.";
    }
    void buildsAddresses()
    {
        QFETCH(Outcome, call);
        QFETCH(QString, result);
        QCOMPARE(outcome(call), result);
    }

    void readsTimeStamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        QTest::newRow("zulu") << "2024-05-01T10:00:00Z"
                              << "2024-05-01T10:00:00.000Z";
        QTest::newRow("fraction") << "2024-05-01T10:00:00.123Z"
                                  << "2024-05-01T10:00:00.123Z";
        QTest::newRow("one fraction digit") << "2024-05-01T10:00:00.5Z"
                                            << "2024-05-01T10:00:00.500Z";
        QTest::newRow("space and hour-only zone") << "2024-05-01 10:00:00.123+00"
                                                  << "2024-05-01T10:00:00.123Z";
        QTest::newRow("two hours ahead") << "2024-05-01T12:00:00+02"
                                         << "2024-05-01T10:00:00.000Z";
        QTest::newRow("minutes of offset") << "2024-05-01T12:00:00-03:30"
                                           << "2024-05-01T15:30:00.000Z";
        QTest::newRow("date alone") << "2024-05-01"
                                    << "absent";
        QTest::newRow("no zone") << "2024-05-01T10:00:00"
                                 << "absent";
        QTest::newRow("no such day") << "2024-02-30T10:00:00Z"
                                     << "absent";
        QTest::newRow("garbage") << "yesterday"
                                 << "absent";
    }
    void readsTimeStamps()
    {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        QCOMPARE(stamp(text), utc);
    }

    void readsNumbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        QTest::newRow("numeric text") << R"({"a":{"b":"12.5"}})"_ba
                                      << "a.b"
                                      << "12.5";
        QTest::newRow("number") << R"({"n":-3})"_ba
                                << "n"
                                << "-3";
        QTest::newRow("exponent text") << R"({"n":"1e3"})"_ba
                                       << "n"
                                       << "1000";
        QTest::newRow("boolean") << R"({"n":true})"_ba
                                 << "n"
                                 << "A boolean cannot be used as a metric count.";
        QTest::newRow("leading space") << R"({"n":" 3"})"_ba
                                       << "n" << numeric;
        QTest::newRow("trailing letters") << R"({"n":"3 apples"})"_ba
                                          << "n" << numeric;
        QTest::newRow("empty text") << R"({"n":""})"_ba
                                    << "n" << numeric;
        QTest::newRow("object") << R"({"n":{"x":1}})"_ba
                                << "n" << numeric;
        QTest::newRow("infinity") << R"({"n":"inf"})"_ba
                                  << "n" << numeric;
        QTest::newRow("not a number") << R"({"n":"nan"})"_ba
                                      << "n" << numeric;
        QTest::newRow("null") << R"({"n":null})"_ba
                              << "n"
                              << "The service returned an unavailable value.";
        QTest::newRow("missing") << "{}"_ba
                                 << "n"
                                 << "Metric field 'n' was not returned.";
    }
    void readsNumbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, path);
        QFETCH(QString, result);
        // Read under a locale with a decimal comma: the text is still read in the C locale.
        const LocaleScope german(u"de_DE"_s);
        QCOMPARE(
            outcome([&] { return QString::number(ProviderData::number(parsedProviderData(json), path)); }),
            result);
    }

    void formatsCountsAndMoneyInTheUsersLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<Outcome>("call");
        QTest::addColumn<QString>("result");
        const QString invalid = u"The provider returned an invalid count."_s;
        const auto count = [](QByteArray json) {
            return Outcome([=] { return ProviderData::count(parsedProviderData(json), u"n"_s); });
        };
        const auto money = [](double amount, QString code) {
            // ICU separates symbol and figure with a no-break space in some locales.
            return Outcome([=] { return ProviderData::currency(amount, code).replace(QChar(0x00A0), u' '); });
        };
        for (const QString &locale : { u"en_US"_s, u"de_DE"_s }) {
            const bool us = locale == u"en_US";
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", name, qPrintable(locale));
            };
            row("zero") << locale << count(R"({"n":0})") << "0";
            row("grouped") << locale << count(R"({"n":1234})") << (us ? "1,234" : "1.234");
            row("count as text") << locale << count(R"({"n":"7"})") << "7";
            row("largest count") << locale << count(R"({"n":9223372036854774784})")
                                 << (us ? "9,223,372,036,854,774,784" : "9.223.372.036.854.774.784");
            row("2^63") << locale << count(R"({"n":9223372036854775808})") << invalid;
            row("huge") << locale << count(R"({"n":1e300})") << invalid;
            row("fraction") << locale << count(R"({"n":2.5})") << invalid;
            row("negative") << locale << count(R"({"n":-1})") << invalid;
            row("dollars") << locale << money(1234.5, "usd") << (us ? "$1,234.50" : "1.234,50 $");
            row("euros") << locale << money(1234.56, "EUR") << (us ? "€1,234.56" : "1.234,56 €");
            row("yen without fraction") << locale << money(1500, "jpy") << (us ? "¥1,500" : "1.500 ¥");
            row("dinar with three digits")
                << locale << money(12.345, "kwd") << (us ? "KWD 12.345" : "12,345 KWD");
            row("franc") << locale << money(-2, "chf") << (us ? "-CHF 2.00" : "-2,00 CHF");
        }
    }
    void formatsCountsAndMoneyInTheUsersLocale()
    {
        QFETCH(QString, locale);
        QFETCH(Outcome, call);
        QFETCH(QString, result);
        const LocaleScope scope(locale);
        QCOMPARE(outcome(call), result);
    }

    void checksAnswersAndIdentifiers()
    {
        const auto objectOf = [](QByteArray json) {
            return outcome(
                [&] { return QString::number(ProviderData::object(parsedProviderData(json)).size()); });
        };
        QCOMPARE(objectOf("[1]"), u"The provider returned an unexpected response."_s);
        QCOMPARE(objectOf(R"({"data":{},"errors":[]})"), u"2"_s);
        QCOMPARE(
            objectOf(R"({"errors":[{"message":"x"}]})"),
            u"The provider could not complete this query. Check the credential\u2019s permissions and account plan."_s);
        QCOMPARE(objectOf(R"({"errors":["x"]})"), u"1"_s);
        QCOMPARE(objectOf(R"({"errors":null})"), u"1"_s);

        QVERIFY(ProviderData::identifier(u"owner.repo-1_x"_s));
        QVERIFY(ProviderData::identifier(QString(199, u'a')));
        QVERIFY(!ProviderData::identifier(QString(200, u'a')));
        for (const QString &refused : { u""_s, u"a b"_s, u"a/b"_s, u"."_s, u".."_s, u"é"_s }) {
            QVERIFY2(!ProviderData::identifier(refused), qPrintable(refused));
        }
        QVERIFY(ProviderData::identifier(u"..."_s));
    }

    void daysInAZone()
    {
        const QDateTime late(QDate(2024, 5, 1), QTime(23, 30), QTimeZone::utc());
        const LocaleScope arabic(u"ar_EG"_s);
        QCOMPARE(ProviderData::day(late, QTimeZone(7200)), u"2024-05-02"_s);
        QCOMPARE(ProviderData::day(late, QTimeZone::utc()), u"2024-05-01"_s);
    }

    void sumsLedgers_data()
    {
        QTest::addColumn<Outcome>("call");
        QTest::addColumn<QString>("result");
        const auto stripe = [](QByteArray json, QString currency) {
            return Outcome([=] {
                return QString::number(ProviderData::stripeNet(parsedProviderData(json).toArray(), currency));
            });
        };
        const auto ledger = [](QByteArray json, QString currency) {
            return Outcome([=] {
                return QString::number(ProviderData::ledgerNet(parsedProviderData(json).toArray(), currency));
            });
        };
        const QString incomplete = u"Stripe returned an incomplete balance transaction."_s;
        QTest::newRow("stripe duplicate counts once")
            << stripe(R"([{"id":"t1","currency":"usd","reporting_category":"charge","net":500},
                         {"id":"t1","currency":"usd","reporting_category":"charge","net":500},
                         {"id":"t2","currency":"usd","reporting_category":"refund","net":-200}])",
                      "usd")
            << "300";
        QTest::newRow("stripe currency ignores case")
            << stripe(R"([{"id":"t1","currency":"EUR","reporting_category":"fee","net":-30}])", "eur")
            << "-30";
        QTest::newRow("stripe payout ignored")
            << stripe(R"([{"id":"t1","currency":"usd","reporting_category":"payout","net":"x"}])", "usd")
            << "0";
        QTest::newRow("stripe first duplicate wins whatever its currency")
            << stripe(R"([{"id":"t1","currency":"eur","reporting_category":"charge","net":1},
                         {"id":"t1","currency":"usd","reporting_category":"charge","net":9}])",
                      "usd")
            << "0";
        QTest::newRow("stripe without category throws in any currency")
            << stripe(R"([{"id":"t1","currency":"eur"}])", "usd") << incomplete;
        QTest::newRow("stripe empty transaction") << stripe("[{}]", "usd") << incomplete;
        QTest::newRow("stripe id not a text")
            << stripe(R"([{"id":1,"currency":"usd","reporting_category":"charge","net":1}])", "usd")
            << incomplete;
        QTest::newRow("stripe net not a number")
            << stripe(R"([{"id":"t1","currency":"usd","reporting_category":"charge","net":true}])", "usd")
            << "A boolean cannot be used as a metric count.";
        QTest::newRow("stripe empty") << stripe("[]", "usd") << "0";

        QTest::newRow("ledger credit less debit")
            << ledger(R"([{"currency":"usd","event_type":"payment","is_credit":true,"amount":1000},
                         {"currency":"usd","event_type":"refund","is_credit":false,"amount":"250"}])",
                      "USD")
            << "750";
        QTest::newRow("ledger other type dropped before checks")
            << ledger(R"([{"currency":"usd","event_type":"payout","amount":-1}])", "usd") << "0";
        QTest::newRow("ledger other currency dropped") << ledger(
            R"([{"currency":"eur","event_type":"payment","amount":-1}, {"event_type":"payment"}])", "usd")
                                                       << "0";
        QTest::newRow("ledger negative amount")
            << ledger(R"([{"currency":"usd","event_type":"payment","is_credit":true,"amount":-5}])", "usd")
            << "The ledger returned an invalid amount.";
        QTest::newRow("ledger without direction")
            << ledger(R"([{"currency":"usd","event_type":"dispute_fees","amount":5}])", "usd")
            << "Ledger direction is missing.";
    }
    void sumsLedgers()
    {
        QFETCH(Outcome, call);
        QFETCH(QString, result);
        QCOMPARE(outcome(call), result);
    }

    void trimsOnlySpacesAndTabs()
    {
        QCOMPARE(ProviderData::trimmedBlanks(u"  Berlin\t\u00A0\u2003"_s), u"Berlin"_s);
        QCOMPARE(ProviderData::trimmedBlanks(u"\n"_s), u"\n"_s);
        QCOMPARE(ProviderData::trimmedBlanks(u" \t "_s), QString());
    }
};

QTEST_GUILESS_MAIN(ProviderDataTest)
#include "ProviderDataTest.moc"
