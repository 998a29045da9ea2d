/*
 * Runs the readers of several connected services against a local HTTPS server and checks both the
 * requests they send and the reading they show. Most tests install an answer function with
 * respondWith(), run one reading through read(), which points the service hosts at that server,
 * and then compare the outcome. sent() and asked() look only at requests logged since the answer
 * function was installed, so respondWith() must come before read(). The page builders number ids
 * and cursors by request, which lets a test predict the next page's address. Amounts and the
 * month's e-mail count are also tested directly, without the server.
 */
#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "services/connection/ConnectedService.h"
#include "services/connection/Keychain.h"
#include "services/connection/SentMailSummary.h"
#include "services/connection/ServiceHTTPError.h"
#include "services/connection/StripeReader.h"
#include "support/HttpsTestServer.h"
#include "support/MemoryCredentialStore.h"
#include "support/ReadingOutcome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSslSocket>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

using ReaderOptions = QMap<QString, QString>;
// The answer body to the nth request (from 1) of a reading.
using ReaderPages = std::function<QByteArray(int request, const HttpsTestServer::Request &)>;
// QTest keeps its data columns in QVariant, so a function type must be known to the meta-type
// system before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(ReaderPages)

namespace {

// A JSON document has an array or an object at its top, so the value's kind picks the constructor.
// A value that is neither turns into an empty object and is written as {}.
QByteArray readerJson(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// The query items of a request's path, decoded.
QMap<QString, QString> readerQuery(const QByteArray &path)
{
    // Items are split before they are decoded, so a percent-encoded '&' or '=' inside a value does
    // not break it apart. If a name occurs twice, the later value replaces the earlier one.
    QMap<QString, QString> items;
    const QList<QByteArray> pairs = path.mid(path.indexOf('?') + 1).split('&');
    for (const QByteArray &pair : pairs) {
        // Only the first '=' separates name and value; further ones stay in the value.
        const qsizetype split = pair.indexOf('=');
        items.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(split))),
                     QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(split + 1))));
    }
    return items;
}

// Qt::ISODate has no milliseconds, so the stamp is cut down to the whole second: 12:00:00.900 UTC
// becomes 12:00:00Z. The written time is therefore never later than the moment given.
QString readerStamp(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

// Pages of 100 unread GitHub notifications with distinct ids; page `full` + 1 holds `tail`.
ReaderPages gitHubNotifications(int full, int tail)
{
    // The counts are captured by value because the function outlives this call. Every request
    // after the full pages gets the tail, not just the first: with (1, 0), request 1 gets 100
    // entries and request 2 an empty array.
    return [=](int request, const HttpsTestServer::Request &) {
        QJsonArray page;
        const int size = request <= full ? 100 : tail;
        for (int i = 0; i < size; ++i) {
            // The request number is part of the id, as in "2-0", so no entry repeats one from an
            // earlier page. The reader counts a repeated id once, which would spoil the expected
            // totals.
            page.append(QJsonObject { { u"id"_s, u"%1-%2"_s.arg(request).arg(i) },
                                      { u"unread"_s, true },
                                      { u"subject"_s, QJsonObject { { u"title"_s, u"Review"_s } } } });
        }
        return readerJson(page);
    };
}

// Pages of 100 active Linear issues; the page `last` says there are no more.
ReaderPages linearIssues(int last, bool repeatCursor = false)
{
    // The issues have a started state and no due date, so they count as active and none as
    // overdue. Passing a `last` above the reader's cap makes an endless list.
    return [=](int request, const HttpsTestServer::Request &) {
        QJsonArray nodes;
        for (int i = 0; i < 100; ++i) {
            nodes.append(QJsonObject { { u"id"_s, u"%1-%2"_s.arg(request).arg(i) },
                                       { u"state"_s, QJsonObject { { u"type"_s, u"started"_s } } } });
        }
        // Linear hands out its cursor apart from the issues. Page 1 ends with "c1", page 2 with
        // "c2"; with repeatCursor each page gives "same", so the second page leads back to where
        // the first one did.
        const QJsonObject info { { u"hasNextPage"_s, request != last },
                                 { u"endCursor"_s, repeatCursor ? u"same"_s : u"c%1"_s.arg(request) } };
        return readerJson(QJsonObject {
            { u"data"_s,
              QJsonObject { { u"viewer"_s,
                              QJsonObject { { u"assignedIssues"_s,
                                              QJsonObject { { u"nodes"_s, nodes },
                                                            { u"pageInfo"_s, info } } } } } } } });
    };
}

// Pages of 100 Stripe charges of 1.00 USD each; the page `last` says there are no more.
ReaderPages stripeCharges(int last, bool repeatCursor = false)
{
    // Nets are in cents, so a page of 100 charges adds 100 × 1.00 = 100.00 USD. The tests get
    // their expected sums from that: 30 pages make 3,000.00.
    return [=](int request, const HttpsTestServer::Request &) {
        QJsonArray data;
        for (int i = 0; i < 100; ++i) {
            // Stripe sends no cursor of its own; the id of a page's last row serves as one.
            // Changing only row 99 to "same" is thus enough to make the cursor repeat, while the
            // other ids stay distinct.
            const QString id = repeatCursor && i == 99 ? u"same"_s : u"txn%1-%2"_s.arg(request).arg(i);
            data.append(QJsonObject { { u"id"_s, id },
                                      { u"currency"_s, u"usd"_s },
                                      { u"reporting_category"_s, u"charge"_s },
                                      { u"net"_s, 100 } });
        }
        return readerJson(QJsonObject { { u"data"_s, data }, { u"has_more"_s, request != last } });
    };
}

// Pages of 100 delivered Resend e-mails sent a second before the reading; the page `last`
// says there are no more.
ReaderPages resendEmails(int last, bool repeatCursor = false)
{
    // Sent before the read starts: a page stamped while a slow read runs would be later than the
    // reader's "now", and no longer today.
    const QString sent = readerStamp(QDateTime::currentDateTimeUtc().addSecs(-1));
    // The stamp is captured once, so all pages carry the same sending time however long the
    // reading takes.
    return [=](int request, const HttpsTestServer::Request &) {
        QJsonArray data;
        for (int i = 0; i < 100; ++i) {
            // As with Stripe, the last id on a page is the cursor for the next, so only row 99 has
            // to repeat.
            const QString id = repeatCursor && i == 99 ? u"same"_s : u"m%1-%2"_s.arg(request).arg(i);
            data.append(QJsonObject {
                { u"id"_s, id }, { u"created_at"_s, sent }, { u"last_event"_s, u"delivered"_s } });
        }
        return readerJson(QJsonObject { { u"data"_s, data }, { u"has_more"_s, request != last } });
    };
}

// Joins label and value, as in "Stars=77", so that one list comparison covers the labels, the
// values and their order.
QStringList readerMetrics(const RemoteValue &value)
{
    QStringList shown;
    for (const ServiceMetric &metric : value.metrics) {
        shown.append(metric.label + u'=' + metric.value);
    }
    return shown;
}

} // namespace

// QTest runs a test function once for each row of the table that the function with the same name
// and the ending _data fills. init() and cleanup() run around each row, so the store, the keychain
// and the cancellation are new each time, while the server and its request log last for the whole
// run.
class ConnectedReadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes QTest skip the test functions, which is clearer than a connection error
    // in nearly each of them.
    void initTestCase() { QVERIFY(m_server.isListening()); }
    void init()
    {
        // The expected texts hold grouped numbers and currency signs, such as 1,234 and $0.50,
        // which depend on the default locale and not on the machine that runs the tests.
        QLocale::setDefault(QLocale(u"en_US"_s));
        m_store = std::make_unique<MemoryCredentialStore>();
        // The keychain is built on the store, so the store comes first. With both new, no
        // credential saved by an earlier row can be found.
        m_keychain = std::make_unique<Keychain>(*m_store);
        // Requests are numbered from 1, so 0 matches none and the reading is not cancelled.
        m_cancelAt = 0;
        // Replaced rather than reused: one that an earlier row has cancelled would stop the next
        // reading as well.
        m_cancellation = std::make_shared<Cancellation>();
        // Replaces the handler of the previous test, which may hold references to local variables
        // that are gone by now.
        respondWith([](int, const HttpsTestServer::Request &) { return "{}"_ba; });
    }
    // Some tests switch to a German locale. QTest calls this after a failed check too, so the
    // switch does not leak into the next row.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Paged readers stop at their caps and say their count is partial.
    void stopsAtThePageCap_data()
    {
        // `requests` is the exact number the reader may send. An empty `metrics` list means that
        // the metrics are not compared, not that there are none.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ReaderOptions>("options");
        QTest::addColumn<ReaderPages>("pages");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("metrics");
        const QString notificationsCapped = u"Over 2,000 notifications; partial count."_s;

        // 99 entries are fewer than a full page of 100, so the reader knows that it has everything
        // and does not ask again.
        QTest::newRow("github 99 on the first page")
            << "analyticsGitHub" << ReaderOptions {} << gitHubNotifications(0, 99) << 1 << "99"
            << "" << QStringList {};
        // The answer carries no sign of whether more follows, so a full page always needs one more
        // request. Here the second page is empty and the count stays at 100 without a plus.
        QTest::newRow("github a full page, then an empty one")
            << "analyticsGitHub" << ReaderOptions {} << gitHubNotifications(1, 0) << 2 << "100"
            << "" << QStringList {};
        // 20 pages × 100 = 2,000. The 20th page is still full, so the end was not seen and the
        // count gets its plus.
        QTest::newRow("github at 20 full pages")
            << "analyticsGitHub" << ReaderOptions {} << gitHubNotifications(99, 0) << 20 << "2000+"
            << notificationsCapped << QStringList {};
        // The 21 requests are 20 pages of notifications and one GraphQL query for the open pull
        // requests. Without a repository there is nothing to ask for stars, and the metric asks
        // for a choice instead.
        QTest::newRow("github overview without a repository")
            << "analyticsGitHubOverview" << ReaderOptions {}
            << ReaderPages([](int request, const HttpsTestServer::Request &asked) {
                   // The path tells the two kinds of request apart, since they come to the same
                   // host.
                   return asked.path.startsWith("/graphql")
                       ? R"({"data":{"viewer":{"pullRequests":{"totalCount":1234}}}})"_ba
                       : gitHubNotifications(99, 0)(request, asked);
               })
            << 21 << "2000+" << notificationsCapped
            << QStringList { "Unread=2000+", "Open PRs=1,234", "Stars=Choose repo" };
        QTest::newRow("linear at 20 pages with more")
            << "productivityLinear" << ReaderOptions {} << linearIssues(99) << 20 << "2000+"
            << "Over 2,000 issues; partial count." << QStringList { "Active=2000", "Overdue=0" };
        // The same 20 pages and 2,000 issues as in the row before, but the last page says that
        // nothing follows. Reaching the cap alone does not make a count partial; there must be
        // more left to read.
        QTest::newRow("linear ending on the 20th page")
            << "productivityLinear" << ReaderOptions {} << linearIssues(20) << 20 << "2000"
            << "" << QStringList { "Active=2000", "Overdue=0" };
        // 30 pages × 100 charges × 1.00 USD = 3,000.00. As more charges remain, the amount is
        // prefixed and the detail gets a further sentence.
        QTest::newRow("stripe at 30 pages with more")
            << "revenueStripe" << ReaderOptions {} << stripeCharges(99) << 30 << "Partial · $3,000.00"
            << "USD payments less refunds, disputes and fees. Payouts, transfers, reserves and top-ups "
               "excluded. "
               "More than 3,000 transactions; this is not a complete total."
            << QStringList {};
        // Page 30 reports no more, so the same sum is shown as complete and without the warning.
        QTest::newRow("stripe ending on the 30th page")
            << "revenueStripe" << ReaderOptions {} << stripeCharges(30) << 30 << "$3,000.00"
            << "USD payments less refunds, disputes and fees. Payouts, transfers, reserves and top-ups "
               "excluded."
            << QStringList {};
        // A share worked out from part of the month would mislead, so the delivery metric reads
        // Partial, although every e-mail that was read is delivered.
        QTest::newRow("resend at 30 pages with more")
            << "analyticsResend" << ReaderOptions {} << resendEmails(99) << 30 << "3000+"
            << "Over 3,000 recent emails; month is incomplete. Delivery percentage withheld."
            << QStringList { "Today=3000", "This month=3000+", "Delivered=Partial" };
    }
    void stopsAtThePageCap()
    {
        QFETCH(QString, kind);
        QFETCH(ReaderOptions, options);
        QFETCH(ReaderPages, pages);
        QFETCH(int, requests);
        QFETCH(QString, shown);
        QFETCH(QString, detail);
        QFETCH(QStringList, metrics);
        respondWith(pages);
        const ReadingOutcome outcome = read(kind, options, u"token"_s);
        // Checked first, so that a failed reading reports its own message rather than a wrong
        // request count.
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(sent(), requests);
        // A reading without a value compares as an empty string.
        QCOMPARE(outcome.value.value.value_or(QString()), shown);
        QCOMPARE(outcome.value.detail, detail);
        if (!metrics.isEmpty()) {
            QCOMPARE(readerMetrics(outcome.value), metrics);
        }
        // The rows are limited to 30 however many entries were counted, even with 3,000 of them
        // read.
        QVERIFY(outcome.value.rows.size() <= 30);
    }

    // The page addresses and bodies each service is asked with.
    void asksEachPageAsTheServiceExpects()
    {
        // Three pages are the fewest that show the cursor moving on twice.
        respondWith(stripeCharges(3));
        QCOMPARE(read(u"revenueStripe"_s, {}, u"sk"_s).failure, QString());
        QCOMPARE(sent(), 3);
        const QMap<QString, QString> first = readerQuery(asked(0).path);
        // The first page has no cursor to continue from, so the item must be absent rather than
        // empty.
        QVERIFY(!first.contains(u"starting_after"_s));
        QCOMPARE(first.value(u"limit"_s), u"100"_s);
        // toLongLong() gives 0 for a missing or unreadable value, so the check for a positive
        // number also proves that the item was sent.
        const qint64 end = first.value(u"created[lte]"_s).toLongLong();
        QVERIFY(end > 0);
        // 30 days × 86,400 seconds = 2,592,000, so the window covers exactly 30 days back from its
        // end.
        QCOMPARE(first.value(u"created[gte]"_s).toLongLong(), end - 2'592'000);
        // Request index 1 must continue after the last id of page 1, "txn1-99", and index 2 after
        // "txn2-99". The time window must not move between pages, or charges could slip in or out
        // while the list is being read.
        for (int page = 1; page < 3; ++page) {
            const QMap<QString, QString> later = readerQuery(asked(page).path);
            QCOMPARE(later.value(u"starting_after"_s), u"txn%1-99"_s.arg(page));
            QCOMPARE(later.value(u"created[gte]"_s), first.value(u"created[gte]"_s));
            QCOMPARE(later.value(u"created[lte]"_s), first.value(u"created[lte]"_s));
        }
        QCOMPARE(asked(0).headers.value("authorization"), "Bearer sk");

        // Installing new pages also restarts the count, so asked(0) below is the first Linear
        // request and no longer a Stripe one.
        respondWith(linearIssues(2));
        QCOMPARE(read(u"productivityLinear"_s, {}, u"lin_api_key"_s).failure, QString());
        QCOMPARE(asked(0).method, "POST");
        // The Linear key is sent as it stands, without the "Bearer" prefix that the Stripe key
        // gets.
        QCOMPARE(asked(0).headers.value("authorization"), "lin_api_key");
        // The whole body is compared as text, so a change to the query or its spacing must be
        // repeated here. On the first page the variables are an empty object, not a null cursor.
        QCOMPARE(
            asked(0).body,
            R"({"query":"query($after:String){viewer{assignedIssues(first:100,after:$after){nodes{id identifier )"
            R"(title url dueDate state{name type}}pageInfo{hasNextPage endCursor}}}}","variables":{}})");
        QVERIFY(asked(1).body.endsWith(R"("variables":{"after":"c1"}})"));

        // One full page and a short one of three give exactly two requests. The items stand in
        // alphabetical order, and the dot in the repository name is left as it is.
        respondWith(gitHubNotifications(1, 3));
        QCOMPARE(read(u"analyticsGitHub"_s, { { u"repository"_s, u"octo/hello.world"_s } }, u"gh"_s).failure,
                 QString());
        QCOMPARE(asked(0).path, "/repos/octo/hello.world/notifications?all=false&page=1&per_page=100");
        QCOMPARE(asked(1).path, "/repos/octo/hello.world/notifications?all=false&page=2&per_page=100");

        respondWith(resendEmails(2));
        QCOMPARE(read(u"analyticsResend"_s, {}, u"re"_s).failure, QString());
        QCOMPARE(asked(0).path, "/emails?limit=100");
        // "m1-99" is the id of the last e-mail on page 1.
        QCOMPARE(asked(1).path, "/emails?after=m1-99&limit=100");
    }

    // Besides repeated cursors, the rows cover cursors that are missing while more is promised,
    // and an answer of the wrong shape. Without these errors a reader could ask for the same page
    // until it reached its cap and count entries it had already seen.
    void repeatedCursorIsAnError_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ReaderPages>("pages");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        // Gives the same body to every request. Only the pointer is captured, so the argument must
        // outlive the reading, as a string literal does.
        const auto emptyWithMore = [](const char *body) {
            return ReaderPages([body](int, const HttpsTestServer::Request &) { return QByteArray(body); });
        };
        // Page 1 may well give the cursor "same", as nothing came before it. The repeat shows only
        // when page 2 gives it again, hence two requests.
        QTest::newRow("linear") << "productivityLinear" << linearIssues(99, true)
                                << "Invalid Linear continuation cursor." << 2;
        // The first page already promises more without saying where, so the reading fails after
        // one request.
        QTest::newRow("linear null cursor")
            << "productivityLinear"
            << emptyWithMore(
                   R"({"data":{"viewer":{"assignedIssues":{"nodes":[],"pageInfo":{"hasNextPage":true,"endCursor":null}}}}})")
            << "Invalid Linear continuation cursor." << 1;
        QTest::newRow("stripe") << "revenueStripe" << stripeCharges(99, true)
                                << "Stripe returned an invalid continuation cursor." << 2;
        // With no rows there is no last id to continue from, which contradicts has_more. An empty
        // list with has_more false is a valid answer; see stripeEmptyWindowIsZero().
        QTest::newRow("stripe empty page with more")
            << "revenueStripe" << emptyWithMore(R"({"data":[],"has_more":true})")
            << "Stripe returned an invalid continuation cursor." << 1;
        QTest::newRow("resend") << "analyticsResend" << resendEmails(99, true)
                                << "Invalid Resend continuation cursor." << 2;
        QTest::newRow("resend empty page with more")
            << "analyticsResend" << emptyWithMore(R"({"data":[],"has_more":true})")
            << "Invalid Resend continuation cursor." << 1;
        // Notifications come as an array. An object, even with status 200, must be an error and
        // not a count of zero.
        QTest::newRow("github notifications as an object")
            << "analyticsGitHub" << emptyWithMore(R"({"message":"no"})")
            << "GitHub did not return notifications." << 1;
    }
    void repeatedCursorIsAnError()
    {
        QFETCH(QString, kind);
        QFETCH(ReaderPages, pages);
        QFETCH(QString, message);
        QFETCH(int, requests);
        respondWith(pages);
        QCOMPARE(read(kind, {}, u"token"_s).failure, message);
        // The count shows that the reader gives up at once instead of trying another page.
        QCOMPARE(sent(), requests);
    }

    // A cancelled refresh stops a reading of several requests at its next request and shows
    // nothing.
    void cancellationStopsBetweenPages_data()
    {
        // cancelAt is both the request during which the reading is cancelled and the number of
        // requests that may have been sent in the end.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ReaderOptions>("options");
        QTest::addColumn<ReaderPages>("pages");
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("github") << "analyticsGitHub" << ReaderOptions {} << gitHubNotifications(99, 0) << 3;
        QTest::newRow("linear") << "productivityLinear" << ReaderOptions {} << linearIssues(99) << 3;
        QTest::newRow("stripe") << "revenueStripe" << ReaderOptions {} << stripeCharges(99) << 3;
        QTest::newRow("resend") << "analyticsResend" << ReaderOptions {} << resendEmails(99) << 3;
        // This reading asks for a series and then for a total. Cancelling during the first request
        // must keep the second from being sent.
        QTest::newRow("plausible: no total after the series")
            << "analyticsPlausible" << ReaderOptions { { u"site"_s, u"example.org"_s } }
            << ReaderPages([](int, const HttpsTestServer::Request &) {
                   return R"({"results":[{"metrics":[4]}]})"_ba;
               })
            << 1;
    }
    void cancellationStopsBetweenPages()
    {
        QFETCH(QString, kind);
        QFETCH(ReaderOptions, options);
        QFETCH(ReaderPages, pages);
        QFETCH(int, cancelAt);
        respondWith(pages);
        // The handler reads this member when a request arrives, so it may be set after
        // respondWith(), as long as that happens before read().
        m_cancelAt = cancelAt;
        const ReadingOutcome outcome = read(kind, options, u"token"_s);
        QVERIFY(outcome.cancelled);
        // The request that cancels is still answered, so an equal count proves that the reader
        // checks for cancellation before it sends the next one.
        QCOMPARE(sent(), cancelAt);
    }

    // `net` is the amount as Stripe sends it, in the smallest unit. How far it is divided and how
    // many decimals are shown depends on the currency, and these two need not agree.
    void stripeAmountsInTheCurrencysMinorUnit_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("net");
        QTest::addColumn<QString>("shown");
        // The yen has no smaller unit, so 1500 is shown undivided.
        QTest::newRow("jpy en") << "en_US"
                                << "jpy" << 1500.0 << "¥1,500";
        // Three decimals: 12345 / 1000 = 12.345. A no-break space keeps the currency code and the
        // number on one line.
        QTest::newRow("kwd en") << "en_US"
                                << "kwd" << 12345.0 << "KWD\u00A012.345";
        // Divided by 100 although no decimals are shown: 100000 / 100 = 1,000.
        QTest::newRow("isk en: hundredths at Stripe") << "en_US"
                                                      << "isk" << 100000.0 << "ISK\u00A01,000";
        // Neither divided nor shown with decimals, unlike the króna above.
        QTest::newRow("mga en: no decimals") << "en_US"
                                             << "mga" << 1500.0 << "MGA\u00A01,500";
        QTest::newRow("eur en") << "en_US"
                                << "eur" << 123456.0 << "€1,234.56";
        QTest::newRow("chf en: two decimals") << "en_US"
                                              << "chf" << 250.0 << "CHF\u00A02.50";
        // The German locale groups with a point, uses a decimal comma and puts the currency last;
        // the division stays the same.
        QTest::newRow("jpy de") << "de_DE"
                                << "jpy" << 1500.0 << "1.500\u00A0¥";
        QTest::newRow("kwd de") << "de_DE"
                                << "kwd" << 12345.0 << "12,345\u00A0KWD";
        QTest::newRow("isk de") << "de_DE"
                                << "isk" << 100000.0 << "1.000\u00A0ISK";
        QTest::newRow("mga de") << "de_DE"
                                << "mga" << 1500.0 << "1.500\u00A0MGA";
    }
    void stripeAmountsInTheCurrencysMinorUnit()
    {
        QFETCH(QString, locale);
        QFETCH(QString, currency);
        QFETCH(double, net);
        QFETCH(QString, shown);
        // amount() is not given a locale, so the default one decides. cleanup() sets it back.
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(StripeReader::amount(net, currency), shown);
    }

    void stripeEmptyWindowIsZero()
    {
        respondWith(
            [](int, const HttpsTestServer::Request &) { return R"({"data":[],"has_more":false})"_ba; });
        const ReadingOutcome outcome = read(u"revenueStripe"_s, {}, u"sk"_s);
        // No charges in the window is a real result of zero, not a missing value or an error.
        QCOMPARE(outcome.value.value, u"$0.00"_s);
        QCOMPARE(outcome.value.subtitle, u"Net revenue · 30 days"_s);
    }

    // A row with an empty `metrics` list expects the reading to fail, and `detail` then holds the
    // failure message. In the other rows `detail` is the text shown below the value.
    void readsSupabase_data()
    {
        QTest::addColumn<QByteArray>("counts");
        QTest::addColumn<int>("diskStatus");
        QTest::addColumn<QByteArray>("disk");
        QTest::addColumn<QStringList>("metrics");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("requests");
        // A count may come as a number or as a string, and the rows are added up: 12000 + "345" =
        // 12,345 REST requests and 5 + 1 = 6 for auth.
        const QByteArray counts
            = R"({"result":[{"total_rest_requests":12000,"total_auth_requests":5},{"total_rest_requests":"345","total_auth_requests":1}]})";
        // A GB is 1,000,000,000 bytes here, so 5000000000 of 10000000000 bytes read as 5.00 /
        // 10.00 GB and 50.0%.
        QTest::newRow("half full")
            << counts << 200 << R"({"metrics":{"fs_used_bytes":5000000000,"fs_size_bytes":10000000000}})"_ba
            << QStringList { "REST=12,345", "Auth=6", "Disk=50.0%" } << "5.00 / 10.00 GB disk used" << 2;
        // The disk is an extra: when its request is refused, the request counts are still shown
        // and the reason goes into the detail.
        QTest::newRow("disk refused")
            << counts << 403 << "{}"_ba << QStringList { "REST=12,345", "Auth=6", "Disk=Unavailable" }
            << QString(u"Disk metric: "_s + ServiceHTTPError::description(403, std::nullopt)) << 2;
        // A size of 0 leaves no share to work out, so it is treated as invalid usage instead of
        // being divided by.
        QTest::newRow("disk size 0") << counts << 200
                                     << R"({"metrics":{"fs_used_bytes":0,"fs_size_bytes":0}})"_ba
                                     << QStringList { "REST=12,345", "Auth=6", "Disk=Unavailable" }
                                     << "Disk metric: Invalid disk usage." << 2;
        QTest::newRow("used above size")
            << counts << 200 << R"({"metrics":{"fs_used_bytes":3,"fs_size_bytes":2}})"_ba
            << QStringList { "REST=12,345", "Auth=6", "Disk=Unavailable" }
            << "Disk metric: Invalid disk usage." << 2;
        // An empty list means no requests, so the counts are 0 and the reading goes on to the
        // disk: 0.51 / 8.59 is about 5.94%, shown as 5.9%.
        QTest::newRow("empty result, disk still asked")
            << R"({"result":[],"error":null})"_ba << 200
            << R"({"metrics":{"fs_used_bytes":510000000,"fs_size_bytes":8590000000}})"_ba
            << QStringList { "REST=0", "Auth=0", "Disk=5.9%" } << "0.51 / 8.59 GB disk used" << 2;
        // 0.125 / 2 is exactly 6.25%, and 0.125 GB is an exact half too. Both go to the even
        // digit, giving 6.2% and 0.12, where rounding halves up would give 6.3% and 0.13.
        QTest::newRow("exact halves go to the even digit")
            << R"({"result":[]})"_ba << 200
            << R"({"metrics":{"fs_used_bytes":125000000,"fs_size_bytes":2000000000}})"_ba
            << QStringList { "REST=0", "Auth=0", "Disk=6.2%" } << "0.12 / 2.00 GB disk used" << 2;
        // 2.625 GB becomes 2.62 by the same rule, while the share, about 4.76%, is no half and
        // rounds up to 4.8%.
        QTest::newRow("an exact half in the size")
            << R"({"result":[]})"_ba << 200
            << R"({"metrics":{"fs_used_bytes":125000000,"fs_size_bytes":2625000000}})"_ba
            << QStringList { "REST=0", "Auth=0", "Disk=4.8%" } << "0.12 / 2.62 GB disk used" << 2;
        // 0.5 + 12344 = 12344.5 goes to 12,344 and 2.5 goes to 2. Rounding halves up would show
        // 12,345 and 3.
        QTest::newRow("halves of a request go to the even whole number")
            << R"({"result":[{"total_rest_requests":"0.5","total_auth_requests":2.5},{"total_rest_requests":12344,"total_auth_requests":0}]})"_ba
            << 200 << R"({"metrics":{"fs_used_bytes":5000000000,"fs_size_bytes":10000000000}})"_ba
            << QStringList { "REST=12,344", "Auth=2", "Disk=50.0%" } << "5.00 / 10.00 GB disk used" << 2;
        // The error text comes with status 200, so the body has to be looked at. The reading ends
        // before the disk is asked, hence one request.
        QTest::newRow("usage refused")
            << R"({"result":[],"error":"forbidden"})"_ba << 200 << "{}"_ba << QStringList {}
            << "Supabase could not return usage. Check project permissions." << 1;
        // Null is told apart from an empty list: the list counts as zero requests, null as a
        // failure.
        QTest::newRow("no result") << R"({"result":null})"_ba << 200 << "{}"_ba << QStringList {}
                                   << "Supabase did not return request metrics." << 1;
        QTest::newRow("row without auth")
            << R"({"result":[{"total_rest_requests":1}]})"_ba << 200 << "{}"_ba << QStringList {}
            << "Metric field 'total_auth_requests' was not returned." << 1;
    }
    void readsSupabase()
    {
        QFETCH(QByteArray, counts);
        QFETCH(int, diskStatus);
        QFETCH(QByteArray, disk);
        QFETCH(QStringList, metrics);
        QFETCH(QString, detail);
        QFETCH(int, requests);
        // respondWith() answers with status 200 throughout, but the disk needs a status of its
        // own, so the handler is set directly. It refers to this function's local variables and
        // may not run after the function ends; init() replaces it before the next row.
        m_server.setHandler([&](QSslSocket &socket, const HttpsTestServer::Request &request) {
            const bool forDisk = request.path.endsWith("/config/disk/util");
            socket.write(HttpsTestServer::answer(forDisk ? diskStatus : 200, forDisk ? disk : counts));
        });
        // respondWith() would do this. Without it, sent() and asked() would still count from the
        // answers installed in init().
        m_before = m_server.requests().size();
        const ReadingOutcome outcome
            = read(u"analyticsSupabase"_s, { { u"projectRef"_s, supabaseProject } }, u"sbp"_s);
        QCOMPARE(sent(), requests);
        QCOMPARE(asked(0).path,
                 "/v1/projects/" + supabaseProject.toLatin1()
                     + "/analytics/endpoints/usage.api-counts?interval=1day");
        if (metrics.isEmpty()) {
            QCOMPARE(outcome.failure, detail);
            return;
        }
        QCOMPARE(asked(1).path, "/v1/projects/" + supabaseProject.toLatin1() + "/config/disk/util");
        QCOMPARE(readerMetrics(outcome.value), metrics);
        QCOMPARE(outcome.value.detail, detail);
        // The main value repeats the first metric; mid(5) cuts off the five characters of "REST=".
        QCOMPARE(outcome.value.value, metrics.first().mid(5));
        QCOMPARE(outcome.value.subtitle, u"REST requests · 24 hours"_s);
    }

    // Cancelled while the disk is read: no value marked unavailable, the reading is dropped.
    void supabaseCancelledAtTheDisk()
    {
        // The counts are asked for first and the disk second, so the request number is enough to
        // choose the answer.
        respondWith([](int request, const HttpsTestServer::Request &) {
            return request == 1 ? R"({"result":[]})"_ba
                                : R"({"metrics":{"fs_used_bytes":1,"fs_size_bytes":2}})"_ba;
        });
        // The second request is the one for the disk. A failure there only marks the metric as
        // unavailable, so a cancellation has to be kept apart from ordinary failures to end the
        // whole reading.
        m_cancelAt = 2;
        const ReadingOutcome outcome
            = read(u"analyticsSupabase"_s, { { u"projectRef"_s, supabaseProject } }, u"sbp"_s);
        QVERIFY(outcome.cancelled);
        QCOMPARE(sent(), 2);
    }

    // All rows read the same option, which lists three coins. `paths` holds the expected requests
    // in order, and an empty `key` means that no credential is saved.
    void readsCoinGecko_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<double>>("numbers");
        QTest::addColumn<QStringList>("paths");
        const QString prices
            = u"/api/v3/simple/price?ids=%1&include_24hr_change=true&include_last_updated_at=true&vs_currencies=usd"_s;
        // The option names three coins, yet the address holds only solana, and no rows are made.
        QTest::newRow("quote asks the first coin only")
            << "cryptoQuote"
            << ""
            << "$64,000.50"
            << "+1.23% · 24h" << QStringList {} << QList<double> {}
            << QStringList { prices.arg(u"solana"_s) };
        // The server's answer starts with bitcoin, so the rows show that the option decides the
        // order. Titles are ids with a capital first letter, and a coin without a change figure
        // says so instead of showing zero.
        QTest::newRow("watchlist in the option's order")
            << "cryptoWatchlist"
            << "demo"
            << "$64,000.50"
            << "+1.23% · 24h"
            << QStringList { "solana|Solana|$64,000.50 · +1.23% · 24h",
                             "bitcoin|Bitcoin|$0.50 · 24-hour change unavailable",
                             "usd-coin|Usd-coin|$1.00 · -0.01% · 24h" }
            << QList<double> {} << QStringList { prices.arg(u"solana,bitcoin,usd-coin"_s) };
        // Sorting the answer's pairs by time gives 1, then 2 and 3, which share a time stamp and
        // keep their order, then 4. Merely reversing the list would give 1, 3, 2, 4.
        QTest::newRow("chart oldest first")
            << "cryptoChart"
            << ""
            << "$64,000.50"
            << "+1.23% · 24h" << QStringList {} << QList<double> { 1, 2, 3, 4 }
            << QStringList { prices.arg(u"solana"_s),
                             u"/api/v3/coins/solana/market_chart?days=7&vs_currency=usd"_s };
    }
    void readsCoinGecko()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, rows);
        QFETCH(QList<double>, numbers);
        QFETCH(QStringList, paths);
        respondWith([](int, const HttpsTestServer::Request &request) {
            if (request.path.contains("market_chart")) {
                // Newest first, with two pairs at one time stamp that keep their order.
                return R"({"prices":[[4000,4],[3000,2],[3000,3],[1000,1]]})"_ba;
            }
            return R"({"bitcoin":{"usd":0.5},"usd-coin":{"usd":1,"usd_24h_change":-0.0123},
                       "solana":{"usd":64000.5,"usd_24h_change":1.234,"last_updated_at":1}})"_ba;
        });
        // The space after the first comma in the option must not reach the address; the expected
        // paths hold none.
        const ReadingOutcome outcome = read(kind, { { u"coin"_s, u"solana, bitcoin,usd-coin"_s } },
                                            key.isEmpty() ? std::nullopt : std::optional(key));
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.value.value, value);
        QCOMPARE(outcome.value.subtitle, subtitle);
        QCOMPARE(outcome.value.detail, u"Solana · USD\nMarket data by CoinGecko"_s);
        QStringList shownRows;
        for (const ServiceRow &row : outcome.value.rows) {
            shownRows.append(row.id + u'|' + row.title + u'|' + row.subtitle);
        }
        QCOMPARE(shownRows, rows);
        QCOMPARE(outcome.value.numbers, numbers);
        QCOMPARE(sent(), paths.size());
        for (int i = 0; i < paths.size(); ++i) {
            QCOMPARE(QString::fromLatin1(asked(i).path), paths.at(i));
            QCOMPARE(asked(i).headers.contains("x-cg-demo-api-key"), !key.isEmpty());
            // A missing header compares as empty, which equals the empty key of the rows without a
            // credential. The check above tells an absent header from an empty one.
            QCOMPARE(asked(i).headers.value("x-cg-demo-api-key"), key.toLatin1());
            QVERIFY(!asked(i).headers.contains("authorization"));
        }
    }

    // The change is written as printf writes "%+.2f" in the C locale, whatever the user's locale;
    // the price follows the locale.
    void coinGeckoChangeText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("subtitle");
        // 1.125 can be held exactly in binary, so it is a true half and goes to the even digit,
        // 1.12.
        QTest::newRow("a half goes to the even digit") << "en_US"
                                                       << R"({"bitcoin":{"usd":2,"usd_24h_change":1.125}})"_ba
                                                       << "$2.00"
                                                       << "+1.12% · 24h";
        QTest::newRow("a negative half") << "en_US"
                                         << R"({"bitcoin":{"usd":2,"usd_24h_change":-0.125}})"_ba
                                         << "$2.00"
                                         << "-0.12% · 24h";
        // Just past the half, 0.1251 rounds up to 0.13.
        QTest::newRow("past a half") << "en_US"
                                     << R"({"bitcoin":{"usd":2,"usd_24h_change":0.1251}})"_ba
                                     << "$2.00"
                                     << "+0.13% · 24h";
        QTest::newRow("no change") << "en_US"
                                   << R"({"bitcoin":{"usd":2,"usd_24h_change":0}})"_ba
                                   << "$2.00"
                                   << "+0.00% · 24h";
        // -0.001 rounds to zero, and the sign shown is then a plus, not the "-0.00" that plain
        // printf formatting would give.
        QTest::newRow("a fall too small to show reads as no change")
            << "en_US"
            << R"({"bitcoin":{"usd":2,"usd_24h_change":-0.001}})"_ba
            << "$2.00"
            << "+0.00% · 24h";
        // The price gets the German comma and places the sign after the number, while the change
        // keeps its decimal point.
        QTest::newRow("german keeps the point") << "de_DE"
                                                << R"({"bitcoin":{"usd":0.5,"usd_24h_change":1.234}})"_ba
                                                << "0,50\u00A0$"
                                                << "+1.23% · 24h";
    }
    void coinGeckoChangeText()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, answer);
        QFETCH(QString, value);
        QFETCH(QString, subtitle);
        QLocale::setDefault(QLocale(locale));
        respondWith([&](int, const HttpsTestServer::Request &) { return answer; });
        // No coin is named, yet the price comes from the bitcoin entry, the only one in the
        // answer: that is the reader's choice when the option is missing.
        const ReadingOutcome outcome = read(u"cryptoQuote"_s, {}, std::nullopt);
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.value.value, value);
        QCOMPARE(outcome.value.subtitle, subtitle);
    }

    void coinGeckoFailures_data()
    {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<QString>("coin");
        QTest::addColumn<QString>("message");
        // The answer has "bitcoin", so ids are matched with their case. The history is {} here,
        // which would give another message, so the price is checked before the history.
        QTest::newRow("coin missing in a different case")
            << "{}"_ba
            << "Bitcoin"
            << "CoinGecko did not return Bitcoin. Check the coin ID.";
        // An entry must be exactly a time and a price; a third element makes the whole history
        // invalid.
        QTest::newRow("a pair of three") << R"({"prices":[[1,2,3]]})"_ba
                                         << "bitcoin"
                                         << "CoinGecko did not return valid price history.";
        // A null price is an error for the whole chart; the point is not skipped or drawn as zero.
        QTest::newRow("a null price") << R"({"prices":[[1,null]]})"_ba
                                      << "bitcoin"
                                      << "CoinGecko did not return valid price history.";
        QTest::newRow("no prices") << R"({})"_ba
                                   << "bitcoin"
                                   << "Metric field 'prices' was not returned.";
    }
    void coinGeckoFailures()
    {
        QFETCH(QByteArray, history);
        QFETCH(QString, coin);
        QFETCH(QString, message);
        respondWith([&](int, const HttpsTestServer::Request &request) {
            return request.path.contains("market_chart") ? history : R"({"bitcoin":{"usd":1}})"_ba;
        });
        QCOMPARE(read(u"cryptoChart"_s, { { u"coin"_s, coin } }, std::nullopt).failure, message);
    }

    void readsGitHubContributionsAndRepository()
    {
        // The days are made relative to the current local date, since the count for today and the
        // streak depend on when the test runs.
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        const QString yesterday = QDate::currentDate().addDays(-1).toString(u"yyyy-MM-dd"_s);
        // The yearly total of 1234 differs on purpose from the sum of the two days, so the test
        // shows which figure is used where. arg() puts yesterday's date into %1 and today's into
        // %2.
        const QByteArray calendar
            = u"{\"data\":{\"user\":{\"contributionsCollection\":{\"contributionCalendar\":{"
              u"\"totalContributions\":"
              "1234,\"weeks\":[{\"contributionDays\":[{\"date\":\"%1\",\"contributionCount\":2},"
              "{\"date\":\"%2\",\"contributionCount\":5}]}]}}}}}"_s.arg(yesterday, today)
                  .toUtf8();
        respondWith([&](int, const HttpsTestServer::Request &) { return calendar; });
        const ReadingOutcome contributions
            = read(u"analyticsGitHubContributions"_s, { { u"username"_s, u"octocat"_s } }, u"gh"_s);
        QCOMPARE(contributions.failure, QString());
        QCOMPARE(asked(0).path, "/graphql");
        QCOMPARE(
            asked(0).body,
            R"({"query":"query($login:String!){user(login:$login){contributionsCollection{contributionCalendar{)"
            R"(totalContributions weeks{contributionDays{date contributionCount}}}}}}","variables":{"login":"octocat"}})");
        QCOMPARE(contributions.value.value, u"5"_s);
        QCOMPARE(contributions.value.detail, u"octocat · 1,234 in the last year"_s);
        // Today has 5, the two days add up to 2 + 5 = 7, and both have contributions, which makes
        // a streak of two days.
        QCOMPARE(readerMetrics(contributions.value), (QStringList { "Today=5", "7 days=7", "Streak=2d" }));
        QCOMPARE(contributions.value.numbers, (QList<double> { 2, 5 }));

        respondWith([](int, const HttpsTestServer::Request &) {
            return R"({"stargazers_count":12000,"forks_count":3,"open_issues_count":4})"_ba;
        });
        // The `field` option picks the count shown as the value, while the metrics list all three.
        // No credential is given, and the request must then go out without an authorization
        // header.
        const ReadingOutcome forks
            = read(u"analyticsGitHub"_s,
                   { { u"repository"_s, u"octo/hello"_s }, { u"field"_s, u"forks_count"_s } }, std::nullopt);
        QCOMPARE(forks.value.value, u"3"_s);
        QCOMPARE(forks.value.subtitle, u"Repository forks"_s);
        QCOMPARE(readerMetrics(forks.value), (QStringList { "Stars=12,000", "Forks=3", "Issues + PRs=4" }));
        QCOMPARE(asked(0).path, "/repos/octo/hello");
        QVERIFY(!asked(0).headers.contains("authorization"));

        respondWith([](int, const HttpsTestServer::Request &) {
            return R"({"stargazers_count":1,"forks_count":3})"_ba;
        });
        // Only the stars are asked for, but the metrics need all three counts, so a missing one
        // fails the reading.
        QCOMPARE(read(u"analyticsGitHub"_s,
                      { { u"repository"_s, u"octo/hello"_s }, { u"field"_s, u"stargazers_count"_s } },
                      std::nullopt)
                     .failure,
                 u"Metric field 'open_issues_count' was not returned."_s);
    }

    void gitHubNotificationRows()
    {
        // Three kinds of request are told apart by path. The notifications of a repository also
        // begin with /repos/, so they are excluded from the second case and fall through to the
        // list.
        respondWith([](int, const HttpsTestServer::Request &request) {
            if (request.path.startsWith("/graphql")) {
                return R"({"data":{"viewer":{"pullRequests":{"totalCount":2}}}})"_ba;
            }
            if (request.path.startsWith("/repos/") && !request.path.contains("/notifications")) {
                return R"({"stargazers_count":77})"_ba;
            }
            return R"([{"id":"1","unread":true,"subject":{"title":"Fix"},"repository":{"full_name":"o/r"}},
                       {"id":"1","unread":true,"subject":{"title":"Again"}},
                       {"id":"2","unread":false,"subject":{"title":"Read"}},
                       {"id":3,"unread":true,"subject":{"title":"Numeric id"}},
                       {"id":"4","unread":true},
                       {"id":"5","unread":true,"subject":{}}])"_ba;
        });
        // Two of the six entries count. The repeated id, the one already read and the one with a
        // numeric id are left out, and of the last two, which have no title, one remains.
        const ReadingOutcome outcome
            = read(u"analyticsGitHubOverview"_s, { { u"repository"_s, u"octo/hello"_s } }, u"gh"_s);
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.value.value, u"2"_s);
        QCOMPARE(outcome.value.rows.size(), 2);
        QCOMPARE(outcome.value.rows.at(0),
                 (ServiceRow { u"1"_s, u"Fix"_s, u"o/r"_s, m_server.url(u"/notifications"_s).toString() }));
        // Default texts stand in where the entry has no title and no repository name.
        QCOMPARE(outcome.value.rows.at(1).title, u"Notification"_s);
        QCOMPARE(outcome.value.rows.at(1).subtitle, u"GitHub"_s);
        QCOMPARE(readerMetrics(outcome.value), (QStringList { "Unread=2", "Open PRs=2", "Stars=77" }));
        // The order is fixed: notifications first, then the GraphQL query, then the repository.
        QCOMPARE(sent(), 3);
        QCOMPARE(asked(1).body, R"({"query":"{viewer{pullRequests(states:OPEN){totalCount}}}"})");
        QCOMPARE(asked(2).path, "/repos/octo/hello");
    }

    // Issue "a" is started and was due yesterday. "b" has no state but still counts as active, and
    // being due today does not make it overdue. "c" is completed in its first entry, and the later
    // started entry with the same id does not bring it back. "d" is canceled, and an entry without
    // an id is dropped, so two are active and one is overdue.
    void linearCountsActiveAndOverdue()
    {
        const QString yesterday = QDate::currentDate().addDays(-1).toString(u"yyyy-MM-dd"_s);
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        respondWith([&](int, const HttpsTestServer::Request &) {
            return u"{\"data\":{\"viewer\":{\"assignedIssues\":{\"pageInfo\":{\"hasNextPage\":false},"
                   u"\"nodes\":["
                   "{\"id\":\"a\",\"identifier\":\"ENG-1\",\"title\":\"Late\",\"dueDate\":\"%1\",\"url\":"
                   "\"https://linear.test/a\","
                   "\"state\":{\"name\":\"In Progress\",\"type\":\"started\"}},"
                   "{\"id\":\"b\",\"title\":\"Due today\",\"dueDate\":\"%2\",\"url\":\"file:///etc/passwd\"},"
                   "{\"id\":\"c\",\"identifier\":\"ENG-3\",\"state\":{\"type\":\"completed\"}},"
                   "{\"id\":\"c\",\"identifier\":\"ENG-3\",\"state\":{\"type\":\"started\"}},"
                   "{\"id\":\"d\",\"state\":{\"type\":\"canceled\"}},"
                   "{\"identifier\":\"no id\"}]}}}}"_s.arg(yesterday, today)
                       .toUtf8();
        });
        const ReadingOutcome outcome = read(u"productivityLinear"_s, {}, u"key"_s);
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.value.value, u"2"_s);
        QCOMPARE(readerMetrics(outcome.value), (QStringList { "Active=2", "Overdue=1" }));
        // The title is the identifier, two spaces and the issue's title.
        QCOMPARE(outcome.value.rows.at(0),
                 (ServiceRow { u"a"_s, u"ENG-1  Late"_s, u"In Progress"_s, u"https://linear.test/a"_s }));
        // No identifier reads empty; a local file is no link.
        QCOMPARE(outcome.value.rows.at(1),
                 (ServiceRow { u"b"_s, u"  Due today"_s, QString(), std::nullopt }));
    }

    void linearRefusals_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        // Errors win over data: the empty list that comes with them must not be shown as no
        // issues.
        QTest::newRow("errors with data")
            << R"({"errors":[{"message":"no"}],"data":{"viewer":{"assignedIssues":{"nodes":[],"pageInfo":{}}}}})"_ba
            << "The provider could not complete this query. Check the credential’s permissions and account "
               "plan.";
        // The message names the full path that was looked up, not the level at which it broke off.
        QTest::newRow("data null") << R"({"data":null})"_ba
                                   << "Metric field 'data.viewer.assignedIssues' was not returned.";
        QTest::newRow("nodes not objects")
            << R"({"data":{"viewer":{"assignedIssues":{"nodes":[1],"pageInfo":{}}}}})"_ba
            << "Linear did not return assigned issues.";
    }
    void linearRefusals()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        respondWith([&](int, const HttpsTestServer::Request &) { return answer; });
        QCOMPARE(read(u"productivityLinear"_s, {}, u"key"_s).failure, message);
    }

    // The month's e-mails as of 10:00 on 1 March 2024 in Berlin.
    void countsTheMonthsEmails()
    {
        // Berlin is an hour ahead of UTC in winter, so "now" is 09:00:00Z and the month begins at
        // 23:00:00Z on 29 February. The zone is given explicitly, so the result does not depend on
        // the machine.
        const QTimeZone zone("Europe/Berlin");
        const QDateTime now(QDate(2024, 3, 1), QTime(10, 0), zone);
        const auto email = [](const QString &id, const QString &created, const QString &event,
                              const QJsonValue &subject = QJsonValue::Undefined) {
            QJsonObject object { { u"id"_s, id }, { u"created_at"_s, created }, { u"last_event"_s, event } };
            // Leaving the subject out differs from giving an empty one: without a subject the
            // row's title is "Email", while an empty subject stays empty.
            if (!subject.isUndefined()) {
                object.insert(u"subject"_s, subject);
            }
            return object;
        };
        const QJsonArray emails {
            email(u"at-now"_s, u"2024-03-01T09:00:00Z"_s, u"delivered"_s, u"Hello"_s),
            email(u"after-now"_s, u"2024-03-01T09:00:01Z"_s, u"delivered"_s),
            email(u"month-start"_s, u"2024-02-29T23:00:00Z"_s, u"bounced"_s, u""_s),
            email(u"last-month"_s, u"2024-02-29T22:59:59Z"_s, u"delivered"_s),
            email(u"queued"_s, u"2024-03-01T08:00:00Z"_s, u"queued"_s),
            email(u"capital"_s, u"2024-03-01T08:00:00Z"_s, u"Delivered"_s),
            email(u"at-now"_s, u"2024-03-01T08:00:00Z"_s, u"opened"_s),
            email(u"clicked"_s, u"2024-03-01T08:00:00+01:00"_s, u"clicked"_s),
        };
        // Both ends count: "at-now" and "month-start" are in, while the e-mails one second outside
        // are not. "queued" and the second "at-now" are left out as well, leaving four.
        const SentMailSummary summary = SentMailSummary::decode(emails, now, zone, u"https://resend.test"_s);
        QCOMPARE(summary.month, 4);
        // It is the first of the month, so today began when the month did and both counts are the
        // same.
        QCOMPARE(summary.today, 4);
        // "at-now" and "clicked" count as delivered. "capital" does not, since the event name is
        // compared with its case, although its row still reads Delivered.
        QCOMPARE(summary.delivered, 2);
        QStringList rows;
        for (const ServiceRow &row : summary.rows) {
            rows.append(row.id + u'|' + row.title + u'|' + row.subtitle);
        }
        QCOMPARE(rows,
                 (QStringList { "at-now|Hello|Delivered", "month-start||Bounced", "capital|Email|Delivered",
                                "clicked|Email|Clicked" }));
        QCOMPARE(summary.rows.first().url, u"https://resend.test/emails/at-now"_s);

        // The added entry has no last_event. Its date lies far outside the month, yet decoding
        // must throw, so entries are checked before they are filtered by time.
        QJsonArray broken = emails;
        broken.append(QJsonObject { { u"id"_s, u"old"_s }, { u"created_at"_s, u"2023-01-01T00:00:00Z"_s } });
        QVERIFY_THROWS_EXCEPTION(DomainError,
                                 SentMailSummary::decode(broken, now, zone, u"https://resend.test"_s));
    }

    // The share of the month's e-mails that reached a delivered state, as printf writes "%.1f%%".
    void resendDeliveredShare_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("metrics");
        QTest::newRow("two of three") << QStringList { "delivered", "opened", "bounced" }
                                      << QStringList { "Today=3", "This month=3", "Delivered=66.7%" };
        // With no e-mails there is nothing to divide by, so a dash is shown instead of a
        // percentage.
        QTest::newRow("none sent") << QStringList {}
                                   << QStringList { "Today=0", "This month=0", "Delivered=—" };
        // 1 / 16 is exactly 6.25%, which goes to the even digit: 6.2%.
        QStringList one = QStringList(15, u"bounced"_s);
        one.prepend(u"clicked"_s);
        QTest::newRow("one of sixteen: a half goes to the even digit")
            << one << QStringList { "Today=16", "This month=16", "Delivered=6.2%" };
        // 5 / 16 = 31.25% becomes 31.2%. A complaint counts as delivered, since the e-mail must
        // have arrived for someone to complain.
        QStringList five = QStringList(11, u"bounced"_s) + QStringList(5, u"complained"_s);
        QTest::newRow("five of sixteen")
            << five << QStringList { "Today=16", "This month=16", "Delivered=31.2%" };
    }
    void resendDeliveredShare()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, metrics);
        const QString sent = readerStamp(QDateTime::currentDateTimeUtc().addSecs(-1));
        QJsonArray data;
        for (const QString &event : std::as_const(events)) {
            // The current size of the list numbers the ids m0, m1 and so on. They must differ,
            // because e-mails with a repeated id count once.
            data.append(QJsonObject { { u"id"_s, u"m%1"_s.arg(data.size()) },
                                      { u"created_at"_s, sent },
                                      { u"last_event"_s, event } });
        }
        const QByteArray page = readerJson(QJsonObject { { u"data"_s, data }, { u"has_more"_s, false } });
        respondWith([&](int, const HttpsTestServer::Request &) { return page; });
        const ReadingOutcome outcome = read(u"analyticsResend"_s, {}, u"re"_s);
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(readerMetrics(outcome.value), metrics);
        // Days and months are counted in the system's time zone, so the detail names it.
        QCOMPARE(outcome.value.detail,
                 u"Delivery includes delivered, opened, clicked and complained states. "_s
                     + QString::fromUtf8(QTimeZone::systemTimeZoneId()) + u'.');
    }

private:
    // Every request of a reading is answered by `pages` with status 200; the request that
    // m_cancelAt names cancels the reading as it arrives.
    void respondWith(const ReaderPages &pages)
    {
        // The server's log runs through the whole test program. Its length at this point marks
        // where the next reading begins.
        m_before = m_server.requests().size();
        m_server.setHandler([this, pages](QSslSocket &socket, const HttpsTestServer::Request &request) {
            // The arriving request is already in the log when the handler runs, so the first one
            // after the mark has the number 1.
            const int number = int(m_server.requests().size() - m_before);
            // Cancelling comes before the answer is written, so the reading is already cancelled
            // when the answer reaches it.
            if (number == m_cancelAt) {
                m_cancellation->cancel();
            }
            socket.write(HttpsTestServer::answer(200, pages(number, request)));
        });
    }

    // Runs one reading to its end. The options are taken by value because an entry is added below.
    // Without a credential nothing is saved, and the reader finds the empty store that init()
    // made.
    ReadingOutcome read(const QString &kind, ReaderOptions options, const std::optional<QString> &credential)
    {
        ServiceContext context;
        context.keychain = m_keychain.get();
        const QString host = m_server.url(QString()).toString();
        // All services share one host, so only the path tells their requests apart. A reader that
        // uses a host not listed here would not reach the test server.
        for (QString *service :
             { &context.hosts.githubAPI, &context.hosts.githubWeb, &context.hosts.linearAPI,
               &context.hosts.supabaseAPI, &context.hosts.resendAPI, &context.hosts.resendWeb,
               &context.hosts.stripeAPI, &context.hosts.coinGeckoAPI, &context.hosts.plausible }) {
            *service = host;
        }
        context.cancellation = m_cancellation;
        options.insert(u"connectionMode"_s, u"native"_s);
        const DockWidget widget { QUuid::createUuid(), kind, u"Reader"_s, options };
        // The result is used without a check, so `kind` must be one that match() knows.
        const ConnectedService service = *ConnectedService::match(kind);
        if (credential) {
            // The account name is derived from the configured widget and the hosts, so the
            // credential has to be saved with the same widget and after the hosts are set, or the
            // reader would not find it.
            QCoro::waitFor(
                m_keychain->save(*credential, Keychain::account(service.configured(widget, context.hosts))));
        }
        // waitFor() runs an event loop until the reading has finished, so the local widget,
        // service and context live as long as the coroutine needs them.
        return QCoro::waitFor(readingOutcome(service.fetch(widget, context)));
    }

    int sent() const { return int(m_server.requests().size() - m_before); }
    // The index counts from 0, while the page functions count requests from 1: asked(0) is request
    // 1. It must be below sent(), and respondWith() moves the starting point.
    const HttpsTestServer::Request &asked(int index) const
    {
        return m_server.requests().at(m_before + index);
    }

    const QString supabaseProject = u"abcdefghijklmnopqrst"_s;
    HttpsTestServer m_server;
    std::unique_ptr<MemoryCredentialStore> m_store;
    // Declared after the store it is built on, so it is destroyed before it.
    std::unique_ptr<Keychain> m_keychain;
    qsizetype m_before = 0;
    int m_cancelAt = 0;
    // Shared with the context of the reading; the server's handler cancels through this same
    // object.
    std::shared_ptr<Cancellation> m_cancellation;
};

// The tests need an event loop but no windows, so they also run where there is no display.
QTEST_GUILESS_MAIN(ConnectedReadersTest)
#include "ConnectedReadersTest.moc"
