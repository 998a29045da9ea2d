/*
 * Drives AudioDevices and SystemAudioDevices against a live PulseAudio server. A change goes from
 * the model through the access to the server, and its effect comes back as an event that refreshes
 * the model, so the tests poll both ends instead of comparing at once. The test slots share
 * m_devices and the server's sinks, and Qt Test runs them in the order they are declared. That
 * order matters: volumeIsCappedAndKeepsTheBalance makes "first" the default output, and later
 * slots count on it.
 */
#include "platform/Clock.h"
#include "platform/audio/SoundServerModule.h"
#include "services/audio/AudioDevices.h"
#include "services/audio/SystemAudioDevices.h"

#include "support/PrivatePulseServer.h"

#include <QSignalSpy>
#include <QTest>

// The machine's devices on a PulseAudio server of the test's own, with null sinks for outputs
// and a sine source for an input; every change read back with pactl.
class AudioDevicesPulseTest : public QObject
{
    Q_OBJECT

    PrivatePulseServer m_pulse;
    // Holds one connection for the whole run; the client counts in
    // devicesConnectionIsHeldWhileWatched start from it.
    std::shared_ptr<SoundServer> m_server;
    std::unique_ptr<SystemAudioDevices> m_access;
    // Built over *m_access and declared after it, so it is destroyed before the access it was
    // given.
    std::unique_ptr<AudioDevices> m_devices;

    // A pactl call that fails reads as an empty string, the same as one that prints nothing.
    // Trimming drops the final newline, so answers can be compared whole.
    QString pactlText(const QStringList &arguments) const
    {
        return QString::fromUtf8(m_pulse.pactlOutput(arguments).value_or(QByteArray())).trimmed();
    }
    // Returns the module index that pactl prints, which unload-module takes later, or an empty
    // string on failure. The description sits in quotes inside quotes because it may hold a space:
    // Speakers 10 becomes sink_properties="device.description='Speakers 10'".
    QString loadSink(const QString &name, const QString &description)
    {
        return pactlText({ u"load-module"_qs, u"module-null-sink"_qs, u"sink_name="_qs + name,
                           u"sink_properties=\"device.description='"_qs + description + u"'\""_qs });
    }
    std::optional<AudioEndpoint> output(const QString &uid) const { return output(uid, *m_devices); }
    // Gives a copy of the device, or nullopt when the uid is not listed. Callers that dereference
    // the result at once must already know the device is there.
    static std::optional<AudioEndpoint> output(const QString &uid, const AudioDevices &devices)
    {
        for (const AudioEndpoint &device : devices.outputs()) {
            if (device.uid == uid) {
                return device;
            }
        }
        return std::nullopt;
    }
    // Runs one change through and waits for its answer.
    template <typename Change>
    void apply(Change change)
    {
        // The spy has to exist before the change runs, or a signal sent during the change would be
        // missed. The signal says only that the model published something, so callers still check
        // error() and the server.
        QSignalSpy refreshed(m_devices.get(), &AudioDevices::changed);
        change();
        QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here, in initTestCase, skips the test slots as well.
        if (!m_pulse.available()) {
            QSKIP("needs pulseaudio and pactl");
        }
        QVERIFY(m_pulse.start());
        // "Speakers 10" is loaded before "Speakers 2" so that a list left in load order would fail
        // listsDevicesByName.
        QVERIFY(!loadSink(u"second"_qs, u"Speakers 10"_qs).isEmpty());
        QVERIFY(!loadSink(u"first"_qs, u"Speakers 2"_qs).isEmpty());
        QVERIFY(m_pulse.pactl({ u"load-module"_qs, u"module-sine-source"_qs, u"source_name=sine"_qs }));
        m_server = SoundServerModule::open(Clock::system(), SoundServer::Mirror::devices);
        // The model must not be filled before the server is ready: listsDevicesByName compares the
        // lists without waiting.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->state() == SoundServer::State::ready, 20000);
        m_access = std::make_unique<SystemAudioDevices>(m_server);
        m_devices = std::make_unique<AudioDevices>(*m_access);
        m_devices->refresh();
    }

    void listsDevicesByName()
    {
        QStringList names;
        for (const AudioEndpoint &device : m_devices->outputs()) {
            names.append(device.name);
        }
        // Numbers inside names are ordered by value, so 2 comes before 10; as plain text "Speakers
        // 10" would come first.
        QCOMPARE(names, (QStringList { u"Null Output"_qs, u"Speakers 2"_qs, u"Speakers 10"_qs }));
        // PulseAudio gives each sink a monitor source too. A count of one shows that those are not
        // offered as inputs.
        QCOMPARE(m_devices->inputs().size(), 1);
        QCOMPARE(m_devices->inputs().first().uid, u"sine"_qs);
        QVERIFY(m_devices->inputs().first().input);
        QVERIFY(m_devices->current(true));
        QCOMPARE(m_devices->current(false)->uid, u"speakers"_qs);
        for (const AudioEndpoint &device : m_devices->outputs()) {
            // outputID() is 0 when there is no output, so a device may not carry that id, although
            // PulseAudio numbers its sinks from 0.
            QVERIFY(device.id != 0);
            QVERIFY(device.volumeWritable && device.muteWritable);
        }
    }

    void selectChangesTheDefault()
    {
        const quint32 id = output(u"second"_qs)->id;
        apply([&] { m_devices->select(id, false); });
        QCOMPARE(m_devices->error(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(pactlText({ u"get-default-sink"_qs }), u"second"_qs, 20000);
        // The model takes up the new default separately from the server, so it gets a wait of its
        // own.
        QTRY_COMPARE_WITH_TIMEOUT(m_devices->outputID(), id, 20000);
    }

    void volumeIsCappedAndKeepsTheBalance()
    {
        QVERIFY(m_pulse.pactl({ u"set-sink-volume"_qs, u"first"_qs, u"150%"_qs }));
        // A sink above 100% reads as exactly 1.0.
        QTRY_COMPARE_WITH_TIMEOUT(output(u"first"_qs)->volume, std::optional(1.0F), 20000);

        const quint32 id = output(u"first"_qs)->id;
        // setVolume and toggleMute name no device and act on the current one, so "first" is made
        // current. It stays so for the slots below.
        m_devices->select(id, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_devices->outputID(), id, 20000);
        QVERIFY(m_pulse.pactl({ u"set-sink-volume"_qs, u"first"_qs, u"20%"_qs, u"40%"_qs }));
        // Channels at 20% and 40% read as their mean, 0.3.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(*output(u"first"_qs)->volume - 0.3F) < 0.001F, 20000);
        // Going from 0.3 to 0.6 doubles both channels, 20% to 40% and 40% to 80%, which keeps
        // their ratio.
        apply([&] { m_devices->setVolume(0.6F, false); });
        QCOMPARE(m_devices->error(), QString());
        const auto balanced = [this] {
            const QString levels = pactlText({ u"get-sink-volume"_qs, u"first"_qs });
            return levels.contains(u"/  40% /"_qs) && levels.contains(u"/  80% /"_qs);
        };
        QTRY_VERIFY_WITH_TIMEOUT(balanced(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(*m_devices->current(false)->volume - 0.6F) < 0.001F, 20000);
    }

    void muteReachesTheServer()
    {
        m_devices->toggleMute(false);
        QTRY_COMPARE_WITH_TIMEOUT(pactlText({ u"get-sink-mute"_qs, u"first"_qs }), u"Mute: yes"_qs, 20000);
        // Waits until the model knows of the mute, so that the second toggle starts from the muted
        // state.
        QTRY_COMPARE_WITH_TIMEOUT(m_devices->current(false)->muted, true, 20000);
        m_devices->toggleMute(false);
        QTRY_COMPARE_WITH_TIMEOUT(pactlText({ u"get-sink-mute"_qs, u"first"_qs }), u"Mute: no"_qs, 20000);
    }

    // The dock's own connection for the devices: open only while a view watches them, told of
    // no stream starting or ending, and its devices still read once it is let go.
    void devicesConnectionIsHeldWhileWatched()
    {
        // Counts clients by application name, because pactl is itself a client while it lists
        // them.
        const auto connections = [this] {
            return pactlText({ u"list"_qs, u"clients"_qs }).count(u"application.name = \"Halvorn\""_qs);
        };
        QCOMPARE(connections(), 1);
        SystemAudioDevices access;
        AudioDevices devices(access);
        // Without a watcher, refresh() finds no devices and opens no connection.
        devices.refresh();
        QVERIFY(devices.outputs().isEmpty());
        QCOMPARE(connections(), 1);

        // Two watches share one connection, so the count rises from 1 to 2 only. Below, the first
        // unwatch() leaves it open and the second closes it.
        devices.watch();
        devices.watch();
        QTRY_COMPARE_WITH_TIMEOUT(devices.outputs().size(), 3, 20000);
        QCOMPARE(connections(), 2);
        // Only the raw pointer is kept: a shared_ptr held here could keep the connection open past
        // the last unwatch(). It must not be used after that.
        SoundServer *server = SoundServerModule::shared(SoundServer::Mirror::devices).get();
        QSignalSpy streams(server, &SoundServer::streamsChanged);
        QSignalSpy changed(&devices, &AudioDevices::changed);
        const auto firstVolume = [&devices] {
            const std::optional<AudioEndpoint> first = output(u"first"_qs, devices);
            // -1 stands for a missing device or volume and matches no expected level, so the
            // polling goes on instead of reading an empty optional.
            return first && first->volume ? *first->volume : -1.0F;
        };
        QProcess *player = m_pulse.play(u"Music"_qs);
        // The stream must exist on the server before the volume changes, or hearing the volume
        // would prove nothing about the stream's event.
        QTRY_VERIFY_WITH_TIMEOUT(pactlText({ u"list"_qs, u"sink-inputs"_qs, u"short"_qs }).size() > 0, 20000);
        // Events arrive in order: once this change is heard, so would the stream's have been.
        QVERIFY(m_pulse.pactl({ u"set-sink-volume"_qs, u"first"_qs, u"35%"_qs }));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(firstVolume() - 0.35F) < 0.001F, 20000);
        player->kill();
        player->waitForFinished();
        QVERIFY(m_pulse.pactl({ u"set-sink-volume"_qs, u"first"_qs, u"45%"_qs }));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(firstVolume() - 0.45F) < 0.001F, 20000);
        // The volume changes did arrive, so the empty stream spy means that streams are not
        // reported, not that the connection was dead.
        QVERIFY(!changed.isEmpty());
        QVERIFY(streams.isEmpty());
        QVERIFY(server->streams().isEmpty());

        devices.unwatch();
        QCOMPARE(connections(), 2);
        devices.unwatch();
        QTRY_COMPARE_WITH_TIMEOUT(connections(), 1, 20000);
        devices.refresh();
        QCOMPARE(devices.outputs().size(), 3);
        QCOMPARE(devices.current(false)->uid, pactlText({ u"get-default-sink"_qs }));
    }

    void unloadedDeviceIsNoLongerConnected()
    {
        const QString module = loadSink(u"brief"_qs, u"Brief Speakers"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(output(u"brief"_qs), 20000);
        // The id is read while the sink exists and is stale by the time select() uses it.
        const quint32 id = output(u"brief"_qs)->id;
        QVERIFY(m_pulse.pactl({ u"unload-module"_qs, module }));
        m_devices->select(id, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_devices->error(), AudioDeviceAccess::disconnectedSentence, 20000);
        QCOMPARE(pactlText({ u"get-default-sink"_qs }), u"first"_qs);
    }

    // While a view shows the devices, a sound server that restarts is reached again by itself:
    // the devices come back without the view being opened again. (Last: it restarts the server.)
    void devicesComeBackAfterTheServerRestarts()
    {
        SystemAudioDevices access;
        AudioDevices devices(access);
        devices.watch();
        QTRY_VERIFY_WITH_TIMEOUT(output(u"speakers"_qs, devices), 20000);
        m_pulse.stop();
        // The old list must be seen to empty first, or the last wait could be met by devices from
        // before the stop.
        QTRY_VERIFY_WITH_TIMEOUT(devices.outputs().isEmpty(), 20000);
        QVERIFY(m_pulse.restart());
        // Looks for "speakers" because sinks loaded through pactl do not outlive the server
        // process.
        QTRY_VERIFY_WITH_TIMEOUT(output(u"speakers"_qs, devices), 20000);
        QVERIFY(devices.current(false));
        devices.unwatch();
    }
};

QTEST_GUILESS_MAIN(AudioDevicesPulseTest)
#include "AudioDevicesPulseTest.moc"
