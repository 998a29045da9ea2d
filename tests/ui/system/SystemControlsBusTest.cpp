#include "platform/SystemSettings.h"
#include "platform/dbus/BluezBluetooth.h"
#include "platform/dbus/LogindPower.h"
#include "platform/dbus/NetworkManagerWifi.h"
#include "platform/dbus/UPowerAccessorySensors.h"
#include "platform/system/SysfsBacklight.h"
#include "support/MemoryAudioDevices.h"
#include "services/audio/AudioDevices.h"
#include "services/system/DisplayControls.h"
#include "services/system/RadioService.h"
#include "support/DBusMock.h"
#include "support/ManualClock.h"
#include "support/SystemFakes.h"
#include "ui/system/DisplayControlsView.h"
#include "ui/system/LinkButton.h"
#include "ui/system/QuickTogglesPanel.h"
#include "ui/system/SensorPanel.h"
#include "ui/system/ToggleSwitch.h"

#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString nm = u"/org/freedesktop/NetworkManager"_s;
const QString nmInterface = u"org.freedesktop.NetworkManager"_s;
const QString session = u"/org/freedesktop/login1/session/auto"_s;

using NoAudio = MemoryAudioDevices;

// Whether a widget was disabled at any time while it was watched.
class DisabledWhileWatched : public QObject
{
public:
    explicit DisabledWhileWatched(QWidget *widget) { widget->installEventFilter(this); }

    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange && !static_cast<QWidget *>(watched)->isEnabled()) {
            seen = true;
        }
        return false;
    }
};

} // namespace

// The system controls' panels on the real Linux services, each played by python-dbusmock on a
// private bus standing in for the system bus: NetworkManager and BlueZ behind the quick
// toggles, logind behind the brightness slider over a fixture backlight, UPower behind the
// accessory batteries.
class SystemControlsBusTest : public QObject
{
    Q_OBJECT

    NoAudio m_access;
    RecordingSettings m_settings;
    // A computer without a built-in panel; logind on the private bus for sleep.
    SysfsBacklight m_noBacklight { u"/nonexistent"_s, QDBusConnection::systemBus() };
    LogindPower m_power { QDBusConnection::systemBus() };

    struct Toggles
    {
        ManualClock clock;
        RadioService radio;
        AudioDevices audio;
        QuickTogglesPanel panel;

        Toggles(AudioDeviceAccess &access, SystemSettings &settings, Backlight &backlight, SystemPower &power)
            : radio(std::make_unique<NetworkManagerWifi>(QDBusConnection::systemBus()),
                    std::make_unique<BluezBluetooth>(QDBusConnection::systemBus()), clock)
            , audio(access)
            , panel(radio, audio, &backlight, &power, &settings)
        {
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS"), "run under with-system-bus.sh");
    }

    void wifiShowsItsNetworkAndSwitches()
    {
        DBusMock manager(u"networkmanager"_s, nmInterface);
        QVERIFY(manager.isReady());
        const QString device = manager.mock(nm, u"AddWiFiDevice"_s, { u"wlan0"_s, u"wlan0"_s, 100u })
                                   .arguments()
                                   .value(0)
                                   .toString();
        QVERIFY(!device.isEmpty());
        const QString accessPoint = manager
                                        .mock(nm, u"AddAccessPoint"_s,
                                              { device, u"home"_s, u"Wohnung 5G"_s, u"00:11:22:33:44:55"_s,
                                                3u, 2437u, 5400u, uchar(82), 0u })
                                        .arguments()
                                        .value(0)
                                        .toString();
        const QDBusMessage joined = manager.mock(
            device, u"AddProperty"_s,
            { u"org.freedesktop.NetworkManager.Device.Wireless"_s, u"ActiveAccessPoint"_s,
              QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(accessPoint)))) });
        QVERIFY2(joined.type() == QDBusMessage::ReplyMessage, qPrintable(joined.errorMessage()));

        Toggles t(m_access, m_settings, m_noBacklight, m_power);
        t.panel.show();
        QTRY_VERIFY(t.panel.wifiSwitch()->isVisible());
        QVERIFY(t.panel.wifiSwitch()->isChecked());
        QVERIFY(!t.panel.wifiUnavailable()->isVisible());
        QCOMPARE(t.panel.networkLabel()->text(), u"Wohnung 5G"_s);

        // The switch sets NetworkManager's radio switch and follows it once read back.
        // The switch is held while the change is under way; a quick answer can release it again
        // before the click returns.
        DisabledWhileWatched held(t.panel.wifiSwitch());
        t.panel.wifiSwitch()->click();
        QVERIFY(held.seen);
        QTRY_VERIFY(t.panel.wifiSwitch()->isEnabled());
        QTRY_VERIFY(!t.panel.wifiSwitch()->isChecked());
        QCOMPARE(manager
                     .call(nm, u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                           { nmInterface, u"WirelessEnabled"_s })
                     .arguments()
                     .value(0)
                     .value<QDBusVariant>()
                     .variant()
                     .toBool(),
                 false);
        QVERIFY(!t.panel.networkLabel()->isVisible());
        QVERIFY(!t.panel.errorLabel()->isVisible());

        // NetworkManager refusing the change: a sentence that says who refused, never the bus's
        // own text, and the switch back in the user's hand.
        const QDBusMessage refusing
            = manager.mock(nm, u"AddMethod"_s,
                           { u"org.freedesktop.DBus.Properties"_s, u"Set"_s, u"ssv"_s, QString(),
                             u"raise dbus.exceptions.DBusException('Not authorized to control networking.', "
                             "name='org.freedesktop.NetworkManager.PermissionDenied')"_s });
        QVERIFY2(refusing.type() == QDBusMessage::ReplyMessage, qPrintable(refusing.errorMessage()));
        t.panel.wifiSwitch()->click();
        QTRY_VERIFY(t.panel.errorLabel()->isVisible());
        QCOMPARE(t.panel.errorLabel()->text(),
                 u"Turning Wi-Fi on or off was refused: NetworkManager does not allow it for this user."_s);
        QVERIFY(t.panel.wifiSwitch()->isEnabled());
        QVERIFY(!t.panel.wifiSwitch()->isChecked());
    }

    void noWifiDeviceIsUnavailable()
    {
        DBusMock manager(u"networkmanager"_s, nmInterface);
        QVERIFY(manager.isReady());
        Toggles t(m_access, m_settings, m_noBacklight, m_power);
        QSignalSpy changed(&t.radio, &RadioService::changed);
        t.panel.show();
        // The mock answers slowly on a busy machine.
        QVERIFY(!changed.isEmpty() || changed.wait(30000));
        QVERIFY(t.panel.wifiUnavailable()->isVisible());
        QVERIFY(!t.panel.wifiSwitch()->isVisible());
        QVERIFY(!t.panel.networkLabel()->isVisible());
    }

    void bluetoothListsConnectedPairedDevices()
    {
        DBusMock bluez(u"bluez5"_s, u"org.bluez"_s);
        QVERIFY(bluez.isReady());
        const QDBusMessage adapter
            = bluez.call(u"/"_s, u"org.bluez.Mock"_s, u"AddAdapter"_s, { u"hci0"_s, u"laptop"_s });
        QVERIFY2(adapter.type() == QDBusMessage::ReplyMessage, qPrintable(adapter.errorMessage()));
        const auto device = [&bluez](const QString &address, const QVariantMap &extra) {
            QVariantMap properties { { "Address", address },
                                     { "Adapter",
                                       QVariant::fromValue(QDBusObjectPath(u"/org/bluez/hci0"_s)) } };
            properties.insert(extra);
            const QDBusMessage added
                = bluez.addObject(u"/"_s, u"/org/bluez/hci0/dev_"_s + QString(address).replace(':', '_'),
                                  u"org.bluez.Device1"_s, properties);
            QVERIFY2(added.type() == QDBusMessage::ReplyMessage, qPrintable(added.errorMessage()));
        };
        device(u"AA:00:00:00:00:01"_s, { { "Name", "A" }, { "Paired", true }, { "Connected", true } });
        device(u"AA:00:00:00:00:02"_s, { { "Paired", true }, { "Connected", true } });
        device(u"AA:00:00:00:00:03"_s,
               { { "Name", "Paired, away" }, { "Paired", true }, { "Connected", false } });
        device(u"AA:00:00:00:00:04"_s,
               { { "Name", "Stranger" }, { "Paired", false }, { "Connected", true } });

        Toggles t(m_access, m_settings, m_noBacklight, m_power);
        t.panel.show();
        // Read as the panel shows: BlueZ asks no permission. The answer may already be there when
        // the call is awaited (a busy machine), and then the panel never shows the check.
        const QString first = t.panel.statusLabel()->text();
        QVERIFY2(first == u"Checking…"_s || first == u"On · A, Bluetooth device"_s, qPrintable(first));
        // The power cannot be set before the first reading: the button stands in for the switch.
        QCOMPARE(t.panel.accessButton()->isVisible(), first == u"Checking…"_s);
        QTRY_COMPARE(t.panel.statusLabel()->text(), u"On · A, Bluetooth device"_s);
        QVERIFY(t.panel.bluetoothSwitch()->isVisible());
        QVERIFY(t.panel.bluetoothSwitch()->isChecked());
        QVERIFY(!t.panel.accessButton()->isVisible());

        // Switched off through BlueZ, checked a second later.
        t.panel.bluetoothSwitch()->click();
        QTRY_COMPARE(t.panel.statusLabel()->text(), u"Off"_s);
        t.clock.advance(1s);
        QTest::qWait(200);
        QVERIFY(!t.panel.errorLabel()->isVisible());
        QVERIFY(!t.panel.bluetoothSwitch()->isChecked());
    }

    // BlueZ runs without an adapter: the status line says so, and the button in the switch's place
    // reads again.
    void noBluetoothAdapterOffersToReadAgain()
    {
        DBusMock bluez(u"bluez5"_s, u"org.bluez"_s);
        QVERIFY(bluez.isReady());
        Toggles t(m_access, m_settings, m_noBacklight, m_power);
        t.panel.show();
        QTRY_COMPARE(t.panel.statusLabel()->text(), u"Unavailable on this computer"_s);
        QVERIFY(t.panel.accessButton()->isVisible());
        QVERIFY(!t.panel.bluetoothSwitch()->isVisible());
    }

    void theSliderAsksLogind()
    {
        DBusMock logind(u"logind"_s, u"org.freedesktop.login1"_s);
        QVERIFY(logind.isReady());
        logind.mock(u"/org/freedesktop/login1"_s, u"AddSession"_s,
                    { u"auto"_s, u"seat0"_s, 1000u, u"user"_s, true });
        logind.mock(
            session, u"AddMethod"_s,
            { u"org.freedesktop.login1.Session"_s, u"SetBrightness"_s, u"ssu"_s, QString(), QString() });
        QTemporaryDir root;
        const QString folder = root.filePath(u"class/backlight/intel_backlight"_s);
        QVERIFY(QDir().mkpath(folder));
        for (const auto &[name, text] :
             { std::pair { "type", "raw" }, { "max_brightness", "800" }, { "brightness", "200" } }) {
            QFile file(folder + u'/' + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        SysfsBacklight backlight(root.path(), QDBusConnection::systemBus());
        DisplayControlsView view(&backlight, &m_power, &m_settings);
        view.show();
        QVERIFY(view.slider()->isVisible());
        QVERIFY(!view.settingsLink()->isVisible());
        QCOMPARE(view.slider()->value(), 250);
        view.slider()->setValue(600);
        QTRY_COMPARE(logind.calls(session, u"SetBrightness"_s).size(), 1);
        QCOMPARE(logind.calls(session, u"SetBrightness"_s).first(),
                 (QVariantList { u"backlight"_s, u"intel_backlight"_s, 480u }));

        // Sleep goes to logind, not interactive.
        view.sleepButton()->click();
        QTRY_COMPARE(logind.calls(u"/org/freedesktop/login1"_s, u"Suspend"_s).size(), 1);
        QCOMPARE(logind.calls(u"/org/freedesktop/login1"_s, u"Suspend"_s).first(), QVariantList { false });
        QVERIFY(!view.errorLabel()->isVisible());
    }

    void withoutABacklightTheSettingsLinkShows()
    {
        DisplayControlsView view(&m_noBacklight, &m_power, &m_settings);
        view.show();
        QVERIFY(!view.slider()->isVisible());
        QVERIFY(view.settingsLink()->isVisible());
        // A plain link in the panel's body text.
        QCOMPARE(view.settingsLink()->font().pixelSize(), 13);
        QCOMPARE(view.settingsLink()->font().weight(), QFont::Normal);
        QVERIFY(!view.errorLabel()->isVisible());
        m_settings.opened.clear();
        view.settingsLink()->click();
        QCOMPARE(m_settings.opened, QList<SystemSettings::Page> { SystemSettings::Page::displays });
        QVERIFY(!view.errorLabel()->isVisible());
        // Without a settings program the link says so in one line.
        m_settings.missing = true;
        view.settingsLink()->click();
        m_settings.missing = false;
        QVERIFY(view.errorLabel()->isVisible());
        QCOMPARE(view.errorLabel()->text(), SystemSettings::unopenedSentence());
        // Sleep without logind says what is missing.
        view.sleepButton()->click();
        QTRY_COMPARE(view.errorLabel()->text(),
                 u"Sleep needs the system's login manager, which is not running on this computer."_s);
    }

    void batteriesListByName()
    {
        DBusMock upower(u"upower"_s, u"org.freedesktop.UPower"_s);
        QVERIFY(upower.isReady());
        UPowerAccessorySensors sensors(QDBusConnection::systemBus());
        SensorPanel panel(&sensors);
        QSignalSpy refreshed(&panel, &SensorPanel::refreshed);
        panel.show();
        // The mock's first answer takes its time on a busy machine too.
        QTRY_VERIFY_WITH_TIMEOUT(!refreshed.isEmpty(), 20000);
        QVERIFY(panel.emptyLabel()->isVisible());
        QVERIFY(panel.nameLabels().isEmpty());

        for (const auto &[name, percent] : { std::pair { "Mouse 10", 80.0 }, { "Mouse 2", 5.0 } }) {
            upower.addObject(u"/org/freedesktop/UPower"_s,
                             u"/org/freedesktop/UPower/devices/"_s
                                 + QString::fromLatin1(name).replace(' ', '_'),
                             u"org.freedesktop.UPower.Device"_s,
                             { { "Model", QString::fromLatin1(name) },
                               { "Percentage", percent },
                               { "PowerSupply", false } });
        }
        panel.refreshButton()->click();
        // The mock answers slowly on a busy machine; the list shows once it has.
        QTRY_COMPARE_WITH_TIMEOUT(panel.nameLabels().size(), 2, 20000);
        QCOMPARE(panel.nameLabels().at(0)->text(), u"Mouse 2"_s);
        QCOMPARE(panel.levelLabels().at(0)->text(), u"5%"_s);
        QCOMPARE(panel.nameLabels().at(1)->text(), u"Mouse 10"_s);
        QVERIFY(!panel.emptyLabel()->isVisible());
    }
};

QTEST_MAIN(SystemControlsBusTest)
#include "SystemControlsBusTest.moc"
