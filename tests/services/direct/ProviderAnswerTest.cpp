/*
 * Feeds canned JSON answers to the decoder that DirectProvider::match picks for a widget kind,
 * then flattens the decoded value into a single line of text. Comparing that whole line means an
 * unexpected extra metric, row or flag fails a case just as a missing one does. A fixed time and a
 * fixed US locale keep the text the same on any machine. Header lookup and currency conversion in
 * ProviderAnswer are tested directly as well.
 */
#include "services/direct/ProviderAnswer.h"

#include "model/common/DomainError.h"
#include "services/direct/DirectProvider.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

using AnswerOptions = QMap<QString, QString>;

namespace {

// Passed to decode() as the current time and expected back unchanged as the value's update time.
const QDateTime answerNow = QDateTime(QDate(2026, 3, 31), QTime(0, 30), QTimeZone::utc());

QString answerNumbers(const QList<double> &numbers)
{
    QStringList texts;
    for (const double number : numbers) {
        texts.append(QString::number(number));
    }
    return texts.join(u',');
}

// Every field the decoding sets, in one line a table row can name; or the sentence it failed with.
QString answerSummary(const QString &kind, const AnswerOptions &options, const QByteArray &json)
{
    const DockWidget widget { QUuid::createUuid(), kind, u"Direct"_s, options };
    // The root is wrapped by kind so that providers expecting a list get one. Text that does not
    // parse would become an empty object here, not an error.
    const QJsonValue answer = QJsonDocument::fromJson(json).isArray()
        ? QJsonValue(QJsonDocument::fromJson(json).array())
        : QJsonValue(QJsonDocument::fromJson(json).object());
    try {
        // The result of match() is dereferenced at once, so a row has to use a kind that a
        // provider answers to.
        const RemoteValue value = DirectProvider::match(kind)->decode(answer, widget, answerNow);
        // These two parts are present even when empty. The parts below are added only when they
        // hold something, so a row's summary can leave out what its provider does not set.
        QStringList parts { value.value.value_or(u"(none)"_s), value.subtitle };
        if (!value.detail.isEmpty()) {
            parts.append(u"detail: "_s + value.detail);
        }
        for (const ServiceMetric &metric : value.metrics) {
            parts.append(metric.label + u'=' + metric.value);
        }
        if (!value.numbers.isEmpty()) {
            parts.append(u"numbers: "_s + answerNumbers(value.numbers));
        }
        // Fields are joined by slashes without escaping, so a subtitle that itself begins with a
        // slash shows up as "//". A dash stands for a row without an address.
        for (const ServiceRow &row : value.rows) {
            parts.append(u"row "_s + row.id + u'/' + row.title + u'/' + row.subtitle + u'/'
                         + row.url.value_or(u"-"_s));
        }
        if (value.failed) {
            parts.append(u"failed"_s);
        }
        // Checks what is common to all successful answers. No expected summary contains "wrong
        // stamp", so a wrong time, symbol or loading flag fails whichever row it occurs in.
        if (value.updated != answerNow || value.symbol != u"cloud.sun.fill"_s || value.loading) {
            parts.append(u"wrong stamp"_s);
        }
        return parts.join(u" | "_s);
    } catch (const DomainError &error) {
        return u"error: "_s + error.message();
    }
}

} // namespace

class ProviderAnswerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts use US grouping and decimal signs, such as "1,234.56"; under another
    // default locale the formatted counts and amounts could differ.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The "summary" column holds the line built by answerSummary: value, subtitle, then the
    // optional parts in the order in which that function appends them.
    void decodesEachProvider_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<AnswerOptions>("options");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("summary");
        const QString count = u"error: The provider returned an invalid count."_s;

        // Amounts arrive in cents: 123456 becomes $1,234.56 and 250 becomes 2.5. The second period
        // gives its amount as text, "75", and is still read, as 0.75.
        QTest::newRow("polar")
            << "revenuePolar" << AnswerOptions {}
            << R"({"totals":{"net_revenue":123456},"periods":[{"net_revenue":250},{"net_revenue":"75"}]})"_ba
            << u"$1,234.56 | Net revenue \u00b7 30 days | numbers: 2.5,0.75"_s;
        // A period that is not an object adds no number, and a total of zero is shown as an
        // amount, not treated as missing.
        QTest::newRow("polar without periods")
            << "revenuePolar" << AnswerOptions {} << R"({"totals":{"net_revenue":0},"periods":[1]})"_ba
            << u"$0.00 | Net revenue \u00b7 30 days"_s;
        // The value counts all six elements, but only five become rows, because an entry whose id
        // is not text is passed over. Without a short link the title falls back to "Link" and
        // there is no address. The last entry keeps its text as title, but an unclosed bracket
        // makes it no valid URL, so its address is absent too.
        QTest::newRow("dub links")
            << "dubShortener" << AnswerOptions {}
            << R"([{"id":"a","shortLink":"https://dub.sh/a","url":"https://example.com/long"},{"id":7},)"
               R"({"id":"b","url":"https://b.example"},{"id":"c","shortLink":"javascript:void"},)"
               R"({"id":"d","shortLink":"http://dub.sh/d"},{"id":"e","shortLink":"http://[::1"}])"_ba
            << u"6 | Saved links \u00b7 latest 100 | row "
               u"a/https://dub.sh/a/https://example.com/long/https://dub.sh/a"
               " | row b/Link/https://b.example/- | row c/javascript:void//javascript:void"
               " | row d/http://dub.sh/d//http://dub.sh/d | row e/http://[::1//-"_s;
        QTest::newRow("dub links empty")
            << "dubShortener" << AnswerOptions {} << "[]"_ba << u"0 | Saved links \u00b7 latest 100"_s;
        // An empty list is a valid answer of 0, as the row above shows; an object in place of the
        // list is an error.
        QTest::newRow("dub links not a list") << "dubShortener" << AnswerOptions {} << R"({"links":[]})"_ba
                                              << u"error: Dub did not return links."_s;
        // Counts may come as numbers or as text: "3" is read as 3. The first metric, clicks, also
        // supplies the headline.
        QTest::newRow("dub analytics")
            << "analyticsDubOverview" << AnswerOptions {} << R"({"clicks":12345,"leads":"3","sales":0})"_ba
            << u"12,345 | Clicks \u00b7 7 days | Clicks=12,345 | Leads=3 | Sales=0"_s;
        // A count has to be whole, so 2.5 is refused instead of being rounded.
        QTest::newRow("dub fractional leads") << "analyticsDubOverview" << AnswerOptions {}
                                              << R"({"clicks":1,"leads":2.5,"sales":0})"_ba << count;
        // An absent metric is an error that names the field. It is not taken as 0, which the first
        // analytics row shows to be a legitimate value.
        QTest::newRow("dub without sales")
            << "analyticsDubOverview" << AnswerOptions {} << R"({"clicks":1,"leads":2})"_ba
            << u"error: Metric field 'sales' was not returned."_s;
        // The histogram feeds only the chart numbers; the headline comes from the total, 1500.
        QTest::newRow("simple analytics")
            << "analyticsSimpleAnalyticsChart" << AnswerOptions {}
            << R"({"visitors":1500,"pageviews":4000,"histogram":[{"visitors":700},{"visitors":800}]})"_ba
            << u"1,500 | Unique visitors \u00b7 7 days | Pageviews=4,000 | numbers: 700,800"_s;
        QTest::newRow("datafast")
            << "analyticsDataFast" << AnswerOptions {}
            << R"({"status":"success","data":[{"visitors":9,"pageviews":20,"sessions":11}]})"_ba
            << u"9 | Unique visitors \u00b7 7 days | Pageviews=20 | Sessions=11"_s;
        // The aggregate is a list that must have exactly one element, so two elements are refused
        // before their missing fields can matter.
        QTest::newRow("datafast two overviews")
            << "analyticsDataFast" << AnswerOptions {} << R"({"status":"success","data":[{},{}]})"_ba
            << u"error: DataFast did not return a single aggregate overview."_s;
        QTest::newRow("youtube")
            << "socialYouTube" << AnswerOptions {}
            << R"({"items":[{"snippet":{"title":"Halvorn"},"statistics":{"subscriberCount":"1200","viewCount":"50000","videoCount":"31"}}]})"_ba
            << u"1,200 | Subscribers | detail: Halvorn | Views=50,000 | Videos=31"_s;
        // With the hidden flag set, the subscriber count may be missing and "Hidden" takes its
        // place. The snippet is missing too, which only drops the detail. This row also shows that
        // a second kind shares the same decoding.
        QTest::newRow("youtube hidden")
            << "youtubeStudio" << AnswerOptions {}
            << R"({"items":[{"statistics":{"hiddenSubscriberCount":true,"viewCount":1,"videoCount":2}}]})"_ba
            << u"Hidden | Subscribers | Views=1 | Videos=2"_s;
        QTest::newRow("youtube no items") << "socialYouTube" << AnswerOptions {} << R"({"items":[]})"_ba
                                          << u"error: YouTube channel not found."_s;
        QTest::newRow("x")
            << "socialTwitter" << AnswerOptions {}
            << R"({"data":{"name":"Hal","public_metrics":{"followers_count":10,"following_count":2,"tweet_count":300}}})"_ba
            << u"10 | Followers | detail: Hal | Following=2 | Posts=300"_s;
        // Two of the counts are missing here as well, yet the error names data.name, so the name
        // is what gets reported first.
        QTest::newRow("x without name")
            << "xStudio" << AnswerOptions {} << R"({"data":{"public_metrics":{"followers_count":10}}})"_ba
            << u"error: Metric field 'data.name' was not returned."_s;
        QTest::newRow("tiktok")
            << "socialTikTok" << AnswerOptions {}
            << R"({"error":{"code":"ok"},"data":{"user":{"display_name":"hal","follower_count":5,"likes_count":6,"video_count":7}}})"_ba
            << u"5 | Followers | detail: hal | Likes=6 | Videos=7"_s;
        QTest::newRow("tiktok refused")
            << "socialTikTok" << AnswerOptions {}
            << R"({"error":{"code":"access_token_invalid"},"data":{}})"_ba
            << u"error: TikTok could not read the account. Check token scopes and expiry."_s;
        // Success needs an explicit "ok" code. An answer with no error member is refused with the
        // same sentence as one carrying an error code.
        QTest::newRow("tiktok without error")
            << "socialTikTok" << AnswerOptions {} << R"({"data":{}})"_ba
            << u"error: TikTok could not read the account. Check token scopes and expiry."_s;
        QTest::newRow("gmail") << "gmailUnreadSummary" << AnswerOptions {}
                               << R"({"messagesUnread":3,"messagesTotal":4000})"_ba
                               << u"3 | Unread in inbox | Inbox messages=4,000"_s;
        // Of four entries, the deleted one is dropped altogether, and the one without an id is
        // counted but gets no row: the value is 3 with two rows. A folder's subtitle is "Folder"
        // while a file's is its path, and the blank in the file name is percent-encoded in the
        // address.
        QTest::newRow("dropbox")
            << "dropbox" << AnswerOptions {}
            << R"({"entries":[{".tag":"folder","id":"id:1","name":"Reports","path_display":"/Reports"},
                  {".tag":"deleted","id":"id:2","name":"old"},
                  {".tag":"file","id":"id:3","name":"q 1.pdf","path_display":"/Reports/q 1.pdf"},
                  {"name":"no id"}]})"_ba
            << u"3 | Folder items | row id:1/Reports/Folder/https://www.dropbox.com/home/Reports"
               " | row id:3/q 1.pdf//Reports/q 1.pdf/https://www.dropbox.com/home/Reports/q%201.pdf"_s;
        QTest::newRow("dropbox without entries") << "dropbox" << AnswerOptions {} << R"({"entries":{}})"_ba
                                                 << u"error: Dropbox did not return a folder listing."_s;
        // The entity asked for. The decoder compares it with the entity_id in the answer, so the
        // rows below must agree with it unless a mismatch is the point.
        const AnswerOptions sensor { { "entity", "sensor.t" } };
        // The friendly name becomes the subtitle and the unit the detail, separate from the value.
        // In the rows without attributes the entity id serves as the subtitle.
        QTest::newRow("home assistant")
            << "homeAssistant" << sensor
            << R"({"entity_id":"sensor.t","state":"21.5","attributes":{"friendly_name":"Living room","unit_of_measurement":"°C"}})"_ba
            << u"21.5 | Living room | detail: °C"_s;
        // The states Home Assistant gives an entity it cannot read mark the value failed; the
        // test is on the exact text.
        QTest::newRow("home assistant unavailable")
            << "homeAssistant" << sensor << R"({"entity_id":"sensor.t","state":"unavailable"})"_ba
            << u"unavailable | sensor.t | failed"_s;
        QTest::newRow("home assistant unknown")
            << "homeAssistant" << sensor << R"({"entity_id":"sensor.t","state":"unknown"})"_ba
            << u"unknown | sensor.t | failed"_s;
        QTest::newRow("home assistant Unknown in capitals")
            << "homeAssistant" << sensor << R"({"entity_id":"sensor.t","state":"Unknown"})"_ba
            << u"Unknown | sensor.t"_s;
        QTest::newRow("home assistant other entity")
            << "homeAssistant" << sensor << R"({"entity_id":"sensor.u","state":"1"})"_ba
            << u"error: Home Assistant did not return the requested entity."_s;
        // Price and change arrive as text. The change is cut to two decimals and given a sign,
        // 1.254 becoming +1.25%, and the lower-case currency code is still recognised.
        QTest::newRow("twelve data")
            << "stockQuote" << AnswerOptions {}
            << R"({"close":"189.98","percent_change":"1.254","currency":"usd","name":"Apple Inc","exchange":"NASDAQ","datetime":"2026-03-30"})"_ba
            << u"$189.98 | +1.25% | detail: Apple Inc \u00b7 NASDAQ\nAs of 2026-03-30 \u00b7 Twelve Data"_s;
        // A missing name and exchange leave their separator standing between blanks, and a missing
        // time is replaced by a sentence, so the detail keeps its two lines.
        QTest::newRow("twelve data without time")
            << "stockQuote" << AnswerOptions {} << R"({"close":10,"percent_change":-0.5,"currency":"eur"})"_ba
            << u"\u20ac10.00 | -0.50% | detail:  \u00b7 \nAs of provider timestamp unavailable \u00b7 Twelve Data"_s;
        // Zero takes a plus sign, and with no currency in the answer the price is shown in
        // dollars.
        QTest::newRow("twelve data unchanged")
            << "stockQuote" << AnswerOptions {} << R"({"close":1,"percent_change":0})"_ba
            << u"$1.00 | +0.00% | detail:  \u00b7 \nAs of provider timestamp unavailable"
               " \u00b7 Twelve Data"_s;
        // 1.125 is exact in binary, so this is a true tie: it goes to the even digit, 1.12, where
        // rounding half up would give 1.13.
        QTest::newRow("twelve data on a tie")
            << "stockQuote" << AnswerOptions {} << R"({"close":1,"percent_change":1.125})"_ba
            << u"$1.00 | +1.12% | detail:  \u00b7 \nAs of provider timestamp unavailable"
               " \u00b7 Twelve Data"_s;
        // The text "-0" parses to a negative zero, which must show like an ordinary zero and not
        // as "-0.00%".
        QTest::newRow("twelve data negative zero")
            << "stockQuote" << AnswerOptions {} << R"({"close":1,"percent_change":"-0"})"_ba
            << u"$1.00 | +0.00% | detail:  \u00b7 \nAs of provider timestamp unavailable"
               " \u00b7 Twelve Data"_s;
        // The answer also lacks the totals, so this row fixes the order: the errors member is
        // noticed before any metric is looked for.
        QTest::newRow("refused query")
            << "revenuePolar" << AnswerOptions {} << R"({"errors":[{"message":"no"}]})"_ba
            << u"error: The provider could not complete this query. Check the credential\u2019s "
               "permissions and account plan."_s;
        // This provider's answers come in pages, so the single-answer decoder refuses the kind
        // even when the JSON is well formed.
        QTest::newRow("ledger is paged") << "revenueDodoPayments" << AnswerOptions {} << R"({"items":[]})"_ba
                                         << u"error: This provider uses a paginated response contract."_s;
    }
    void decodesEachProvider()
    {
        QFETCH(QString, kind);
        QFETCH(AnswerOptions, options);
        QFETCH(QByteArray, answer);
        QFETCH(QString, summary);
        QCOMPARE(answerSummary(kind, options, answer), summary);
    }

    void findsHeadersWithoutRegardToCase()
    {
        // The entry without a name must be stepped over, and of the two subject headers that
        // differ only in case the earlier one wins.
        const QJsonArray headers
            = QJsonDocument::fromJson(
                  R"([{"value":"nameless"},{"name":"SUBJECT","value":"First"},{"name":"Subject","value":"Second"},
                {"name":"From"},{"name":"from","value":"later"}])"_ba)
                  .array();
        QCOMPARE(ProviderAnswer::header(headers, u"subject"_s), u"First"_s);
        // The first header of the name decides, even without a text value.
        QCOMPARE(ProviderAnswer::header(headers, u"from"_s), QString());
        // A name that is not there gives the same empty text as a header without a value, so
        // callers cannot tell the two cases apart.
        QCOMPARE(ProviderAnswer::header(headers, u"to"_s), QString());
    }

    // The same 123456 minor units are read with two decimals for USD, none for JPY and XAF, and
    // three for KWD, where dividing by 1000 gives 123.456. The lower-case "jpy" shows that the
    // case of the code does not matter.
    void convertsMinorUnitsByCurrency_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("major");
        QTest::newRow("dollars") << u"USD"_s << 1234.56;
        QTest::newRow("yen") << u"jpy"_s << 123456.0;
        QTest::newRow("dinars") << u"KWD"_s << 123.456;
        QTest::newRow("francs of central Africa") << u"XAF"_s << 123456.0;
    }
    void convertsMinorUnitsByCurrency()
    {
        QFETCH(QString, code);
        QFETCH(double, major);
        // QCOMPARE compares doubles with a small relative tolerance, so the quotient need not
        // match the literal to the last bit.
        QCOMPARE(ProviderAnswer::majorUnits(123456, code), major);
    }
};

// Tests run under an application object without a GUI. The generated moc code has to be included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ProviderAnswerTest)
#include "ProviderAnswerTest.moc"
