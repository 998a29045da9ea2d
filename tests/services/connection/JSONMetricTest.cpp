#include "services/connection/JSONMetric.h"

#include "model/common/DomainError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Any JSON text, scalars included.
QJsonValue parsedMetric(const QString &json)
{
    return QJsonDocument::fromJson("[" + json.toUtf8() + "]").array().at(0);
}

// The display text, or the sentence it failed with.
QString displayed(const QString &json, const QString &path)
{
    try {
        return JSONMetric::display(parsedMetric(json), path);
    } catch (const DomainError &error) {
        return error.message();
    }
}

const QString results = R"({"results":[{"metrics":[7,8]},{"metrics":[9]}]})";
const QString five = "[10,11,12,13,14]";

} // namespace

class JSONMetricTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walksPaths_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");

        QTest::newRow("first metric of first result") << results << "results.0.metrics.0"
                                                      << "7";
        QTest::newRow("second result") << results << "results.1.metrics.0"
                                       << "9";
        QTest::newRow("empty path is the whole value") << five << ""
                                                       << "5";
        QTest::newRow("only full stops") << five << "..."
                                         << "5";
        QTest::newRow("leading, trailing and doubled stops") << results << ".results..0.metrics.0."
                                                             << "7";
        QTest::newRow("index with plus sign") << five << "+4"
                                              << "14";
        QTest::newRow("index with leading zeros") << five << "0003"
                                                  << "13";
        QTest::newRow("digits look up a key on an object") << R"({"0":"key","a":[1]})"
                                                           << "0"
                                                           << "key";
        QTest::newRow("minus one") << five << "-1"
                                   << "Metric field '-1' was not returned.";
        QTest::newRow("past the end") << five << "5"
                                      << "Metric field '5' was not returned.";
        QTest::newRow("index beyond 64 bits") << five << "99999999999999999999"
                                              << "Metric field '99999999999999999999' was not returned.";
        QTest::newRow("lone sign") << five << "+"
                                   << "Metric field '+' was not returned.";
        QTest::newRow("space in index") << five << " 1"
                                        << "Metric field ' 1' was not returned.";
        QTest::newRow("array is never searched by key") << R"([{"a":1}])"
                                                        << "a"
                                                        << "Metric field 'a' was not returned.";
        QTest::newRow("missing key quotes the whole path")
            << results << "results.0.missing"
            << "Metric field 'results.0.missing' was not returned.";
        QTest::newRow("into a text") << R"({"a":"x"})"
                                     << "a.b"
                                     << "Metric field 'a.b' was not returned.";
        QTest::newRow("null at the end") << R"({"count":null})"
                                         << "count"
                                         << "The service returned an unavailable value.";
        QTest::newRow("below a null") << R"({"count":null})"
                                      << "count.value"
                                      << "Metric field 'count.value' was not returned.";

        QTest::newRow("integer") << "1500"
                                 << ""
                                 << "1500";
        QTest::newRow("negative integer") << "-42"
                                          << ""
                                          << "-42";
        QTest::newRow("trailing zeros dropped") << "2.50"
                                                << ""
                                                << "2.5";
        QTest::newRow("whole double") << "2.0"
                                      << ""
                                      << "2";
        QTest::newRow("sixteen digits") << "0.30000000000000004"
                                        << ""
                                        << "0.3";
        QTest::newRow("true") << "true"
                              << ""
                              << "1";
        QTest::newRow("false") << "false"
                               << ""
                               << "0";
        QTest::newRow("text unchanged") << R"(" 12 apples ")"
                                        << ""
                                        << " 12 apples ";
        QTest::newRow("empty array") << "[]"
                                     << ""
                                     << "0";
        QTest::newRow("object") << R"({"a":{}})"
                                << "a"
                                << "Choose a number, text, or list field.";
    }
    void walksPaths()
    {
        QFETCH(QString, json);
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(displayed(json, path), shown);
    }

    void walkKeepsNullForItsCaller()
    {
        QVERIFY(JSONMetric::walk(parsedMetric(R"({"a":null})"), u"a"_s).isNull());
        QCOMPARE(JSONMetric::node(parsedMetric(results), u"results.1"_s)
                     .toObject()
                     .value("metrics")
                     .toArray()
                     .size(),
                 1);
    }
};

QTEST_GUILESS_MAIN(JSONMetricTest)
#include "JSONMetricTest.moc"
