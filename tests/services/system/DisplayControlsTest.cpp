/*
 * Drives DisplayControls against a fake backlight and a fake power service and checks the
 * brightness shown, the values sent and the message left in error. The fake records each change in
 * writes and leaves it open until the test calls answer, so a test can look at the state while a
 * change is still under way. A change belongs to the panel found at the last reading, which is why
 * the tests call refresh before they call set.
 */
#include "services/system/DisplayControls.h"

#include "support/SystemFakes.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Members are built in this order and destroyed in reverse. The controls hold pointers to both
// fakes, so they must stay last to be destroyed first.
struct DisplayRig
{
    FakeBacklight backlightFake;
    FakePower powerFake;
    FakeBacklight *backlight = &backlightFake;
    FakePower *power = &powerFake;
    DisplayControls controls { backlight, power };
};

// Compared with error in full, so these have to match the texts in DisplayControls to the letter.
const QString unavailable = u"Brightness control is unavailable for this display."_s;
const QString rejected = u"The display rejected the brightness change."_s;

} // namespace

// Brightness and sleep over a fake backlight and power: clamping, one change at a time with
// the latest value kept, and every failure's message.
class DisplayControlsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsClamped_data()
    {
        QTest::addColumn<double>("reported");
        QTest::addColumn<float>("shown");
        QTest::newRow("1.3 shows full") << 1.3 << 1.0f;
        QTest::newRow("-0.2 shows dark") << -0.2 << 0.0f;
        QTest::newRow("inside") << 0.42 << 0.42f;
    }

    void readsClamped()
    {
        QFETCH(double, reported);
        QFETCH(float, shown);
        DisplayRig rig;
        // Nothing is read on construction: the brightness is empty until the first refresh.
        QVERIFY(!rig.controls.brightness());
        rig.backlight->level->brightness = reported;
        rig.controls.refresh();
        QCOMPARE(*rig.controls.brightness(), shown);
    }

    void noBacklightReadsNone()
    {
        DisplayRig rig;
        // An empty level stands for a computer without a panel to adjust.
        rig.backlight->level.reset();
        rig.controls.refresh();
        QVERIFY(!rig.controls.brightness());
        // The message appears at once, with no answer from the backlight, because nothing is sent.
        rig.controls.set(0.5f);
        QCOMPARE(rig.controls.error(), unavailable);
        QVERIFY(rig.backlight->writes.isEmpty());
    }

    void aDraggedSliderSendsOneChangeAtATime()
    {
        DisplayRig rig;
        rig.controls.refresh();
        rig.controls.set(0.6f);
        rig.controls.set(0.7f);
        rig.controls.set(0.8f);
        // Replaces the waiting 0.8, which had replaced 0.7, and is limited to 1.0 before it is
        // sent.
        rig.controls.set(1.4f);
        // Only the first went out; the last value waits for its answer.
        QCOMPARE(rig.backlight->writes.size(), 1);
        rig.backlight->answer(true);
        // The first answer lets the waiting value out, so 0.7 and 0.8 never reach the display. The
        // expected value is written double(0.6f) because the float 0.6 widened to double is not
        // the double 0.6.
        QCOMPARE(rig.backlight->writes, (QList<double> { double(0.6f), 1.0 }));
        // Nothing waits any more, so this answer must not lead to a third write.
        rig.backlight->answer(true);
        QCOMPARE(rig.backlight->writes.size(), 2);
        QCOMPARE(*rig.controls.brightness(), 1.0f);
        QVERIFY(rig.controls.error().isEmpty());
    }

    void aRejectionShowsUntilTheNextSuccess()
    {
        DisplayRig rig;
        rig.controls.refresh();
        rig.controls.set(0.9f);
        rig.backlight->answer(false);
        QCOMPARE(rig.controls.error(), rejected);
        // The refused 0.9 is not kept. The brightness is back at 0.5, the level the fake starts
        // with.
        QCOMPARE(*rig.controls.brightness(), 0.5f);
        rig.controls.set(0.3f);
        rig.backlight->answer(true);
        QVERIFY(rig.controls.error().isEmpty());
        QCOMPARE(*rig.controls.brightness(), 0.3f);
    }

    void anotherPanelSinceTheLastReadingIsNotChanged()
    {
        DisplayRig rig;
        rig.controls.refresh();
        // The panel is swapped without a refresh, so set has to discover by itself that the name
        // no longer matches the last reading.
        rig.backlight->level = Backlight::Level { u"amdgpu_bl1"_s, 0.2 };
        rig.controls.set(0.9f);
        QVERIFY(rig.backlight->writes.isEmpty());
        QCOMPARE(rig.controls.error(), unavailable);
        // The refused change still took a new reading: 0.2 is the level of the new panel, not the
        // 0.9 asked for. That reading is what lets the next set go through.
        QCOMPARE(*rig.controls.brightness(), 0.2f);
        // The next change goes to the new panel and clears the message.
        rig.controls.set(0.4f);
        QCOMPARE(rig.backlight->writes.size(), 1);
        rig.backlight->answer(true);
        QVERIFY(rig.controls.error().isEmpty());
    }

    void notANumberIsNotSent()
    {
        DisplayRig rig;
        rig.controls.refresh();
        // Every comparison with NaN is false, so limiting to the range from 0 to 1 would hand it
        // on unchanged. It needs a check of its own.
        rig.controls.set(std::numeric_limits<float>::quiet_NaN());
        QVERIFY(rig.backlight->writes.isEmpty());
        QCOMPARE(rig.controls.error(), unavailable);
    }

    void sleepAsksAndShowsARefusal()
    {
        DisplayRig rig;
        rig.controls.refresh();
        // Leaves a brightness message behind, so the first sleep has something it could wrongly
        // clear.
        rig.controls.set(0.9f);
        rig.backlight->answer(false);
        rig.controls.sleep();
        QCOMPARE(rig.power->suspends, 1);
        // A sleep that starts leaves an earlier message as it was.
        QCOMPARE(rig.controls.error(), rejected);
        // The text of the power service is shown word for word, in place of the earlier message.
        rig.power->refusal = u"Operation not permitted."_s;
        rig.controls.sleep();
        QCOMPARE(rig.controls.error(), u"Operation not permitted."_s);
    }

    // Two views over one backlight: each hears only the answer to its own change.
    void controlsSharingABacklightKeepTheirOwnAnswers()
    {
        // Built by hand because a DisplayRig has only one set of controls. The fakes are declared
        // first so that they outlive both.
        FakeBacklight backlight;
        FakePower power;
        DisplayControls first(&backlight, &power);
        DisplayControls second(&backlight, &power);
        first.refresh();
        second.refresh();
        first.set(0.9f);
        backlight.answer(false);
        QCOMPARE(first.error(), rejected);
        QVERIFY(second.error().isEmpty());
    }

    // Where this computer offers neither, the section says so instead of failing silently.
    void withoutBacklightOrPower()
    {
        DisplayControls controls(nullptr, nullptr);
        controls.refresh();
        QVERIFY(!controls.brightness());
        controls.set(0.5f);
        QCOMPARE(controls.error(), unavailable);
        controls.sleep();
        // The wording for sleep is left open. It only has to exist and differ from the brightness
        // message, which set has just put there.
        QVERIFY(!controls.error().isEmpty());
        QVERIFY(controls.error() != unavailable);
    }
};

QTEST_GUILESS_MAIN(DisplayControlsTest)
#include "DisplayControlsTest.moc"
