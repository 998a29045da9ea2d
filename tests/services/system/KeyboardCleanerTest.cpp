/*
 * Runs KeyboardCleaner on a fake keyboard grab and a clock moved by hand, so 45 seconds pass
 * without waiting. A start takes the keyboard and begins the countdown; the deadline, Escape or
 * destruction of the cleaner gives it back. The tests watch the seconds shown, whether the grab is
 * held and how many timers the clock still has pending, because these have to change together.
 */
#include "services/system/KeyboardCleaner.h"

#include "support/ManualClock.h"
#include "support/SystemFakes.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The cleaner is built from the other two and releases the grab when it is destroyed, so it has to
// stay the last member.
struct CleanerRig
{
    ManualClock clock;
    FakeGrab grab;
    KeyboardCleaner cleaner { &grab, clock };
};

} // namespace

// The keyboard lock on a fake keyboard and a clock that moves only when told.
class KeyboardCleanerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsDownAndEndsAtTheDeadline_data()
    {
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<bool>("active");
        QTest::newRow("at the start") << 0 << 45 << true;
        // Seconds are rounded up: 45 - 0.25 = 44.75 shows as 45, and the single millisecond left
        // after 44,999 shows as 1. Zero therefore appears only when the lock is over.
        QTest::newRow("a quarter second in, 44.75 rounds up") << 250 << 45 << true;
        QTest::newRow("one second in") << 1000 << 44 << true;
        QTest::newRow("just before the end") << 44'999 << 1 << true;
        QTest::newRow("at the deadline") << 45'000 << 0 << false;
        // Time past the deadline does not turn the number negative.
        QTest::newRow("long after") << 90'000 << 0 << false;
    }

    void countsDownAndEndsAtTheDeadline()
    {
        QFETCH(int, elapsedMs);
        QFETCH(int, remaining);
        QFETCH(bool, active);
        CleanerRig rig;
        rig.cleaner.start();
        rig.clock.advance(std::chrono::milliseconds(elapsedMs));
        QCOMPARE(rig.cleaner.remaining(), remaining);
        QCOMPARE(rig.cleaner.isActive(), active);
        QCOMPARE(rig.grab.held, active);
        // The countdown wakes once a second at most, and not at all once the lock is over.
        QVERIFY(rig.clock.pendingCount() <= 1);
        QCOMPARE(rig.clock.pendingCount(), active ? 1 : 0);
    }

    // The lock is timed on the time that passes, asleep or not, whatever the wall clock says.
    void endsAfterItsTimeWhateverTheWallClock_data()
    {
        QTest::addColumn<qint64>("step");
        QTest::addColumn<qint64>("asleep");
        QTest::addColumn<int>("remaining");
        // 10 s before the step and 1 s after it make 11, so 45 - 11 = 34 remain, however far the
        // wall clock was moved.
        QTest::newRow("set back an hour") << qint64(-3'600'000) << qint64(0) << 34;
        QTest::newRow("set forward a day") << qint64(86'400'000) << qint64(0) << 34;
        // Sleep counts as time passed: 10 + 60 + 1 = 71 s is beyond the 45, so the lock is over on
        // waking.
        QTest::newRow("asleep a minute") << qint64(0) << qint64(60'000) << 0;
    }

    void endsAfterItsTimeWhateverTheWallClock()
    {
        QFETCH(qint64, step);
        QFETCH(qint64, asleep);
        QFETCH(int, remaining);
        CleanerRig rig;
        rig.cleaner.start();
        rig.clock.advance(10s);
        rig.clock.stepWallClock(std::chrono::milliseconds(step));
        rig.clock.sleep(std::chrono::milliseconds(asleep));
        rig.clock.advance(1s);
        QCOMPARE(rig.cleaner.remaining(), remaining);
        QCOMPARE(rig.cleaner.isActive(), remaining > 0);
        // Brings the two wall clock rows to 11 + 34 = 45 s, the deadline itself. The sleeping row
        // ended earlier and has to stay ended.
        rig.clock.advance(34s);
        QVERIFY(!rig.cleaner.isActive());
        QVERIFY(!rig.grab.held);
    }

    void wakesOncePerShownSecond()
    {
        CleanerRig rig;
        rig.cleaner.start();
        // Taken after start, so the first wake-up is already in this number.
        const int before = rig.clock.scheduledCount();
        rig.clock.advance(45s);
        // The wake-ups fall at seconds 1 to 45. Each of the first 44 schedules the next one, and
        // the last ends the lock and schedules nothing.
        QCOMPARE(rig.clock.scheduledCount() - before, 44);
    }

    void escapeEndsTheLockAndKeepsTheSecondsLeft()
    {
        CleanerRig rig;
        QSignalSpy changed(&rig.cleaner, &KeyboardCleaner::changed);
        rig.cleaner.start();
        rig.clock.advance(10'400ms);
        rig.grab.pressEscape();
        QVERIFY(!rig.cleaner.isActive());
        QVERIFY(!rig.grab.held);
        // 45 - 10.4 = 34.6, rounded up to 35. The number stays as it was when Escape was pressed
        // and does not return to 45 until the next start.
        QCOMPARE(rig.cleaner.remaining(), 35);
        QCOMPARE(rig.clock.pendingCount(), 0);
        // A new start begins at 45 again.
        rig.cleaner.start();
        QCOMPARE(rig.cleaner.remaining(), 45);
    }

    void startWhileRunningChangesNothing()
    {
        CleanerRig rig;
        rig.cleaner.start();
        rig.clock.advance(5s);
        rig.cleaner.start();
        // The second start must not take the keyboard again while it is held.
        QCOMPARE(rig.grab.grabs, 1);
        QCOMPARE(rig.cleaner.remaining(), 40);
        // The deadline is not moved.
        rig.clock.advance(40s);
        // This is 45 s after the first start. Had the second one moved the deadline, the lock
        // would last until 50.
        QVERIFY(!rig.cleaner.isActive());
    }

    void stopWhileIdleIsHarmless()
    {
        CleanerRig rig;
        QSignalSpy changed(&rig.cleaner, &KeyboardCleaner::changed);
        rig.cleaner.stop();
        QVERIFY(!rig.cleaner.isActive());
        // Before any start the full 45 is shown, and stopping leaves it alone without emitting
        // changed.
        QCOMPARE(rig.cleaner.remaining(), 45);
        QCOMPARE(changed.count(), 0);
    }

    void aRefusedKeyboardSaysWhyAndASuccessClearsIt()
    {
        CleanerRig rig;
        rig.grab.refuse = true;
        rig.cleaner.start();
        QVERIFY(!rig.cleaner.isActive());
        // Only the opening sentence is fixed here; more text may follow it.
        QVERIFY(rig.cleaner.error().startsWith(u"The desktop did not allow keyboard filtering."_s));
        // A start that failed must not leave a countdown running.
        QCOMPARE(rig.clock.pendingCount(), 0);
        rig.grab.refuse = false;
        rig.cleaner.start();
        QVERIFY(rig.cleaner.isActive());
        QVERIFY(rig.cleaner.error().isEmpty());
    }

    void theKeyboardIsNeverLeftHeld()
    {
        ManualClock clock;
        FakeGrab grab;
        {
            // The inner block destroys the cleaner while the fake keyboard and the clock still
            // exist, so the release by the destructor can be seen after it.
            KeyboardCleaner cleaner(&grab, clock);
            cleaner.start();
            QVERIFY(grab.held);
        }
        QVERIFY(!grab.held);
    }
};

QTEST_GUILESS_MAIN(KeyboardCleanerTest)
#include "KeyboardCleanerTest.moc"
