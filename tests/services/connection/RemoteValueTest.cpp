/*
 * Checks the equality of the rows and metrics that a RemoteValue can carry, with plain values and
 * no server. The row test is driven by data, comparing one fixed row with variants that each
 * differ in a single field.
 */
#include "services/connection/RemoteValue.h"

#include <QTest>

class RemoteValueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowEquality_data()
    {
        QTest::addColumn<ServiceRow>("other");
        QTest::addColumn<bool>("equal");
        const ServiceRow row { "1", "Title", "Subtitle", std::nullopt };
        const QString page("https://example.com/1");

        QTest::newRow("same fields, no links") << row << true;
        // An absent link and a present one are different, even when all the other fields agree.
        QTest::newRow("one has a link") << ServiceRow { "1", "Title", "Subtitle", page } << false;
        QTest::newRow("another id") << ServiceRow { "2", "Title", "Subtitle", std::nullopt } << false;
        QTest::newRow("another title") << ServiceRow { "1", "Other", "Subtitle", std::nullopt } << false;
        QTest::newRow("another subtitle") << ServiceRow { "1", "Title", "Other", std::nullopt } << false;
    }
    void rowEquality()
    {
        QFETCH(ServiceRow, other);
        QFETCH(bool, equal);
        const ServiceRow row { "1", "Title", "Subtitle", std::nullopt };
        QCOMPARE(row == other, equal);
        // Compared both ways round, so that the result can't depend on which side lacks the link.
        QCOMPARE(other == row, equal);
    }

    void rowsWithLinksCompareTheLinks()
    {
        const ServiceRow first { "1", "Title", "Subtitle", QString("https://example.com/1") };
        // A copy holds its own string, so equality must come from the link's text.
        QVERIFY(first == ServiceRow(first));
        QVERIFY(first != (ServiceRow { "1", "Title", "Subtitle", QString("https://example.com/2") }));
    }

    void metricIdentityIsItsLabel()
    {
        const ServiceMetric open { "Open", "4" };
        const ServiceMetric changed { "Open", "5" };
        // The id comes from the label alone: "4" turning into "5" is the same metric with a new
        // figure, while operator== still sees the change.
        QCOMPARE(open.id(), changed.id());
        QVERIFY(open != changed);
        QVERIFY(open == (ServiceMetric { "Open", "4" }));
    }
};

QTEST_GUILESS_MAIN(RemoteValueTest)
#include "RemoteValueTest.moc"
