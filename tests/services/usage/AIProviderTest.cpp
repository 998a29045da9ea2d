/*
 * Feeds canned JSON answers to AIProvider and checks the usage windows, summary texts or error
 * message that come out, then checks how a widget kind is matched to a provider and how a widget's
 * options are set up for it. The table-driven tests pair a function ending in _data, which lists
 * rows, with a function of the same name that runs once per row. Decoded windows are flattened to
 * one line of text each, so a whole result can be compared with a string list. No request is sent:
 * the answers are literals in the rows.
 */
#include "services/usage/AIProvider.h"

#include "model/common/DomainError.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

// Test columns travel as QVariant, so the enum has to be a known metatype before addColumn and
// QFETCH use it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(AIProvider::Case)

namespace {

// Wrapping the answer in brackets lets any JSON value pass through QJsonDocument as an array
// element: "[1]" is parsed as "[[1]]" and comes back as the array [1]. Text that does not parse
// gives an empty array, and at(0) then yields an undefined value.
QJsonValue providerAnswer(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

// Each window as "id|label|used|minutes|reset (seconds since 1970)", "-" for what is absent.
QStringList providerWindows(const RemoteValue &value)
{
    QStringList lines;
    for (const UsageWindow &window : value.usageWindows) {
        // The order of these five parts is the format of every expected string in the table. An
        // absent duration or reset has to become "-", because dereferencing an empty optional is
        // undefined.
        lines.append(
            QStringList { window.id, window.label, QString::number(window.used),
                          window.durationMinutes ? QString::number(*window.durationMinutes) : u"-"_s,
                          window.resetsAt ? QString::number(window.resetsAt->toSecsSinceEpoch()) : u"-"_s }
                .join(u'|'));
    }
    return lines;
}

} // namespace

class AIProviderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests and pins the default locale, so that text formatted with it does
    // not vary with the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A row expects either windows with an empty failure, or no windows with the exact error
    // message.
    void decodesEachProvider_data()
    {
        QTest::addColumn<AIProvider::Case>("provider");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QString>("failure");
        // Shared by the rows whose answer has a usable shape but holds no window that can be
        // measured.
        const QString none = u"This account has not reported readable usage windows."_s;

        // A null window (seven_day_opus) is left out, while a null reset only leaves its window
        // without a time. The lengths are in minutes: 5 × 60 = 300 and 7 × 24 × 60 = 10080.
        QTest::newRow("claude") << AIProvider::claude
                                << R"({"five_hour":{"utilization":42,"resets_at":"2026-01-01T10:00:00Z"},
                                      "seven_day":{"utilization":10,"resets_at":null},"seven_day_opus":null})"_ba
                                << QStringList { u"five_hour|5 hours|42|300|1767261600"_s,
                                                 u"seven_day|7 days|10|10080|-"_s }
                                << QString();
        // The answer names the windows in reverse, and sorting by key would put opus before
        // sonnet, so the expected order can come only from the decoder's own list.
        QTest::newRow("claude all four")
            << AIProvider::claude
            << R"({"seven_day_opus":{"utilization":4},"seven_day_sonnet":{"utilization":3},
                  "seven_day":{"utilization":2},"five_hour":{"utilization":1}})"_ba
            << QStringList { u"five_hour|5 hours|1|300|-"_s, u"seven_day|7 days|2|10080|-"_s,
                             u"seven_day_sonnet|Sonnet · 7 days|3|10080|-"_s,
                             u"seven_day_opus|Opus · 7 days|4|10080|-"_s }
            << QString();
        QTest::newRow("claude share as text")
            << AIProvider::claude << R"({"five_hour":{"utilization":"42"}})"_ba
            << QStringList { u"five_hour|5 hours|42|300|-"_s } << QString();
        // This row and the next give the same field the same instant in two units, 1767261600000
        // and 1767261600. Nothing but the size of the number tells them apart.
        QTest::newRow("claude reset in milliseconds")
            << AIProvider::claude << R"({"five_hour":{"utilization":1,"resets_at":1767261600000}})"_ba
            << QStringList { u"five_hour|5 hours|1|300|1767261600"_s } << QString();
        QTest::newRow("claude reset in seconds")
            << AIProvider::claude << R"({"five_hour":{"utilization":1,"resets_at":1767261600}})"_ba
            << QStringList { u"five_hour|5 hours|1|300|1767261600"_s } << QString();
        // A reset time that cannot be read costs only the reset. The window and its share are
        // kept.
        QTest::newRow("claude unreadable reset")
            << AIProvider::claude << R"({"five_hour":{"utilization":1,"resets_at":"soon"}})"_ba
            << QStringList { u"five_hour|5 hours|1|300|-"_s } << QString();
        // A share below zero fails the whole answer instead of being raised to zero. The next row
        // shows that -0 does not count as negative.
        QTest::newRow("claude negative") << AIProvider::claude << R"({"five_hour":{"utilization":-1}})"_ba
                                         << QStringList() << u"Invalid usage percentage."_s;
        QTest::newRow("claude negative zero")
            << AIProvider::claude << R"({"five_hour":{"utilization":-0}})"_ba
            << QStringList { u"five_hour|5 hours|0|300|-"_s } << QString();
        // An empty window object is an error, unlike a null window, which is skipped.
        QTest::newRow("claude without utilization")
            << AIProvider::claude << R"({"five_hour":{}})"_ba << QStringList()
            << u"Metric field 'utilization' was not returned."_s;
        QTest::newRow("claude empty") << AIProvider::claude << "{}"_ba << QStringList() << none;
        QTest::newRow("not an object") << AIProvider::claude << "[1]"_ba << QStringList()
                                       << u"The provider returned an unexpected response."_s;

        // This date has a space in place of the T and an offset of hours only, yet must give the
        // same instant as the ISO form. The window carries no length, hence the "-".
        QTest::newRow("openCode weekly only")
            << AIProvider::openCode
            << R"({"usage":{"weekly":{"percent":30,"resetsAt":"2026-01-01 10:00:00+00"}}})"_ba
            << QStringList { u"weekly|Week|30|-|1767261600"_s } << QString();
        // A missing usage object means the answer is of the wrong kind. An empty one, in the next
        // row, is read normally and fails only for lack of windows.
        QTest::newRow("openCode without usage")
            << AIProvider::openCode << R"({"other":1})"_ba << QStringList()
            << u"OpenCode did not return Go usage windows."_s;
        QTest::newRow("openCode empty usage")
            << AIProvider::openCode << R"({"usage":{}})"_ba << QStringList() << none;

        // Ids are built from the position in the list. An unknown type serves as its own label,
        // and an entry without a type is called Quota.
        QTest::newRow("glm types")
            << AIProvider::glm
            << R"({"data":{"limits":[{"type":"TOKENS_LIMIT","percentage":1,"nextResetTime":1767261600000},
                   {"type":"TIME_LIMIT","percentage":2},{"type":"OTHER","percentage":3},{"percentage":4}]}})"_ba
            << QStringList { u"glm.0|Token allowance|1|-|1767261600"_s, u"glm.1|Tool allowance|2|-|-"_s,
                             u"glm.2|OTHER|3|-|-"_s, u"glm.3|Quota|4|-|-"_s }
            << QString();
        QTest::newRow("glm empty") << AIProvider::glm << R"({"data":{"limits":[]}})"_ba << QStringList()
                                   << none;
        // Three ways to have no quotas keep their own messages: an empty list, a list whose
        // entries are not objects, and no list at all.
        QTest::newRow("glm not objects") << AIProvider::glm << R"({"data":{"limits":[1]}})"_ba
                                         << QStringList() << u"Z.ai did not return Coding Plan quotas."_s;
        QTest::newRow("glm missing") << AIProvider::glm << R"({"data":{}})"_ba << QStringList()
                                     << u"Metric field 'data.limits' was not returned."_s;

        // The answer states what is left, so the used share is 100 − 80 = 20. Unlimited snapshots
        // and one without a percentage are dropped as long as another can be measured.
        QTest::newRow("copilot")
            << AIProvider::copilot
            << R"({"quota_snapshots":{"premium_interactions":{"percent_remaining":80},"chat":{"unlimited":true},
                  "completions":{"unlimited":true},"odd_one":{"unlimited":false}},
                  "quota_reset_date":"2026-01-01T10:00:00Z"})"_ba
            << QStringList { u"premium_interactions|Premium Interactions|20|-|1767261600"_s } << QString();
        // Only the lower end is bounded: 120 left gives 0 used rather than -20, while -5 left
        // gives 105. A quota_reset_date_utc that is present but null also wins over the readable
        // quota_reset_date, so no reset is shown.
        QTest::newRow("copilot over 100 left")
            << AIProvider::copilot
            << R"({"quota_snapshots":{"b":{"percent_remaining":120},"a":{"percent_remaining":-5}},
                                         "quota_reset_date_utc":null,"quota_reset_date":"2026-01-01T10:00:00Z"})"_ba
            << QStringList { u"a|A|105|-|-"_s, u"b|B|0|-|-"_s } << QString();
        // A snapshot that is not an object counts as no snapshot. An empty object, in the next
        // row, counts as one that cannot be measured.
        QTest::newRow("copilot no snapshots")
            << AIProvider::copilot << R"({"quota_snapshots":{"a":1}})"_ba << QStringList()
            << u"GitHub did not report a measurable individual Copilot allowance. Check Copilot settings."_s;
        QTest::newRow("copilot nothing measurable")
            << AIProvider::copilot << R"({"quota_snapshots":{"a":{}}})"_ba << QStringList() << none;

        QTest::newRow("cursor percent")
            << AIProvider::cursorPersonal
            << R"({"individualUsage":{"plan":{"totalPercentUsed":35}},"billingCycleEnd":"2026-01-01T10:00:00.000Z"})"_ba
            << QStringList { u"cursor.plan|Plan allowance|35|-|1767261600"_s } << QString();
        // Without a ready percentage the share is worked out from the amounts: 50 of 200 is 25.
        // The next row has a limit of 0, which cannot be divided by and gets its own message.
        QTest::newRow("cursor used of limit")
            << AIProvider::cursorPersonal << R"({"individualUsage":{"plan":{"used":50,"limit":200}}})"_ba
            << QStringList { u"cursor.plan|Plan allowance|25|-|-"_s } << QString();
        QTest::newRow("cursor no limit")
            << AIProvider::cursorPersonal << R"({"individualUsage":{"plan":{"used":50,"limit":0}}})"_ba
            << QStringList() << u"Cursor has not reported an allowance limit."_s;
        QTest::newRow("cursor no plan")
            << AIProvider::cursorPersonal << R"({"individualUsage":{}})"_ba << QStringList()
            << u"Cursor did not report a measurable subscription allowance."_s;

        // The fractional share must survive unrounded, and this reset arrives as a number of
        // seconds.
        QTest::newRow("grok") << AIProvider::grok
                              << R"({"creditUsagePercent":12.5,"billingPeriodEnd":1767261600})"_ba
                              << QStringList { u"grok.credits|Credits|12.5|-|1767261600"_s } << QString();
        QTest::newRow("grok without share")
            << AIProvider::grok << R"({"billingPeriodEnd":1})"_ba << QStringList()
            << u"Metric field 'creditUsagePercent' was not returned."_s;
        // Team usage is refused by decode whatever the answer holds, because one answer is not the
        // whole of a paginated result.
        QTest::newRow("cursor team") << AIProvider::cursorTeam << "{}"_ba << QStringList()
                                     << u"Use the paginated team-usage connection."_s;
    }
    void decodesEachProvider()
    {
        QFETCH(AIProvider::Case, provider);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, windows);
        QFETCH(QString, failure);
        try {
            const RemoteValue value
                = AIProvider(provider).decode(providerAnswer(answer), QDateTime::currentDateTimeUtc());
            // Reaching this line means decode did not throw, so a row that names a failure must
            // fail here. In the other direction, an unexpected error is compared with an empty
            // string below and fails too.
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(providerWindows(value), windows);
        } catch (const DomainError &error) {
            QCOMPARE(error.message(), failure);
        }
    }

    void claudeReadsLikeItsGauge()
    {
        const RemoteValue value
            = AIProvider(AIProvider::claude)
                  .decode(
                      providerAnswer(R"({"five_hour":{"utilization":42,"resets_at":"2026-01-01T10:00:00Z"},
                                                                "seven_day":{"utilization":10,"resets_at":null}})"),
                      QDateTime::currentDateTimeUtc());
        // The headline is what remains of the five-hour window, 100 − 42 = 58. The seven-day
        // window would have given 90%.
        QCOMPARE(value.value, u"58%"_s);
        QCOMPARE(value.subtitle, u"Remaining · 5 hours"_s);
        // The detail has one line per window, and index 1 is the seven-day window, whose reset is
        // null.
        QVERIFY(value.detail.split(u'\n').at(1).endsWith(u" · reset unavailable"_s));
    }

    // When everything is unlimited there is no window to show, yet this is a success and not the
    // error for an answer without measurable windows.
    void copilotAllUnlimited()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const RemoteValue value
            = AIProvider(AIProvider::copilot)
                  .decode(providerAnswer(R"({"quota_snapshots":{"completions":{"unlimited":true},
                                                                "chat":{"unlimited":true},"premium_models":{"unlimited":true}}})"),
                          now);
        QCOMPARE(value.value, u"Unlimited"_s);
        QCOMPARE(value.subtitle, u"Included allowance"_s);
        // The names come out sorted, not in the order of the answer, with underscores turned into
        // spaces and no capitals added.
        QCOMPARE(value.detail, u"chat, completions, premium models"_s);
        QVERIFY(value.usageWindows.isEmpty() && value.metrics.isEmpty());
        QCOMPARE(value.updated, now);
    }

    void matchesKindsExactly_data()
    {
        QTest::addColumn<QString>("kind");
        // The provider is held as an int so that -1 can stand for no match.
        QTest::addColumn<int>("provider");
        QTest::newRow("gauge") << u"claudePlanUsageGauge"_s << int(AIProvider::claude);
        // Matching is case-sensitive, so one capital letter is enough to miss.
        QTest::newRow("other case") << u"ClaudePlanUsageGauge"_s << -1;
        QTest::newRow("team") << u"analyticsCursorUsage"_s << int(AIProvider::cursorTeam);
        QTest::newRow("grok") << u"grokUsage"_s << int(AIProvider::grok);
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("codex is local") << u"codexUsage"_s << -1;
    }
    void matchesKindsExactly()
    {
        QFETCH(QString, kind);
        QFETCH(int, provider);
        const std::optional<AIProvider> found = AIProvider::match(kind);
        QCOMPARE(found ? int(found->provider()) : -1, provider);
    }

    void configuresTheUsageAddress_data()
    {
        QTest::addColumn<AIProvider::Case>("provider");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("endpoint");
        // Expected addresses are built from the default hosts, so the rows pin only the path and
        // the choice of host.
        UsageHosts hosts;
        QTest::newRow("glm without region")
            << AIProvider::glm << QString() << hosts.glm + u"/api/monitor/usage/quota/limit"_s;
        QTest::newRow("glm china") << AIProvider::glm << u"china"_s
                                   << hosts.glmChina + u"/api/monitor/usage/quota/limit"_s;
        // Only the exact text "china" selects the other host. A capital or a leading space falls
        // back to the usual one.
        QTest::newRow("glm China") << AIProvider::glm << u"China"_s
                                   << hosts.glm + u"/api/monitor/usage/quota/limit"_s;
        QTest::newRow("glm spaced") << AIProvider::glm << u" china"_s
                                    << hosts.glm + u"/api/monitor/usage/quota/limit"_s;
        QTest::newRow("claude ignores region")
            << AIProvider::claude << u"china"_s << hosts.claude + u"/api/oauth/usage"_s;
        QTest::newRow("team") << AIProvider::cursorTeam << QString()
                              << hosts.cursorAPI + u"/teams/filtered-usage-events"_s;
    }
    void configuresTheUsageAddress()
    {
        QFETCH(AIProvider::Case, provider);
        QFETCH(QString, region);
        QFETCH(QString, endpoint);
        // The widget starts with an endpoint and a connection mode that must both be replaced, and
        // an option that must be left alone. Its kind stays glmUsage in every row, so the address
        // has to follow the provider and not the kind.
        DockWidget widget { QUuid::createUuid(),
                            u"glmUsage"_s,
                            u"Quota"_s,
                            { { u"endpoint"_s, u"https://elsewhere.test/x"_s },
                              { u"connectionMode"_s, u"codexLocal"_s },
                              { u"keep"_s, u"1"_s } } };
        // A null region leaves the option out altogether, which is a different case from a region
        // that is present but unknown.
        if (!region.isNull()) {
            widget.options.insert(u"region"_s, region);
        }
        const DockWidget configured = AIProvider(provider).configured(widget);
        QCOMPARE(configured.options.value(u"endpoint"_s), endpoint);
        QCOMPARE(configured.options.value(u"connectionMode"_s), u"native"_s);
        QCOMPARE(configured.options.value(u"keep"_s), u"1"_s);
        // Both replaced options were there before, so an equal count shows that nothing was added
        // or dropped.
        QCOMPARE(configured.options.size(), widget.options.size());
        QCOMPARE(configured.id, widget.id);
        QCOMPARE(configured.title, widget.title);
        QCOMPARE(configured.kind, widget.kind);
    }
};

// Supplies a main() without a GUI application. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(AIProviderTest)
#include "AIProviderTest.moc"
