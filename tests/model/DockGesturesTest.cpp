/*
 * Checks the arithmetic behind two dock gestures with fixed numbers: where a dragged tile lands
 * and how its neighbours shift, and which profile a sideways swipe leads to. Rows built in the
 * _data functions are fetched by column name in the matching test function, which passes them to
 * TileDrag or ProfileSwipe and compares the result. No state passes from one row to the next.
 */
#include "model/dock/ProfileSwipe.h"
#include "model/dock/TileDrag.h"

#include <QTest>

// addColumn and QFETCH hand values over through Qt's meta-type system, so the struct is registered
// here, at global scope, ahead of its use as a column.
Q_DECLARE_METATYPE(ProfileSwipe::Conditions)

class DockGesturesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dragLands_data();
    void dragLands();
    void tilesStepAside_data();
    void tilesStepAside();
    void swipeSwitchesProfiles_data();
    void swipeSwitchesProfiles();
};

void DockGesturesTest::dragLands_data()
{
    QTest::addColumn<QList<double>>("widths");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("translation");
    QTest::addColumn<int>("landing");

    // Three tiles 140 wide, 8 apart: centres 70, 218 and 366.
    const QList<double> even { 140, 140, 140 };
    // The dragged tile's own centre decides: 70 + 150 = 220 passes 218, so it lands on 1, while
    // the 148 of the next row gives exactly 218 and leaves it at 0.
    QTest::newRow("past the neighbour's centre") << even << 0 << 150.0 << 1;
    QTest::newRow("exactly on the neighbour's centre") << even << 0 << 148.0 << 0;
    QTest::newRow("past the last centre lands last") << even << 0 << 400.0 << 2;
    QTest::newRow("left of the first centre lands first") << even << 2 << -400.0 << 0;
    // 366 - 296 = 70 meets the first centre without passing it, so the tile stops at 1.
    QTest::newRow("exactly on the first centre going left") << even << 2 << -296.0 << 1;
    QTest::newRow("back where it started") << even << 1 << 10.0 << 1;
    // An index outside the list comes back unchanged instead of being clamped.
    QTest::newRow("index beyond the list") << even << 5 << 300.0 << 5;
    QTest::newRow("negative index") << even << -1 << 300.0 << -1;
    // A narrow tile dragged over wide ones: centres 28, 131 and 276.
    QTest::newRow("narrow over wide") << QList<double> { 56, 134, 140 } << 0 << 104.0 << 1;
}

void DockGesturesTest::dragLands()
{
    QFETCH(QList<double>, widths);
    QFETCH(int, index);
    QFETCH(double, translation);
    QFETCH(int, landing);

    QCOMPARE(TileDrag::landing(widths, 8, index, translation), landing);
}

void DockGesturesTest::tilesStepAside_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QList<double>>("shifts");

    // Four tiles 140 wide, 8 apart; the dragged tile is 150 points along.
    QTest::newRow("to the right") << 0 << 2 << QList<double> { 150, -148, -148, 0 };
    // Tiles 1 and 2 make room by one tile and one gap, 140 + 8 = 148, towards the place left
    // empty; the dragged tile reports its raw 150.
    QTest::newRow("to the left") << 3 << 1 << QList<double> { 0, 148, 148, 150 };
    QTest::newRow("back at its place") << 1 << 1 << QList<double> { 0, 150, 0, 0 };
    QTest::newRow("from beyond the list") << 6 << 1 << QList<double> { 0, 0, 0, 0 };
}

void DockGesturesTest::tilesStepAside()
{
    QFETCH(int, from);
    QFETCH(int, destination);
    QFETCH(QList<double>, shifts);

    const TileDrag drag { QUuid::createUuid(), from, 150, destination };
    const QList<double> widths { 140, 140, 140, 140 };
    for (int index = 0; index < shifts.size(); ++index) {
        QCOMPARE(drag.shift(index, widths, 8), shifts.at(index));
    }
}

void DockGesturesTest::swipeSwitchesProfiles_data()
{
    QTest::addColumn<ProfileSwipe::Conditions>("conditions");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("target");

    const ProfileSwipe::Conditions three { true, 3, false, false };
    // Both limits are exclusive: more than 80 across and less than 40 up or down. A negative dx
    // moves to the next profile, so -81 with 39 takes 0 to 1.
    QTest::newRow("left goes forward") << three << -81.0 << 39.0 << 0 << 1;
    QTest::newRow("right goes back") << three << 81.0 << -39.0 << 1 << 0;
    QTest::newRow("forward wraps") << three << -120.0 << 0.0 << 2 << 0;
    QTest::newRow("back wraps") << three << 120.0 << 0.0 << 0 << 2;
    QTest::newRow("80 across is not enough") << three << -80.0 << 0.0 << 0 << -1;
    QTest::newRow("40 up or down is too much") << three << -120.0 << 40.0 << 0 << -1;
    QTest::newRow("one profile") << ProfileSwipe::Conditions { true, 1, false, false } << -120.0 << 0.0 << 0
                                 << -1;
    QTest::newRow("two profiles wrap")
        << ProfileSwipe::Conditions { true, 2, false, false } << -120.0 << 0.0 << 1 << 0;
    QTest::newRow("switched off") << ProfileSwipe::Conditions { false, 3, false, false } << -120.0 << 0.0 << 0
                                  << -1;
    QTest::newRow("during a tile drag")
        << ProfileSwipe::Conditions { true, 3, true, false } << -120.0 << 0.0 << 0 << -1;
    QTest::newRow("while a panel is open")
        << ProfileSwipe::Conditions { true, 3, false, true } << -120.0 << 0.0 << 0 << -1;
}

void DockGesturesTest::swipeSwitchesProfiles()
{
    QFETCH(ProfileSwipe::Conditions, conditions);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(int, current);
    QFETCH(int, target);

    // No switch is an empty optional, written as -1 in the table, which can't clash with a profile
    // index because those start at 0.
    QCOMPARE(ProfileSwipe::target(conditions, dx, dy, current).value_or(-1), target);
}

QTEST_APPLESS_MAIN(DockGesturesTest)
#include "DockGesturesTest.moc"
