/*
 * Checks how accessory batteries are made from power device properties, how they are sorted by
 * name, and how they are read from UPower over D-Bus. The first two parts are plain functions on
 * values, driven by tables of rows. The reader is a coroutine that needs the event loop, and it is
 * run against a mock service that owns UPower's name on the system bus for the length of one test.
 * That last part brings the rules together: unfit devices are dropped, levels are cut to whole
 * numbers and the result is sorted.
 */
#include "platform/dbus/UPowerAccessorySensors.h"

#include "support/DBusMock.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Accessory batteries: the rules that make a reading out of a power device's properties, the
// order of names, and the reader against python-dbusmock's UPower on a private bus standing
// in for the system bus.
class UPowerAccessorySensorsTest : public QObject
{
    Q_OBJECT

    static QList<AccessoryBattery> read(AccessorySensors &sensors)
    {
        // Runs the event loop until the coroutine has finished, so the D-Bus replies it awaits can
        // arrive while the test looks synchronous.
        return QCoro::waitFor(sensors.batteries());
    }

    static void addDevice(DBusMock &upower, const QString &name, const QVariantMap &properties)
    {
        const QDBusMessage added = upower.addObject(u"/org/freedesktop/UPower"_s,
                                                    u"/org/freedesktop/UPower/devices/"_s + name,
                                                    u"org.freedesktop.UPower.Device"_s, properties);
        // A failed check returns from this helper only, so the calling test goes on without the
        // device and is still marked failed.
        QVERIFY2(added.type() == QDBusMessage::ReplyMessage, qPrintable(added.errorMessage()));
    }

private Q_SLOTS:
    void readingFromProperties_data()
    {
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("name");
        // -1 means that no reading may come out of the row, and its name is then left empty. The
        // other rows give the whole percent expected.
        QTest::addColumn<int>("percent");

        QTest::newRow("full") << QVariantMap { { "Model", "Mouse" }, { "Percentage", 100.0 } } << "Mouse" << 100;
        QTest::newRow("a fraction is dropped, not rounded")
            << QVariantMap { { "Model", "Keyboard" }, { "Percentage", 99.9 } } << "Keyboard" << 99;
        QTest::newRow("empty") << QVariantMap { { "Model", "Pad" }, { "Percentage", 0.0 } } << "Pad" << 0;
        // A level outside 0 to 100 drops the reading and is not pulled back into range: 101.0
        // gives nothing, not 100.
        QTest::newRow("above 100") << QVariantMap { { "Model", "Mouse" }, { "Percentage", 101.0 } } << "" << -1;
        QTest::newRow("below 0") << QVariantMap { { "Model", "Mouse" }, { "Percentage", -1.0 } } << "" << -1;
        // QVariant could turn the text into 50, so the type itself has to be checked and not just
        // whether it converts. The same goes for the number 7 as a name.
        QTest::newRow("level as text") << QVariantMap { { "Model", "Mouse" }, { "Percentage", "50" } } << "" << -1;
        QTest::newRow("name as a number") << QVariantMap { { "Model", 7 }, { "Percentage", 50.0 } } << "" << -1;
        QTest::newRow("empty name") << QVariantMap { { "Model", "" }, { "Percentage", 50.0 } } << "" << -1;
        // PowerSupply set to true marks a battery that feeds the computer. The rows above leave
        // the property out, and its absence does not rule a device out.
        QTest::newRow("this computer's own battery")
            << QVariantMap { { "Model", "Laptop" }, { "Percentage", 50.0 }, { "PowerSupply", true } } << "" << -1;
        QTest::newRow("no properties") << QVariantMap {} << "" << -1;
        QTest::newRow("names are kept as they are")
            << QVariantMap { { "Model", " Pen " }, { "Percentage", 12.0 } } << " Pen " << 12;
    }

    void readingFromProperties()
    {
        QFETCH(QVariantMap, properties);
        QFETCH(QString, name);
        QFETCH(int, percent);
        const std::optional<AccessoryBattery> reading = AccessoryBattery::from(42, properties);
        // Ties the -1 convention of the rows to whether a reading exists. The id 42 has no meaning
        // of its own; it has to come back unchanged.
        QCOMPARE(reading.has_value(), percent >= 0);
        if (reading) {
            QCOMPARE(*reading, (AccessoryBattery { 42, name, percent }));
        }
    }

    void sortsNamesAsPeopleDo_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        // Digits are compared as numbers, so 2, 9, 10. Compared character by character, "Mouse 10"
        // would come first because 1 sorts before 2.
        QTest::newRow("2 before 10") << QStringList { "Mouse 10", "Mouse 2", "Mouse 9" }
                                     << QStringList { "Mouse 2", "Mouse 9", "Mouse 10" };
        // By character code the capital M (77) comes before the small k (107), so a plain
        // comparison would leave this list as it is.
        QTest::newRow("case does not decide") << QStringList { "Mouse", "keyboard" }
                                              << QStringList { "keyboard", "Mouse" };
        // 010 counts as ten and so follows 9, although the character 0 sorts before 9.
        QTest::newRow("leading zeros") << QStringList { "Pad 010", "Pad 9" } << QStringList { "Pad 9", "Pad 010" };
        QTest::newRow("a longer name after its start") << QStringList { "Mouse 2 Pro", "Mouse 2" }
                                                       << QStringList { "Mouse 2", "Mouse 2 Pro" };
        // É has a higher character code than Z and would come last in a plain comparison. The same
        // holds for é and f in the next row.
        QTest::newRow("an accented letter by its letter") << QStringList { "Zebra Keyboard", "Émile Mouse" }
                                                          << QStringList { "Émile Mouse", "Zebra Keyboard" };
        QTest::newRow("an accent after its plain letter") << QStringList { "Mouse é", "Mouse f", "Mouse e" }
                                                          << QStringList { "Mouse e", "Mouse é", "Mouse f" };
    }

    void sortsNamesAsPeopleDo()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        QList<AccessoryBattery> batteries;
        for (const QString &name : names) {
            // The list's size before the append serves as the id, giving 0, 1, 2 and so on; only
            // the names matter to this test.
            batteries.append({ quint64(batteries.size()), name, 50 });
        }
        AccessoryBattery::sort(batteries);
        QStringList result;
        for (const AccessoryBattery &battery : batteries) {
            result.append(battery.name);
        }
        QCOMPARE(result, sorted);
    }

    // The order is the user's locale's: a Swedish reader finds Ö after Z, a German one with O.
    void sortsNamesInTheLocalesOrder_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("German") << "de_DE" << QStringList { "Mouse", "Öland Keyboard", "Zebra Pad" };
        QTest::newRow("Swedish") << "sv_SE" << QStringList { "Mouse", "Zebra Pad", "Öland Keyboard" };
    }

    void sortsNamesInTheLocalesOrder()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, sorted);
        // Zebra, Öland, Mouse is the expected order of neither locale, so both rows need a real
        // sort to pass.
        QList<AccessoryBattery> batteries { { 1, "Zebra Pad", 10 },
                                            { 2, "Öland Keyboard", 20 },
                                            { 3, "Mouse", 30 } };
        // The locale is passed in, so the result does not hang on the settings of the machine that
        // runs the test.
        AccessoryBattery::sort(batteries, QLocale(locale));
        QStringList result;
        for (const AccessoryBattery &battery : batteries) {
            result.append(battery.name);
        }
        QCOMPARE(result, sorted);
    }

    void equalNamesKeepTheirOrder()
    {
        // The names differ in case at most and count as equal, so the sort has to be stable: ids
        // 1, 2, 3 stay in that order, with "mouse" still in the middle.
        QList<AccessoryBattery> batteries { { 1, "Mouse", 10 }, { 2, "mouse", 20 }, { 3, "Mouse", 30 } };
        AccessoryBattery::sort(batteries);
        QCOMPARE(batteries.at(0).id, 1u);
        QCOMPARE(batteries.at(1).id, 2u);
        QCOMPARE(batteries.at(2).id, 3u);
    }

    void readsUPower()
    {
        DBusMock upower(u"upower"_s, u"org.freedesktop.UPower"_s);
        QVERIFY(upower.isReady());
        UPowerAccessorySensors sensors(QDBusConnection::systemBus());
        // A service without devices gives an empty list, the same as no service at all in
        // noUPowerIsNoBattery.
        QVERIFY(read(sensors).isEmpty());

        // This computer's battery and mains are not accessories.
        upower.mock(u"/org/freedesktop/UPower"_s, u"AddAC"_s, { u"mains"_s, u"Mains"_s });
        // D-Bus calls are typed: qlonglong sends the last argument as a 64-bit integer, where a
        // plain int would go out as a 32-bit one.
        upower.mock(u"/org/freedesktop/UPower"_s, u"AddDischargingBattery"_s,
                    { u"BAT0"_s, u"Laptop"_s, 60.0, qlonglong(3600) });
        const auto accessory = [](const QString &model, double percent) {
            return QVariantMap { { "Model", model },
                                 { "Percentage", percent },
                                 { "PowerSupply", false },
                                 { "Type", 5u },
                                 { "IsPresent", true } };
        };
        addDevice(upower, u"mouse_10"_s, accessory(u"Mouse 10"_s, 80));
        addDevice(upower, u"mouse_2"_s, accessory(u"Mouse 2"_s, 35.6));
        // 140 percent is out of range, so this device is left out. Of the three accessories two
        // remain, and the count below also fails if the laptop's battery or the mains slips in.
        addDevice(upower, u"pen"_s, accessory(u"Pen"_s, 140));

        const QList<AccessoryBattery> batteries = read(sensors);
        QCOMPARE(batteries.size(), 2);
        // Mouse 2 was added after Mouse 10 but comes first, so the reader sorts what it returns.
        // Its 35.6 percent reads as 35.
        QCOMPARE(batteries.at(0).name, u"Mouse 2"_s);
        QCOMPARE(batteries.at(0).percent, 35);
        QCOMPARE(batteries.at(1).name, u"Mouse 10"_s);
        // The id follows from the device's object path alone, so it can be worked out here without
        // asking the service.
        QCOMPARE(batteries.at(0).id, UPowerAccessorySensors::identity(u"/org/freedesktop/UPower/devices/mouse_2"_s));
        QVERIFY(batteries.at(0).id != batteries.at(1).id);
    }

    void noUPowerIsNoBattery()
    {
        // No mock is made in this test, so the name is expected to have no owner. The reader has
        // to turn that into an empty list, not an error or an endless wait.
        UPowerAccessorySensors sensors(QDBusConnection::systemBus());
        QVERIFY(read(sensors).isEmpty());
    }
};

QTEST_GUILESS_MAIN(UPowerAccessorySensorsTest)
#include "UPowerAccessorySensorsTest.moc"
