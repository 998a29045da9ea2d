#include "model/dock/PressMotion.h"

#include <QTest>

// The pressed look of the program's buttons, stepped at 60 frames a second.
class PressMotionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void goesDownAndComesBack_data();
    void goesDownAndComesBack();
    void anInterruptedPressTurnsBackFromWhereItIs();
};

namespace {

constexpr double frame = 1.0 / 60;

// Steps until the motion rests; the number of frames it took.
int framesToRest(PressMotion &motion, QList<double> *scales = nullptr)
{
    int frames = 0;
    while (motion.step(frame) && frames < 1000) {
        ++frames;
        if (scales) {
            scales->append(motion.scale());
        }
    }
    return frames + 1;
}

} // namespace

void PressMotionTest::goesDownAndComesBack_data()
{
    QTest::addColumn<bool>("reduceMotion");
    // Down: an ease-out of 0.08 s, five frames. Up: a spring of 0.25 s that settles in 22
    // frames, or, with reduced motion, an ease-out of 0.15 s, nine frames.
    QTest::addColumn<int>("downFrames");
    QTest::addColumn<int>("upFrames");
    QTest::newRow("motion") << false << 5 << 22;
    QTest::newRow("reduced motion") << true << 5 << 9;
}

void PressMotionTest::goesDownAndComesBack()
{
    QFETCH(bool, reduceMotion);
    QFETCH(int, downFrames);
    QFETCH(int, upFrames);

    PressMotion motion;
    QCOMPARE(motion.scale(), 1.0);
    QVERIFY(!motion.isMoving());
    motion.press(true, reduceMotion, true);
    QVERIFY(motion.isMoving());
    QList<double> down;
    QCOMPARE(framesToRest(motion, &down), downFrames);
    QCOMPARE(motion.scale(), PressMotion::pressedScale);
    // Easing out: the first frame covers more of the way than the last, never beyond it.
    QVERIFY(1 - down.first() > down.at(down.size() - 2) - down.last());
    for (const double scale : down) {
        QVERIFY(scale >= PressMotion::pressedScale && scale <= 1);
    }

    motion.press(false, reduceMotion, true);
    QList<double> up;
    QCOMPARE(framesToRest(motion, &up), upFrames);
    QCOMPARE(motion.scale(), 1.0);
    // Critically damped or eased: it never passes the rest size.
    for (const double scale : up) {
        QVERIFY(scale <= 1);
    }
    QVERIFY(!motion.isMoving());

    // Without animation the scale lands at once; a press already under way asks nothing new.
    motion.press(true, reduceMotion, false);
    QCOMPARE(motion.scale(), PressMotion::pressedScale);
    QVERIFY(!motion.isMoving());
    QVERIFY(!motion.step(frame));
}

void PressMotionTest::anInterruptedPressTurnsBackFromWhereItIs()
{
    PressMotion motion;
    motion.press(true, false, true);
    QVERIFY(motion.step(frame));
    const double halfway = motion.scale();
    QVERIFY(halfway < 1 && halfway > PressMotion::pressedScale);
    motion.press(false, false, true);
    // No jump: the first frame of the way back starts from where it was.
    QVERIFY(motion.step(frame));
    QVERIFY(motion.scale() >= halfway && motion.scale() < 1);
    // A frame that took no time moves nothing.
    const double now = motion.scale();
    QVERIFY(motion.step(0));
    QCOMPARE(motion.scale(), now);
    QVERIFY(framesToRest(motion) > 1);
    QCOMPARE(motion.scale(), 1.0);
}

QTEST_APPLESS_MAIN(PressMotionTest)
#include "PressMotionTest.moc"
