/*
 * Checks what becomes of a usage document and of the page script's answer that wraps one. Both
 * tests pass their call to one helper, which flattens the outcome, value or error, into a single
 * line of text, so a row needs just an input and the line expected. The clock is a fixed time
 * handed to each call, and the default locale is set once before the first test, because the
 * expected lines contain grouped numbers.
 */
#include "model/common/DomainError.h"
#include "services/connection/ServiceHTTPError.h"
#include "services/usage/PerplexityUsage.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Passed in as the current time and expected back as the time of update, so no row depends on the
// real clock.
const QDateTime decodingNow = QDateTime::fromString(u"2026-03-01T12:00:00Z"_s, Qt::ISODate);

// What a widget would show: the value, its subtitle and the metrics, or the error's sentence.
template<typename Read>
QString decodingOutcome(Read read)
{
    // The read has to run inside this block: it arrives as a callable, not as a finished value, so
    // that what it throws becomes text too.
    try {
        const RemoteValue value = read();
        QStringList metrics;
        for (const ServiceMetric &metric : value.metrics) {
            metrics << metric.label + u' ' + metric.value;
        }
        // These fields are the same for every successful read. A difference yields a line that no
        // row expects, so each success row checks them without naming them.
        if (value.symbol != u"cloud.sun.fill"_s || value.updated != decodingNow || value.failed
            || value.detail != u"Perplexity reports remaining counts without totals or reset times."_s) {
            return u"unexpected fields"_s;
        }
        // A missing value shows as "(none)", which keeps it apart from an empty text.
        return value.value.value_or(u"(none)"_s) + u" | "_s + value.subtitle + u" | "_s
            + metrics.join(u", "_s);
    } catch (const ServiceHTTPError &error) {
        // The suffix appears only when the error carries a retry time, so a row expecting plain
        // "HTTP 429" also proves that there is none.
        return u"HTTP %1%2"_s.arg(error.status()).arg(error.retryAt() ? u", retry"_s : QString());
    } catch (const DomainError &error) {
        return error.message();
    }
}

// Text that does not parse ends up as an empty object, so a typo in a row's JSON would look like a
// document without counts rather than a parse error.
QJsonValue decodingDocument(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// The page script's answer as the helper hands it on: a text holding status and body.
QString decodingAnswer(int status, const QString &body)
{
    // The body goes in as a text, so its quotes are escaped and the reader has to parse twice:
    // first the answer, then the body inside it.
    return QString::fromUtf8(QJsonDocument(QJsonObject { { u"status"_s, status }, { u"body"_s, body } })
                                 .toJson(QJsonDocument::Compact));
}

} // namespace

class PerplexityDecodingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. Grouping such as 1,234,567 depends on the locale, and the
    // machine's own could use other separators.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void decodesTheUsageDocument_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("shown");
        const QString invalidCount = u"The provider returned an invalid count."_s;
        const QString none = u"Perplexity did not report remaining account allowances."_s;
        QTest::newRow("nested, in table order")
            << uR"({"rate_limits": {"remaining_research": 3, "remaining_pro": 300}})"_s
            << u"300 | Pro remaining | Pro 300, Research 3"_s;
        // QJsonObject sorts its keys, which would put agentic research first, so the order
        // expected here is a fixed one. The first count in it is also the main value. A count of 0
        // is shown like the others, and the unknown key is passed over.
        QTest::newRow("all four")
            << uR"({"rate_limits": {"remaining_labs": 1, "remaining_agentic_research": 2,
                                          "remaining_research": 0, "remaining_pro": 4, "other": 9}})"_s
            << u"4 | Pro remaining | Pro 4, Research 0, Agentic research 2, Labs 1"_s;
        QTest::newRow("top level") << uR"({"remaining_labs": 25})"_s << u"25 | Labs remaining | Labs 25"_s;
        // A rate_limits of the wrong type does not fail the read: the counts are then taken from
        // the top level.
        QTest::newRow("rate_limits not an object")
            << uR"({"rate_limits": 5, "remaining_labs": 25})"_s << u"25 | Labs remaining | Labs 25"_s;
        QTest::newRow("grouped") << uR"({"remaining_pro": 1234567})"_s
                                 << u"1,234,567 | Pro remaining | Pro 1,234,567"_s;
        QTest::newRow("count as text") << uR"({"remaining_pro": "12"})"_s << u"12 | Pro remaining | Pro 12"_s;
        // A count that is present but unusable fails the whole read instead of being left out.
        QTest::newRow("fractional") << uR"({"rate_limits": {"remaining_pro": 2.5}})"_s << invalidCount;
        QTest::newRow("negative") << uR"({"remaining_research": -1})"_s << invalidCount;
        // One more than the largest signed 64-bit integer, 9223372036854775807.
        QTest::newRow("2^63") << uR"({"remaining_pro": 9223372036854775808})"_s << invalidCount;
        QTest::newRow("not a number")
            << uR"({"remaining_pro": true})"_s << u"A boolean cannot be used as a metric count."_s;
        QTest::newRow("empty nested") << uR"({"rate_limits": {}})"_s << none;
        QTest::newRow("nothing known") << uR"({"plan": "pro"})"_s << none;
        QTest::newRow("an array") << uR"([1, 2])"_s << u"The provider returned an unexpected response."_s;
        // Reported errors win over a count in the same document: the 3 is not shown.
        QTest::newRow("errors") << uR"({"errors": [{"message": "no"}], "remaining_pro": 3})"_s
                                << u"The provider could not complete this query. Check the credential\u2019s "
                                   "permissions and account plan."_s;
    }

    void decodesTheUsageDocument()
    {
        QFETCH(QString, document);
        QFETCH(QString, shown);
        // The lambda defers decoding until the helper is ready to catch what it throws.
        QCOMPARE(
            decodingOutcome([&] { return PerplexityUsage::decode(decodingDocument(document), decodingNow); }),
            shown);
    }

    // Two sentences tell the failures apart: one for text that is not JSON, in the answer or in
    // its body, the other for an answer that has the wrong shape.
    void interpretsThePageScriptsAnswer_data()
    {
        QTest::addColumn<QJsonValue>("result");
        QTest::addColumn<QString>("shown");
        const QString invalid = u"Perplexity returned an invalid usage response."_s;
        const QString notJson = u"Perplexity\u2019s usage answer is not valid JSON."_s;
        QTest::newRow("200") << QJsonValue(decodingAnswer(200, uR"({"remaining_pro": 7})"_s))
                             << u"7 | Pro remaining | Pro 7"_s;
        // Success is not limited to 200: a 204 that carries a document is read as well.
        QTest::newRow("204 with a document") << QJsonValue(decodingAnswer(204, uR"({"remaining_labs": 1})"_s))
                                             << u"1 | Labs remaining | Labs 1"_s;
        QTest::newRow("401") << QJsonValue(decodingAnswer(401, u"{}"_s)) << u"HTTP 401"_s;
        // The body is not JSON, yet the status is what shows, so the status must be judged before
        // the body is parsed.
        QTest::newRow("429 without a retry time")
            << QJsonValue(decodingAnswer(429, u"<html>"_s)) << u"HTTP 429"_s;
        QTest::newRow("302") << QJsonValue(decodingAnswer(302, QString())) << u"HTTP 302"_s;
        QTest::newRow("body not JSON")
            << QJsonValue(decodingAnswer(200, u"<html>sign in</html>"_s)) << notJson;
        QTest::newRow("result not JSON") << QJsonValue(u"status 200"_s) << notJson;
        QTest::newRow("result not a text") << QJsonValue(QJsonObject { { u"status"_s, 200 } }) << invalid;
        // A default QJsonValue is null, which is not a text either.
        QTest::newRow("no result") << QJsonValue() << invalid;
        // Valid JSON from here on, so the complaint is about shape: status must be a whole number
        // and body a text.
        QTest::newRow("empty object") << QJsonValue(u"{}"_s) << invalid;
        QTest::newRow("an array") << QJsonValue(u"[200]"_s) << invalid;
        // Stricter than the counts, where "12" as text is accepted: a status of "200" is not
        // converted.
        QTest::newRow("status as text") << QJsonValue(uR"({"status": "200", "body": "{}"})"_s) << invalid;
        QTest::newRow("fractional status") << QJsonValue(uR"({"status": 200.5, "body": "{}"})"_s) << invalid;
        QTest::newRow("no body") << QJsonValue(uR"({"status": 200})"_s) << invalid;
        // A body already given as an object is refused, although it holds a usable count.
        QTest::newRow("body not a text")
            << QJsonValue(uR"({"status": 200, "body": {"remaining_pro": 1}})"_s) << invalid;
    }

    void interpretsThePageScriptsAnswer()
    {
        QFETCH(QJsonValue, result);
        QFETCH(QString, shown);
        QCOMPARE(decodingOutcome([&] { return PerplexityUsage::interpret(result, decodingNow); }), shown);
    }
};

// Needs no display: the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(PerplexityDecodingTest)
#include "PerplexityDecodingTest.moc"
