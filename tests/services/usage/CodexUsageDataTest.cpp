/*
 * Feeds JSON results to CodexUsageData and checks the usage windows, labels and error texts that
 * come out. Most cases call windows(), which yields the list or throws a DomainError; value() is
 * checked for the texts a widget shows, built from the same kind of result. The helpers turn
 * literal JSON into a QJsonValue and a thrown error into its message, so a table row can state
 * either outcome as plain text.
 */
#include "services/usage/CodexUsageData.h"

#include "model/common/DomainError.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// QJsonDocument parses only an object or array at the top level, so the text is wrapped in an
// array and taken out again. That lets a bare null be tested as a result.
QJsonValue codexResult(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

// Returns an empty string when nothing is thrown. Only DomainError is caught; any other exception
// fails the test.
QString codexFailure(const QByteArray &json)
{
    try {
        CodexUsageData::windows(codexResult(json));
    } catch (const DomainError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class CodexUsageDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixed so that the expected texts do not depend on the locale of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void readsASingleLimit()
    {
        const QJsonValue result = codexResult(R"({"rateLimits":{
            "primary":{"usedPercent":25,"windowDurationMins":300,"resetsAt":1800000000},
            "secondary":{"usedPercent":10,"windowDurationMins":10080}}})");
        const RemoteValue value = CodexUsageData::value(result, QDateTime::currentDateTimeUtc());
        // The headline comes from the first window: 100 - 25 = 75 percent left. The detail lines
        // and the windows themselves keep the used share.
        QCOMPARE(value.value, u"75%"_s);
        QCOMPARE(value.subtitle, u"Remaining · codex · 5h"_s);
        QCOMPARE(value.metrics.at(0).value, u"75% left"_s);
        QCOMPARE(value.metrics.at(1).value, u"90% left"_s);
        QCOMPARE(value.detail.split(u'\n').at(1), u"codex · 7d · 10% used · reset unavailable"_s);
        const QList<UsageWindow> windows = value.usageWindows;
        QCOMPARE(windows.size(), 2);
        QCOMPARE(windows.at(0),
                 (UsageWindow { u"codex.primary"_s, u"codex · 5h"_s, 25, 300,
                                QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) }));
        // 10080 minutes / 1440 = 7 days. Without resetsAt the window stays usable and its reset
        // time is simply absent.
        QCOMPARE(windows.at(1),
                 (UsageWindow { u"codex.secondary"_s, u"codex · 7d"_s, 10, 10'080, std::nullopt }));
    }

    void labelsTheDuration_data()
    {
        QTest::addColumn<QByteArray>("window");
        QTest::addColumn<QString>("label");
        // The unit follows the size: minutes below 60, hours from 60, days from 1440. The rows at
        // 59, 60 and 1440 hold these borders.
        QTest::newRow("45") << R"({"usedPercent":1,"windowDurationMins":45})"_ba << u"codex · 45m"_s;
        QTest::newRow("59") << R"({"usedPercent":1,"windowDurationMins":59})"_ba << u"codex · 59m"_s;
        QTest::newRow("60") << R"({"usedPercent":1,"windowDurationMins":60})"_ba << u"codex · 1h"_s;
        // 90 / 60 = 1.5 gives 2, which rounding half up would give as well; the rows for 150, 3600
        // and 2.5 tell the two apart, since each comes to 2.5 and must give 2.
        QTest::newRow("90") << R"({"usedPercent":1,"windowDurationMins":90})"_ba << u"codex · 2h"_s;
        QTest::newRow("1440") << R"({"usedPercent":1,"windowDurationMins":1440})"_ba << u"codex · 1d"_s;
        QTest::newRow("2160") << R"({"usedPercent":1,"windowDurationMins":2160})"_ba << u"codex · 2d"_s;
        // A half goes to the even neighbour, as printf writes it.
        QTest::newRow("150") << R"({"usedPercent":1,"windowDurationMins":150})"_ba << u"codex · 2h"_s;
        QTest::newRow("3600") << R"({"usedPercent":1,"windowDurationMins":3600})"_ba << u"codex · 2d"_s;
        QTest::newRow("2.5") << R"({"usedPercent":1,"windowDurationMins":2.5})"_ba << u"codex · 2m"_s;
        // Without a usable duration the label falls back to the name of the slot, and the window
        // is still kept.
        QTest::newRow("none") << R"({"usedPercent":1})"_ba << u"codex · Primary"_s;
        // A boolean duration is treated as absent, whereas a boolean share is an error in
        // fallsBackOrFails.
        QTest::newRow("not a number")
            << R"({"usedPercent":1,"windowDurationMins":true})"_ba << u"codex · Primary"_s;
        // Numbers sent as text are read for both fields: "300" still becomes 5h.
        QTest::newRow("share as text")
            << R"({"usedPercent":"12.5","windowDurationMins":"300"})"_ba << u"codex · 5h"_s;
    }
    void labelsTheDuration()
    {
        QFETCH(QByteArray, window);
        QFETCH(QString, label);
        const QList<UsageWindow> windows
            = CodexUsageData::windows(codexResult(R"({"rateLimits":{"primary":)" + window + "}}"));
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.at(0).label, label);
    }

    void prefersLimitsById()
    {
        // Beta is written first but expected last, so the windows come in the order of their ids,
        // with primary before secondary. The 99 percent under rateLimits must not appear at all
        // once limits by id exist.
        const QList<UsageWindow> windows = CodexUsageData::windows(codexResult(R"({
            "rateLimitsByLimitId":{
                "beta":{"limitName":"Beta","primary":{"usedPercent":5}},
                "alpha":{"limitName":"Alpha","primary":{"usedPercent":1},"secondary":{"usedPercent":2}}},
            "rateLimits":{"primary":{"usedPercent":99}}})"));
        QStringList ids;
        for (const UsageWindow &window : windows) {
            ids.append(window.id + u'=' + window.label);
        }
        QCOMPARE(ids,
                 (QStringList { u"alpha.primary=Alpha · Primary"_s, u"alpha.secondary=Alpha · Secondary"_s,
                                u"beta.primary=Beta · Primary"_s }));
    }

    void fallsBackOrFails_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<QString>("failure");
        const QString unavailable = u"Usage windows are unavailable for this Codex account."_s;
        // An empty map counts as no limits by id, so rateLimits is used, and its limitId becomes
        // the first part of the window's id.
        QTest::newRow("empty by id")
            << R"({"rateLimitsByLimitId":{},"rateLimits":{"limitId":"x","secondary":{"usedPercent":3}}})"_ba
            << u"x.secondary"_s << QString();
        // A null member is not a limit either, so the fallback applies; without a limitId the id
        // starts with codex.
        QTest::newRow("null member by id")
            << R"({"rateLimitsByLimitId":{"a":null},"rateLimits":{"primary":{"usedPercent":3}}})"_ba
            << u"codex.primary"_s << QString();
        // Here the member is an object, though an empty one. That is enough to rule out the
        // fallback, so the reading fails despite the usable window under rateLimits.
        QTest::newRow("by id without windows")
            << R"({"rateLimitsByLimitId":{"a":{}},"rateLimits":{"primary":{"usedPercent":3}}})"_ba
            << QString() << unavailable;
        // More than 100 percent is accepted, while a share below zero is refused in the next row.
        QTest::newRow("overdrawn") << R"({"rateLimits":{"primary":{"usedPercent":120}}})"_ba
                                   << u"codex.primary"_s << QString();
        QTest::newRow("negative") << R"({"rateLimits":{"primary":{"usedPercent":-1}}})"_ba << QString()
                                  << u"Codex returned a negative usage percentage."_s;
        QTest::newRow("boolean share") << R"({"rateLimits":{"primary":{"usedPercent":true}}})"_ba << QString()
                                       << u"A boolean cannot be used as a metric count."_s;
        QTest::newRow("missing share") << R"({"rateLimits":{"primary":{}}})"_ba << QString()
                                       << u"Metric field 'usedPercent' was not returned."_s;
        // A null result is a malformed response; an empty object is a well-formed one without
        // windows, and gets the other message.
        QTest::newRow("null") << "null"_ba << QString() << u"The provider returned an unexpected response."_s;
        QTest::newRow("empty") << "{}"_ba << QString() << unavailable;
        QTest::newRow("no source") << R"({"other":1})"_ba << QString() << unavailable;
        QTest::newRow("errors")
            << R"({"errors":[{"message":"no"}]})"_ba << QString()
            << u"The provider could not complete this query. Check the credential’s permissions and account plan."_s;
    }
    void fallsBackOrFails()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, firstId);
        QFETCH(QString, failure);
        QCOMPARE(codexFailure(result), failure);
        if (failure.isEmpty()) {
            // Reached only when the call above threw nothing, so this second call needs no catch
            // of its own.
            QCOMPARE(CodexUsageData::windows(codexResult(result)).at(0).id, firstId);
        }
    }

    void overdrawnReadsNothingLeft()
    {
        const RemoteValue value
            = CodexUsageData::value(codexResult(R"({"rateLimits":{"primary":{"usedPercent":120}}})"),
                                    QDateTime::currentDateTimeUtc());
        // 100 - 120 would be -20; what is left stops at zero, while the detail still tells the
        // true 120 percent used.
        QCOMPARE(value.value, u"0%"_s);
        QCOMPARE(value.metrics.at(0).value, u"0% left"_s);
        QVERIFY(value.detail.contains(u"120% used"_s));
    }
};

QTEST_GUILESS_MAIN(CodexUsageDataTest)
#include "CodexUsageDataTest.moc"
