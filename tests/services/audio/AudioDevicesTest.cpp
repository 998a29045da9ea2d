/*
 * Checks AudioDevices against a MemoryAudioDevices whose outputs, current output and failure the
 * tests set directly. A change made through the model is answered later with changed(), so
 * Fixture::apply waits for it, while refresh() takes effect before it returns. Much of the code
 * follows muting on devices without a mute switch: the model sets the volume to 0, remembers the
 * old level, and gives it back on the next toggle.
 */
#include "services/audio/AudioDevices.h"

#include "support/MemoryAudioDevices.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// With muteWritable false, muted stays unset as well, which leaves toggleMute only the volume to
// work with.
AudioEndpoint speakers(float volume, bool muteWritable = false)
{
    return AudioEndpoint { .id = 3, .uid = u"speakers"_qs, .name = u"Speakers"_qs, .volume = volume,
                           .muted = muteWritable ? std::optional(false) : std::nullopt,
                           .volumeWritable = true, .muteWritable = muteWritable };
}

} // namespace

// The devices model over devices in memory: what each change publishes, and the volumes it
// remembers for devices it muted through their volume.
class AudioDevicesTest : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Must stay above devices, which is constructed from it and has to be destroyed first.
        MemoryAudioDevices access;
        AudioDevices devices { access };

        explicit Fixture(const AudioEndpoint &output)
        {
            access.outputs = { output };
            access.outputID = output.id;
            // A new model is empty until it is refreshed, so without this there would be no
            // current output for the helpers below to read.
            devices.refresh();
        }
        // Runs one change through and waits for its answer.
        template <typename Change>
        void apply(Change change)
        {
            // Failed changes are announced through changed() too, so the same wait serves the
            // tests that expect an error.
            QSignalSpy refreshed(&devices, &AudioDevices::changed);
            change();
            QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 10000);
        }
        // Needs a current output; -1 marks one that reports no volume.
        float volume() const { return devices.current(false)->volume.value_or(-1); }
        bool remembers() const { return devices.remembersVolume(*devices.current(false)); }
    };

private Q_SLOTS:
    void newModelIsEmpty()
    {
        MemoryAudioDevices access;
        AudioDevices devices { access };
        QVERIFY(devices.outputs().isEmpty());
        QCOMPARE(devices.outputID(), 0U);
        QVERIFY(!devices.current(false));
        devices.toggleMute(false);
        devices.setVolume(0.5F, false);
        // No signal is expected here, so apply() cannot be used. The short wait gives a write that
        // was merely queued the chance to show up.
        QTest::qWait(10);
        QVERIFY(access.writes.isEmpty());
    }

    void failuresArePublishedAndClearedBySuccess_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::newRow("disconnected") << AudioDeviceAccess::disconnectedSentence;
        QTest::newRow("rejected") << AudioDeviceAccess::rejectedSentence;
        QTest::newRow("hardware") << AudioDeviceAccess::hardwareVolumeSentence;
        QTest::newRow("rolled back in part") << AudioDeviceAccess::unrestoredSentence;
    }
    void failuresArePublishedAndClearedBySuccess()
    {
        QFETCH(QString, sentence);
        Fixture fixture(speakers(0.6F));
        fixture.access.failure = sentence;
        fixture.apply([&] { fixture.devices.setVolume(0.2F, false); });
        QCOMPARE(fixture.devices.error(), sentence);
        // The refused 0.2 is not kept: the model still shows the 0.6 the device has.
        QCOMPARE(fixture.volume(), 0.6F);
        fixture.access.outputs[0].volume = 0.4F;
        // A refresh reads the new 0.4 but leaves the error standing, so the user can still see why
        // the change failed. Only a change that succeeds clears it.
        fixture.devices.refresh();
        QCOMPARE(fixture.devices.error(), sentence);
        fixture.access.failure.clear();
        // Device 3 is already the current one; selecting it again still counts as a success.
        fixture.apply([&] { fixture.devices.select(3, false); });
        QCOMPARE(fixture.devices.error(), QString());
    }

    void mutesThroughVolumeAndRemembers()
    {
        Fixture fixture(speakers(0.6F));
        // The first toggle takes 0.6 to 0 and stores 0.6; the second writes 0.6 back and drops the
        // memory.
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        QCOMPARE(fixture.volume(), 0.0F);
        QVERIFY(fixture.remembers());
        // A refresh that finds the device still at 0 must keep the memory, or unmuting would have
        // no level to return to.
        fixture.devices.refresh();
        QVERIFY(fixture.remembers());
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        QCOMPARE(fixture.volume(), 0.6F);
        QVERIFY(!fixture.remembers());

        // A drag forgets the memory; the next toggle remembers the dragged level.
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        // Setting 0.3 while muted drops the stored 0.6, so the next mute and unmute come back to
        // 0.3.
        fixture.apply([&] { fixture.devices.setVolume(0.3F, false); });
        QVERIFY(!fixture.remembers());
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        QCOMPARE(fixture.volume(), 0.0F);
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        QCOMPARE(fixture.volume(), 0.3F);

        // Raised elsewhere: the next refresh forgets.
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        // A level above 0 that the model did not set means the device is no longer muted, and the
        // stored level is out of date.
        fixture.access.outputs[0].volume = 0.5F;
        fixture.devices.refresh();
        QVERIFY(!fixture.remembers());
    }

    // A device already at 0 (after a restart, say) is muted again, remembering 0; unmuting gives
    // it back that 0, never a level it did not have.
    void silentDeviceRemembersItsSilence()
    {
        // The volume is 0 before, during and after the mute, so only the memory tells the states
        // apart. A stored 0 therefore has to count as a memory, not as the lack of one.
        Fixture fixture(speakers(0.0F));
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        QVERIFY(fixture.remembers());
        QCOMPARE(fixture.volume(), 0.0F);
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        QCOMPARE(fixture.volume(), 0.0F);
        QVERIFY(!fixture.remembers());
    }

    void failedToggleKeepsTheMemory()
    {
        Fixture fixture(speakers(0.6F));
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        fixture.access.failure = AudioDeviceAccess::rejectedSentence;
        // This toggle would unmute, but the write is refused. The memory may go only after a
        // successful write, or the 0.6 would be lost and the device left at 0.
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        QVERIFY(fixture.remembers());
        QCOMPARE(fixture.devices.error(), AudioDeviceAccess::rejectedSentence);
    }

    void settableMuteIsToggled()
    {
        // With a mute switch, only the flag changes; the volume stays at 0.6 throughout.
        Fixture fixture(speakers(0.6F, true));
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        QCOMPARE(fixture.devices.current(false)->muted, true);
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        QCOMPARE(fixture.devices.current(false)->muted, false);
        QCOMPARE(fixture.volume(), 0.6F);
    }

    void deviceWithoutControlsCannotMute()
    {
        AudioEndpoint fixed = speakers(0.6F);
        fixed.volumeWritable = false;
        Fixture fixture(fixed);
        // With neither a mute switch nor a writable volume, the toggle is answered with an error
        // and nothing is written to the device.
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        QCOMPARE(fixture.devices.error(), AudioDevices::noSoftwareMuteSentence);
        QVERIFY(fixture.access.writes.isEmpty());
    }

    void devicesWithoutUidAreRememberedApart()
    {
        AudioEndpoint first = speakers(0.6F);
        // With both uids empty, only the ids 3 and 4 tell the devices apart. A memory kept under
        // the uid alone would pass from one to the other.
        first.uid.clear();
        AudioEndpoint second = first;
        second.id = 4;
        Fixture fixture(first);
        fixture.access.outputs.append(second);
        fixture.apply([&] { fixture.devices.toggleMute(false); });
        QVERIFY(fixture.remembers());
        // Switches the current output behind the model's back; the refresh below picks it up.
        fixture.access.outputID = 4;
        fixture.devices.refresh();
        QVERIFY(!fixture.remembers());
    }

    void accessChangeRefreshes()
    {
        Fixture fixture(speakers(0.6F));
        fixture.access.outputs[0].volume = 0.2F;
        Q_EMIT fixture.access.changed();
        // Compared without waiting, so the model has to refresh while the signal is being
        // delivered.
        QCOMPARE(fixture.volume(), 0.2F);
    }
};

QTEST_GUILESS_MAIN(AudioDevicesTest)
#include "AudioDevicesTest.moc"
