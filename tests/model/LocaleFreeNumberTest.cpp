#include "model/common/LocaleFreeNumber.h"

#include <QTest>
#include <limits>

class LocaleFreeNumberTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1500.0 << "1500.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("fraction") << 2.5 << "2.5";
        QTest::newRow("negative") << -4.0 << "-4.0";
        QTest::newRow("shortest that reads back") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("instant") << 1800000000.0 << "1800000000.0";
        QTest::newRow("instant with milliseconds") << 1800000000.125 << "1800000000.125";
        QTest::newRow("round hundred thousand") << 100000.0 << "100000.0";
        QTest::newRow("million") << 1e6 << "1000000.0";
        QTest::newRow("beyond exact integers") << 1e21 << "1000000000000000000000.0";
        QTest::newRow("small") << 1e-7 << "0.0000001";
    }

    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatLocaleFreeNumber(value), text);
        QCOMPARE(parseLocaleFreeNumber(text), value);
    }

    void extremesReadBack()
    {
        for (const double value :
             { std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
               -std::numeric_limits<double>::min() }) {
            const QString text = formatLocaleFreeNumber(value);
            QVERIFY2(!text.contains(QLatin1Char('e')), qPrintable(text));
            QCOMPARE(parseLocaleFreeNumber(text), value);
        }
    }
};

QTEST_GUILESS_MAIN(LocaleFreeNumberTest)
#include "LocaleFreeNumberTest.moc"
