/*
 * Steps a spring through time and checks that it comes to rest on its target, that the result does
 * not depend on how the time is cut into steps, and that unusable input ends the motion at once. A
 * RevealSpring is built from value, velocity and target; step() advances it by a time in seconds
 * and returns whether it is still moving. Response and damping are passed with each step, taken
 * from springConstants or set by the test.
 */
#include "model/dock/RevealSpring.h"

#include <QTest>
#include <cmath>
#include <limits>

class RevealSpringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settlesAtSixtyFramesASecond_data();
    void settlesAtSixtyFramesASecond();
    void oneLongStepEqualsTwoShortOnes_data();
    void oneLongStepEqualsTwoShortOnes();
    void degenerateStepsLandOnTheTarget_data();
    void degenerateStepsLandOnTheTarget();
};

void RevealSpringTest::settlesAtSixtyFramesASecond_data()
{
    QTest::addColumn<SpringPreset>("preset");
    QTest::addColumn<bool>("reduceMotion");
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("peakAtLeast");
    QTest::addColumn<double>("peakAtMost");

    // The dock's spring is critically damped and never passes its target; the panels' spring
    // overshoots by about 1.5 %.
    QTest::newRow("reveal") << SpringPreset::reveal << false << 47 << 0.99 << 1.0;
    QTest::newRow("panel") << SpringPreset::panel << false << 30 << 1.012 << 1.018;
    // Reduced motion takes the overshoot away from the panel preset and settles in 19 frames,
    // about 0.32 s, instead of 30.
    QTest::newRow("reduce motion") << SpringPreset::panel << true << 19 << 0.99 << 1.0;
}

void RevealSpringTest::settlesAtSixtyFramesASecond()
{
    QFETCH(SpringPreset, preset);
    QFETCH(bool, reduceMotion);
    QFETCH(int, frames);
    QFETCH(double, peakAtLeast);
    QFETCH(double, peakAtMost);

    const SpringConstants constants = springConstants(preset, reduceMotion);
    RevealSpring spring { 0, 0, 1 };
    int count = 0;
    double peak = 0;
    bool moving = true;
    // The cap ends the loop if the spring never settles; the frame count then fails.
    while (moving && count < 1000) {
        moving = spring.step(1.0 / 60, constants.response, constants.damping);
        peak = std::max(peak, spring.value);
        ++count;
    }
    // The frame that reports rest is counted too, and it has to leave the spring on the target
    // with no speed.
    QCOMPARE(count, frames);
    QCOMPARE(spring.value, 1.0);
    QCOMPARE(spring.velocity, 0.0);
    QVERIFY2(peak >= peakAtLeast && peak <= peakAtMost, qPrintable(QString::number(peak, 'f', 5)));
}

void RevealSpringTest::oneLongStepEqualsTwoShortOnes_data()
{
    QTest::addColumn<double>("damping");
    // Damping below, at and above 1 each has its own closed form, so each gets a row.
    QTest::newRow("underdamped") << 0.5;
    QTest::newRow("critically damped") << 1.0;
    QTest::newRow("overdamped") << 2.0;
    QTest::newRow("negative damping counts as none") << -1.0;
}

// The closed form is exact: position and speed after one step of 2t equal those after two
// steps of t, whatever the starting speed. A wrong velocity formula breaks this at once.
void RevealSpringTest::oneLongStepEqualsTwoShortOnes()
{
    QFETCH(double, damping);
    RevealSpring once { 0.2, 3.0, 1 };
    RevealSpring twice = once;
    once.step(0.05, 0.4, damping);
    twice.step(0.025, 0.4, damping);
    twice.step(0.025, 0.4, damping);
    QVERIFY(std::abs(once.value - twice.value) < 1e-9);
    QVERIFY(std::abs(once.velocity - twice.velocity) < 1e-9);
    // A step that left the spring alone would pass both comparisons above.
    QVERIFY(once.value != 0.2);
}

void RevealSpringTest::degenerateStepsLandOnTheTarget_data()
{
    QTest::addColumn<double>("dt");
    QTest::addColumn<double>("response");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("no time") << 0.0 << 0.4;
    QTest::newRow("negative time") << -0.5 << 0.4;
    // NaN is neither above nor below zero, so a check for dt <= 0 alone would miss it.
    QTest::newRow("time not a number") << nan << 0.4;
    QTest::newRow("no response") << 0.016 << 0.0;
    QTest::newRow("response not a number") << 0.016 << nan;
}

void RevealSpringTest::degenerateStepsLandOnTheTarget()
{
    QFETCH(double, dt);
    QFETCH(double, response);
    RevealSpring spring { 0.3, 2.0, 1 };
    QVERIFY(!spring.step(dt, response, 1.0));
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(spring, (RevealSpring { 1, 0, 1 }));
}

QTEST_GUILESS_MAIN(RevealSpringTest)
#include "RevealSpringTest.moc"
