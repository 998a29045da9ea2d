/*
 * Drives the radio service through fake Wi-Fi and Bluetooth radios and a manual clock. Wi-Fi
 * readings and changes finish later, so the tests poll or wait for them, while a Bluetooth state
 * shows as soon as the radio is followed. Bluetooth has to be started, by refreshing, following or
 * enabling access, before it can be set. A Bluetooth change is judged one second later on the
 * clock, which the tests advance by hand.
 */
#include "services/system/RadioService.h"

#include "support/ManualClock.h"
#include "support/SystemFakes.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The service owns both fakes through its unique pointers. The raw pointers are kept to steer and
// inspect them, must not be deleted here, and are valid as long as the service is. They are
// declared before the service because its initializer uses them.
struct RadioRig
{
    ManualClock clock;
    FakeWifi *wifi = new FakeWifi;
    FakeBluetooth *bluetooth = new FakeBluetooth;
    RadioService radio { std::unique_ptr<WifiRadio>(wifi), std::unique_ptr<BluetoothRadio>(bluetooth),
                         clock };
};

} // namespace

// The radio service over fake radios: what it publishes, how Wi-Fi changes are guarded and how
// a Bluetooth change is checked a second later.
class RadioServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithNothingRead()
    {
        RadioRig rig;
        QVERIFY(!rig.radio.wifi());
        QVERIFY(rig.radio.network().isEmpty());
        QCOMPARE(rig.radio.bluetooth(), u"Not connected"_s);
        QVERIFY(!rig.radio.isBluetoothOn());
        QVERIFY(rig.radio.devices().isEmpty());
        QVERIFY(rig.radio.error().isEmpty());
        QVERIFY(!rig.radio.isChanging());
        QVERIFY(!rig.radio.canSetBluetooth());
        // Building the service does not start Bluetooth; that waits for the first call that needs
        // it.
        QVERIFY(!rig.bluetooth->started);
        // Refreshing reads Wi-Fi and follows Bluetooth from then on: it asks no permission here.
        rig.radio.refresh();
        // The Wi-Fi reading arrives after refresh() has returned, so it is polled for. The
        // Bluetooth state needs no such wait.
        QTRY_COMPARE(rig.radio.wifi(), std::optional<bool>(true));
        QCOMPARE(rig.radio.network(), u"Home"_s);
        QVERIFY(rig.bluetooth->started);
        QCOMPARE(rig.radio.bluetooth(), u"On"_s);
    }

    void wifiReadings_data()
    {
        QTest::addColumn<std::optional<bool>>("power");
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("shown");
        QTest::newRow("on and joined") << std::optional<bool>(true) << "Café"
                                       << "Café";
        QTest::newRow("on, no network") << std::optional<bool>(true) << ""
                                        << "";
        // No value means there is no interface, which differs from false, an interface that is
        // switched off.
        QTest::newRow("no interface") << std::optional<bool>() << ""
                                      << "";
    }

    void wifiReadings()
    {
        QFETCH(std::optional<bool>, power);
        QFETCH(QString, network);
        QFETCH(QString, shown);
        RadioRig rig;
        rig.wifi->power = power;
        rig.wifi->network = network;
        QSignalSpy changed(&rig.radio, &RadioService::changed);
        rig.radio.refresh();
        // wait() counts the signals that come after it is called, so one sent inside refresh()
        // would not end it.
        QVERIFY(changed.wait());
        QCOMPARE(rig.radio.wifi(), power);
        QCOMPARE(rig.radio.network(), shown);
    }

    void aWifiChangeIsGuardedAndReadBack()
    {
        RadioRig rig;
        // The change is marked as running before setWiFi() returns, and that mark is what turns
        // the next call away.
        rig.radio.setWiFi(false);
        QVERIFY(rig.radio.isChanging());
        // A second change while one runs does nothing.
        rig.radio.setWiFi(true);
        QTRY_VERIFY(!rig.radio.isChanging());
        // One change reached the radio. Had the second call been queued, there would be two, and
        // Wi-Fi would end up on.
        QCOMPARE(rig.wifi->changes, 1);
        // The state is read back from the radio after the change, and that reading may arrive
        // later than the end of the change, hence a second poll.
        QTRY_COMPARE(rig.radio.wifi(), std::optional<bool>(false));
        QVERIFY(rig.radio.error().isEmpty());
    }

    void aRefusedWifiChangeSaysWhy_data()
    {
        QTest::addColumn<std::optional<bool>>("power");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("error");
        // The fake gives no reason of its own here; the text comes from the service, which finds
        // no interface to change.
        QTest::newRow("no interface") << std::optional<bool>() << ""
                                      << "No Wi-Fi interface is available.";
        // A reason given by the radio is shown word for word.
        QTest::newRow("refused") << std::optional<bool>(true) << "Not authorized to control networking."
                                 << "Not authorized to control networking.";
    }

    void aRefusedWifiChangeSaysWhy()
    {
        QFETCH(std::optional<bool>, power);
        QFETCH(QString, refusal);
        QFETCH(QString, error);
        RadioRig rig;
        rig.wifi->power = power;
        rig.wifi->refusal = refusal;
        rig.radio.setWiFi(false);
        QTRY_VERIFY(!rig.radio.isChanging());
        QCOMPARE(rig.radio.error(), error);
    }

    void bluetoothStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canSet");
        using S = BluetoothRadio::State;
        QTest::newRow("unknown") << int(S::unknown) << "Checking…" << false;
        QTest::newRow("resetting") << int(S::resetting) << "Restarting…" << false;
        QTest::newRow("unsupported") << int(S::unsupported)
                                     << "Unavailable on this computer" << false;
        QTest::newRow("unauthorized") << int(S::unauthorized) << "Access not granted" << false;
        // Off and on are the two states in which power can be set. In the other four there is no
        // working radio to switch, or no leave to do it.
        QTest::newRow("off") << int(S::poweredOff) << "Off" << true;
        QTest::newRow("on") << int(S::poweredOn) << "On" << true;
    }

    void bluetoothStates()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(bool, canSet);
        RadioRig rig;
        rig.bluetooth->current = BluetoothRadio::State(state);
        // The fake has a device in every row, so an empty list while Bluetooth is not on is the
        // service's doing.
        rig.bluetooth->devices = { u"Keyboard"_s };
        // Even a radio that is already on cannot be set until access has been enabled.
        QVERIFY(!rig.radio.canSetBluetooth());
        rig.radio.enableBluetoothAccess();
        QCOMPARE(rig.radio.bluetooth(), text);
        QCOMPARE(rig.radio.canSetBluetooth(), canSet);
        QCOMPARE(rig.radio.isBluetoothOn(), state == int(BluetoothRadio::State::poweredOn));
        // Devices only while on.
        QCOMPARE(rig.radio.devices().isEmpty(), state != int(BluetoothRadio::State::poweredOn));
    }

    // What shows the radios reads both once, the first time; a missing Wi-Fi interface is known
    // only once read.
    void followReadsBothRadiosOnce()
    {
        RadioRig rig;
        rig.wifi->power.reset();
        // wifi() is empty both before the first reading and when there is no interface.
        // isWifiMissing() tells the two apart, so it must still be false here.
        QVERIFY(!rig.radio.isWifiMissing());
        QSignalSpy changed(&rig.radio, &RadioService::changed);
        rig.radio.follow();
        QVERIFY(rig.bluetooth->started);
        QCOMPARE(rig.radio.bluetooth(), u"On"_s);
        QTRY_VERIFY(rig.radio.isWifiMissing());
        // Taken once the first reading is in, so any later signal would come from the second
        // follow(), which must read nothing again.
        const qsizetype afterFirst = changed.count();
        rig.radio.follow();
        QTest::qWait(20);
        QCOMPARE(changed.count(), afterFirst);
    }

    void namelessDevicesAreCalledBluetoothDevice()
    {
        RadioRig rig;
        // A device without a name keeps its place in the list and gets a general name.
        rig.bluetooth->devices = { u"A"_s, std::nullopt };
        rig.radio.enableBluetoothAccess();
        QCOMPARE(rig.radio.devices(), (QStringList { u"A"_s, u"Bluetooth device"_s }));
    }

    void aBluetoothChangeIsCheckedASecondLater()
    {
        RadioRig rig;
        rig.radio.enableBluetoothAccess();
        // The radio now takes a request without acting on it, which is the case the later check
        // exists to catch.
        rig.bluetooth->obeys = false;
        rig.radio.setBluetooth(false);
        QCOMPARE(rig.bluetooth->requests, QList<bool> { false });
        QVERIFY(rig.radio.error().isEmpty());
        // One millisecond short of the check: the radio is still on, but no error may be shown
        // yet.
        rig.clock.advance(999ms);
        QVERIFY(rig.radio.error().isEmpty());
        // Wi-Fi changed meanwhile (a shared chip): the check reads it again too.
        rig.wifi->power = false;
        rig.wifi->network.clear();
        // Completes the full second since the request, and the check runs.
        rig.clock.advance(1ms);
        QTRY_COMPARE(rig.radio.error(),
                     u"The system did not apply the Bluetooth change. Open Bluetooth Settings."_s);
        QTRY_COMPARE(rig.radio.wifi(), std::optional<bool>(false));
        // A later change that takes clears it.
        rig.bluetooth->obeys = true;
        // Bluetooth is still on because the first request was ignored, so this asks for the same
        // change again.
        rig.radio.setBluetooth(false);
        rig.clock.advance(1s);
        QTRY_VERIFY(rig.radio.error().isEmpty());
        QVERIFY(!rig.radio.isBluetoothOn());
    }

    void bluetoothCannotBeSetBeforeItIsFollowed()
    {
        RadioRig rig;
        rig.radio.setBluetooth(true);
        QCOMPARE(rig.radio.error(), u"Bluetooth power control is unavailable. Open Bluetooth Settings."_s);
        QVERIFY(rig.bluetooth->requests.isEmpty());
        // A request refused at once leaves no check waiting on the clock, so no second error can
        // follow a second later.
        QCOMPARE(rig.clock.pendingCount(), 0);
    }

    void enablingTwiceOnlyRefreshes()
    {
        RadioRig rig;
        rig.radio.enableBluetoothAccess();
        QVERIFY(rig.bluetooth->started);
        QSignalSpy changed(&rig.radio, &RadioService::changed);
        rig.radio.enableBluetoothAccess();
        // Wi-Fi has been read by the end, though the test asked only for Bluetooth access. The
        // value arrives later and is polled for.
        QTRY_VERIFY(rig.radio.wifi().has_value());
    }
};

QTEST_GUILESS_MAIN(RadioServiceTest)
#include "RadioServiceTest.moc"
