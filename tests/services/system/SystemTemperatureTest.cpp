/*
 * Drives the temperature holder over temporary folders laid out like /sys, so the outcome does not
 * depend on the machine's own sensors. Sensors writes the monitor files, the holder is given that
 * folder's path, and readOnce asks for a reading and waits for changed, after which the published
 * figures are compared. A reading ends after refresh has returned, so a comparison made without
 * the wait would see the state from before it. The fixture folder is declared ahead of the holder
 * and therefore outlives it.
 */
#include "services/system/SystemTemperature.h"

#include "support/Files.h"
#include "support/TakenSharedPool.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A /sys with one processor monitor of the given readings, in degrees.
struct Sensors
{
    QTemporaryDir root;

    // Replaces the whole set of readings: the value at index 0 becomes temp1_input, the next
    // temp2_input, and an empty list leaves no monitor at all.
    void set(const QList<double> &celsius) const
    {
        // Cleared first, since going from three readings to one would otherwise leave temp2_input
        // and temp3_input behind to be read again.
        QDir(root.filePath(u"class"_s)).removeRecursively();
        if (celsius.isEmpty()) {
            return;
        }
        QVERIFY(writeFile(root.filePath(u"class/hwmon/hwmon0/name"_s), "coretemp\n"));
        for (qsizetype index = 0; index < celsius.size(); ++index) {
            const QString input = u"class/hwmon/hwmon0/temp"_s + QString::number(index + 1) + u"_input"_s;
            // The files hold thousandths of a degree: 45 is written as 45000.
            QVERIFY(writeFile(root.filePath(input),
                              QByteArray::number(qRound64(celsius.at(index) * 1000)) + '\n'));
        }
    }
};

void readOnce(SystemTemperature &sensor)
{
    // The spy is connected before refresh, so that a reading that ends quickly is still counted.
    // The wait runs the event loop, for up to five seconds. The signal is expected even when no
    // sensor was found.
    QSignalSpy changed(&sensor, &SystemTemperature::changed);
    sensor.refresh();
    QVERIFY(changed.wait(5000));
}

} // namespace

// The CPU temperature holder over fixture trees of the hardware monitors.
class SystemTemperatureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithoutAReading()
    {
        const SystemTemperature sensor(u"/nonexistent"_s);
        QVERIFY(!sensor.celsius());
        QCOMPARE(sensor.sensorCount(), 0);
        QVERIFY(sensor.history().isEmpty());
        QVERIFY(!sensor.isBusy());
    }

    void publishesTheMean()
    {
        Sensors sensors;
        sensors.set({ 45, 47, 52 });
        SystemTemperature sensor(sensors.root.path());
        readOnce(sensor);
        QCOMPARE(sensor.sensorCount(), 3);
        // (45 + 47 + 52) / 3 = 48.
        QCOMPARE(sensor.celsius(), std::optional(48.0));
        QCOMPARE(sensor.history(), QList<double>({ 48 }));
        QVERIFY(!sensor.isBusy());
    }

    void noSensorLeavesTheHistory()
    {
        Sensors sensors;
        sensors.set({ 50 });
        SystemTemperature sensor(sensors.root.path());
        readOnce(sensor);
        // The monitor vanishes between two readings: the count and the figure are withdrawn, while
        // the 50 already recorded stays and nothing is appended for the empty reading.
        sensors.set({});
        readOnce(sensor);
        QCOMPARE(sensor.sensorCount(), 0);
        QVERIFY(!sensor.celsius());
        QCOMPARE(sensor.history(), QList<double>({ 50 }));
    }

    void historyKeepsNewestForty()
    {
        Sensors sensors;
        SystemTemperature sensor(sensors.root.path());
        // One reading more than the history holds: after 1 to 41, the 1 has fallen out at the
        // front and 2 to 41 remain, oldest first.
        for (int reading = 1; reading <= 41; ++reading) {
            sensors.set({ double(reading) });
            readOnce(sensor);
        }
        QCOMPARE(sensor.history().size(), 40);
        QCOMPARE(sensor.history().first(), 2.0);
        QCOMPARE(sensor.history().last(), 41.0);
    }

    void refreshWhileReadingIsDropped()
    {
        Sensors sensors;
        sensors.set({ 40 });
        SystemTemperature sensor(sensors.root.path());
        QSignalSpy changed(&sensor, &SystemTemperature::changed);
        sensor.refresh();
        QVERIFY(sensor.isBusy());
        sensor.refresh();
        QVERIFY(changed.wait(5000));
        // Had the second call queued another reading, it gets 50 ms to announce itself before the
        // signals are counted.
        QTest::qWait(50);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(sensor.history().size(), 1);
    }

    // A sensor's driver can keep a reading waiting on a slow bus: readings take no thread of the
    // shared pool, and end while another task holds all of them.
    void readsWhileTheSharedPoolIsTaken()
    {
        Sensors sensors;
        sensors.set({ 40 });
        SystemTemperature sensor(sensors.root.path());
        const TakenSharedPool taken;
        readOnce(sensor);
        QCOMPARE(sensor.celsius(), std::optional(40.0));
    }

    // The zones are read with the sensors, off the main thread: asking for the state reads no
    // file, and it changes only with the next reading.
    void thermalStateComesWithTheReading()
    {
        Sensors sensors;
        const auto zone = [&sensors](const QByteArray &millidegrees) {
            const QString folder = sensors.root.filePath(u"class/thermal/thermal_zone0/"_s);
            QVERIFY(writeFile(folder + u"type"_s, "iwlwifi\n"));
            QVERIFY(writeFile(folder + u"trip_point_0_type"_s, "passive\n"));
            QVERIFY(writeFile(folder + u"trip_point_0_temp"_s, "60000\n"));
            QVERIFY(writeFile(folder + u"temp"_s, millidegrees + '\n'));
        };
        // 61000 lies above the passive trip point of 60000 and gives fair; 40000 lies below it and
        // gives nominal. No hwmon folder exists yet, so the figure stays empty while the state is
        // known.
        zone("61000");
        SystemTemperature sensor(sensors.root.path());
        QCOMPARE(sensor.thermalState(), ThermalState::unknown);
        readOnce(sensor);
        QVERIFY(!sensor.celsius());
        QCOMPARE(sensor.thermalState(), ThermalState::fair);

        zone("40000");
        QCOMPARE(sensor.thermalState(), ThermalState::fair);
        readOnce(sensor);
        QCOMPARE(sensor.thermalState(), ThermalState::nominal);

        // A figure makes the zones moot.
        sensors.set({ 50 });
        readOnce(sensor);
        QCOMPARE(sensor.celsius(), std::optional(50.0));
        QCOMPARE(sensor.thermalState(), ThermalState::unknown);
    }

    // Fourteen sensors hold 30 to 43. The static read is called directly and hands back single
    // values instead of their mean, cut off at capacity and beginning with temp1.
    void readGivesAtMostTwelveRawValues()
    {
        Sensors sensors;
        QList<double> many;
        for (int index = 0; index < 14; ++index) {
            many.append(30 + index);
        }
        sensors.set(many);
        const QList<double> read = SystemTemperature::read(sensors.root.path());
        QCOMPARE(read.size(), SystemTemperature::capacity);
        QCOMPARE(read.first(), 30.0);
    }
};

QTEST_GUILESS_MAIN(SystemTemperatureTest)
#include "SystemTemperatureTest.moc"
