/*
 * Checks how a used percentage becomes the share that is left: a fraction held between 0 and 1, a
 * low flag and the whole number shown.
 */
#include "model/usage/QuotaMath.h"

#include <QTest>
#include <limits>

class QuotaMathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void share_data();
    void share();
};

void QuotaMathTest::share_data()
{
    QTest::addColumn<double>("used");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("low");
    QTest::addColumn<QString>("figure");
    QTest::newRow("85 used") << 85.0 << 0.15 << true << "15";
    QTest::newRow("80 used, a fifth left") << 80.0 << 0.2 << false << "20";
    // The flag starts strictly below a fifth and goes by the unrounded share: 19.5 left is low
    // although the figure rounds to 20.
    QTest::newRow("80.5 used") << 80.5 << 0.195 << true << "20";
    QTest::newRow("all used") << 100.0 << 0.0 << true << "0";
    QTest::newRow("over the quota") << 130.0 << 0.0 << true << "0";
    QTest::newRow("below nothing used") << -10.0 << 1.0 << false << "100";
    QTest::newRow("nothing used") << 0.0 << 1.0 << false << "100";
    QTest::newRow("30 used") << 30.0 << 0.7 << false << "70";
    // NaN is neither below nor above a bound, so a plain clamp would let it through; it has to
    // count as nothing left.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0 << true << "0";
}

void QuotaMathTest::share()
{
    QFETCH(double, used);
    QFETCH(double, fraction);
    QFETCH(bool, low);
    QFETCH(QString, figure);
    const QuotaMath::QuotaShare share = QuotaMath::share(used);
    QCOMPARE(share.fraction, fraction);
    QCOMPARE(share.low, low);
    QCOMPARE(QuotaMath::figure(share.shown), figure);
}

QTEST_APPLESS_MAIN(QuotaMathTest)
#include "QuotaMathTest.moc"
