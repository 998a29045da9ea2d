/*
 * Checks the record kept for a window whose frame was adjusted: its identity string, the tolerant
 * comparison of frames, and its JSON form. Identity and comparison run from data rows. The file
 * format is checked in both directions, by a round trip through encode and decode and by an exact
 * comparison of the written bytes.
 */
#include "model/windows/WindowReservation.h"

#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

class WindowReservationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identity_data();
    void identity();
    void near_data();
    void near();
    void launchValuesRoundTripExactly();
    void writesCompactlyInFixedKeyOrder();
};

void WindowReservationTest::identity_data()
{
    QTest::addColumn<double>("launch");
    QTest::addColumn<QString>("id");

    // Launch values count from 2001; the identity counts from 1970.
    QTest::newRow("whole seconds end in .0") << 0.0 << "812:978307200.0:4711";
    // The id is pid, launch time and number: 700000000.25 + 978307200 = 1678307200.25, written
    // with no more digits than needed.
    QTest::newRow("shortest fraction") << 700000000.25 << "812:1678307200.25:4711";
    // -978307201.5 + 978307200 = -1.5, so the sign is kept.
    QTest::newRow("before 1970") << -978307201.5 << "812:-1.5:4711";
}

void WindowReservationTest::identity()
{
    QFETCH(double, launch);
    QFETCH(QString, id);
    const WindowReservation record { 812, launch, 4711, QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 10) };
    QCOMPARE(record.id(), id);
}

void WindowReservationTest::near_data()
{
    QTest::addColumn<QRectF>("other");
    QTest::addColumn<bool>("near");

    QTest::newRow("same") << QRectF(10, 20, 300, 200) << true;
    // x, y, width and height are each judged against a limit of 2, which itself is already too
    // far, as the next rows show.
    QTest::newRow("each off by 1.9") << QRectF(11.9, 18.1, 301.9, 198.1) << true;
    QTest::newRow("x off by 2") << QRectF(12, 20, 300, 200) << false;
    QTest::newRow("height off by 2") << QRectF(10, 20, 300, 202) << false;
    // A width of -300 from x = 310 spans 10 to 310, the same area as the reference frame.
    QTest::newRow("negative width counts by its size") << QRectF(310, 20, -300, 200) << true;
    // A comparison with NaN is false, so such a frame is near nothing.
    QTest::newRow("NaN") << QRectF(std::nan(""), 20, 300, 200) << false;
}

void WindowReservationTest::near()
{
    QFETCH(QRectF, other);
    QFETCH(bool, near);
    QCOMPARE(WindowReservation::near(QRectF(10, 20, 300, 200), other), near);
    // Swapping the arguments must not change the answer.
    QCOMPARE(WindowReservation::near(other, QRectF(10, 20, 300, 200)), near);
}

void WindowReservationTest::launchValuesRoundTripExactly()
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'765'432'109'876, Qt::UTC);
    // These values lose bits when written with too few digits; the last two also probe the
    // smallest denormal and a tiny negative number.
    const QList<double> launches {
        WindowReservation::launchValue(start),     0.1,    1.0 / 3.0, 786'543'210.123456789,
        std::numeric_limits<double>::denorm_min(), -1e-300
    };
    QList<WindowReservation> records;
    quint32 number = 1;
    for (const double launch : launches) {
        records.append({ 812, launch, number++, QRectF(0.5, -20, 640.25, 480), QRectF(0, 40, 640, 400) });
    }
    const auto decoded = WindowReservationFile::decode(WindowReservationFile::encode(records));
    // The result is a variant, and std::get throws on the wrong alternative, so this check has to
    // come first.
    QVERIFY(std::holds_alternative<QList<WindowReservation>>(decoded));
    const QList<WindowReservation> read = std::get<QList<WindowReservation>>(decoded);
    QCOMPARE(read.size(), records.size());
    for (qsizetype index = 0; index < read.size(); ++index) {
        // Comparing bytes demands the identical double; == would also accept 0.0 for -0.0.
        QVERIFY(std::memcmp(&read.at(index).launch, &records.at(index).launch, sizeof(double)) == 0);
        QVERIFY(read.at(index) == records.at(index));
    }
}

void WindowReservationTest::writesCompactlyInFixedKeyOrder()
{
    QCOMPARE(WindowReservationFile::encode({}), QByteArray("[]"));
    // The number is the largest 32-bit unsigned value, which must not turn negative or into an
    // exponent form.
    const WindowReservation record { 812, 700000000.25, 4294967295u, QRectF(0, 0, 800, 600),
                                     QRectF(0, 40, 800, 560) };
    // Each frame is written as [[x,y],[width,height]]. Whole numbers have no ".0" here, unlike in
    // the id.
    QCOMPARE(WindowReservationFile::encode({ record }),
             QByteArray(R"([{"pid":812,"launch":700000000.25,"number":4294967295,)"
                        R"("original":[[0,0],[800,600]],"adjusted":[[0,40],[800,560]]}])"));
}

QTEST_GUILESS_MAIN(WindowReservationTest)
#include "WindowReservationTest.moc"
