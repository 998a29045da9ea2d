/*
 * Lays out a throwaway directory tree for each data row, lets hv_smc_temperatures_at read it, and
 * checks the readings and their order. A row carries its tree as path and text pairs, the room
 * offered to the reader and the values expected back. The count returned, the filled slots and the
 * slots after them are checked, so a stray write shows as well as a wrong value. A last test
 * passes unusable arguments, without a tree.
 */
#include "platform/native/Temperatures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The temperature reader over fixture trees laid out as the kernel lays out /sys.
class TemperaturesTest : public QObject
{
    Q_OBJECT

    // One file of a fixture tree, "class/hwmon/hwmon0/name" = "coretemp".
    using Files = QList<QPair<QString, QString>>;

    // Has to return void: a failing QVERIFY expands to a plain return.
    static void write(const QString &root, const Files &files)
    {
        for (const auto &[path, text] : files) {
            const QString full = root + u'/' + path;
            // Opening a file for writing does not create its directories. mkpath also succeeds on
            // a directory that exists, so files sharing one may come in any order.
            QVERIFY(QDir().mkpath(QFileInfo(full).path()));
            QFile file(full);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8() + '\n');
        }
    }

private Q_SLOTS:
    void readsInOrder_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<uint>("max");
        QTest::addColumn<QList<double>>("expected");

        // Files are in thousandths of a degree, so 47500 is expected as 47.5. temp1 is written
        // last and holds the package, so the order of writing cannot produce the expected order.
        const Files intel {
            { "class/hwmon/hwmon3/name", "coretemp" },
            { "class/hwmon/hwmon3/temp2_label", "Core 0" },
            { "class/hwmon/hwmon3/temp2_input", "45000" },
            { "class/hwmon/hwmon3/temp3_label", "Core 1" },
            { "class/hwmon/hwmon3/temp3_input", "47500" },
            { "class/hwmon/hwmon3/temp1_label", "Package id 0" },
            { "class/hwmon/hwmon3/temp1_input", "51000" },
            // A disk's monitor is not the processor.
            { "class/hwmon/hwmon1/name", "nvme" },
            { "class/hwmon/hwmon1/temp1_input", "38000" },
        };
        QTest::newRow("package first, then cores by number, disks left out") << intel << 12u
                                                                             << QList<double> { 51, 45, 47.5 };
        QTest::newRow("max 1 reads only the best") << intel << 1u << QList<double> { 51 };

        // 200000 would be 200 degrees. The 45 must land in slot 0, with no gap left for the
        // rejected reading.
        const Files implausible {
            { "class/hwmon/hwmon0/name", "k10temp" },
            { "class/hwmon/hwmon0/temp1_label", "Tctl" },
            { "class/hwmon/hwmon0/temp1_input", "200000" },
            { "class/hwmon/hwmon0/temp3_label", "Tccd1" },
            { "class/hwmon/hwmon0/temp3_input", "45000" },
        };
        QTest::newRow("a 200 degree reading is skipped, the next takes its slot")
            << implausible << 12u << QList<double> { 45 };

        // Five inputs give two values: 150001 and -40001 miss the range by a thousandth of a
        // degree, and text that is no number gives no reading rather than 0.
        QTest::newRow("range ends are kept, values just past them dropped")
            << Files {
                   { "class/hwmon/hwmon0/name", "coretemp" },
                   { "class/hwmon/hwmon0/temp1_input", "150000" },
                   { "class/hwmon/hwmon0/temp2_input", "-40000" },
                   { "class/hwmon/hwmon0/temp3_input", "150001" },
                   { "class/hwmon/hwmon0/temp4_input", "-40001" },
                   { "class/hwmon/hwmon0/temp5_input", "garbage" },
               }
            << 12u << QList<double> { 150, -40 };

        // k10temp has the lower directory number here, so sorting by number alone would give 60,
        // 40.
        QTest::newRow("coretemp before k10temp whatever their numbers")
            << Files {
                   { "class/hwmon/hwmon0/name", "k10temp" },
                   { "class/hwmon/hwmon0/temp1_input", "60000" },
                   { "class/hwmon/hwmon7/name", "coretemp" },
                   { "class/hwmon/hwmon7/temp1_input", "40000" },
               }
            << 12u << QList<double> { 40, 60 };

        // The acpitz monitor under hwmon does not count as a processor's, so the zones are read.
        // Its 30000 appears in both places, yet 30 is expected once.
        const Files zones {
            { "class/hwmon/hwmon0/name", "acpitz" },
            { "class/hwmon/hwmon0/temp1_input", "30000" },
            { "class/thermal/thermal_zone0/type", "acpitz" },
            { "class/thermal/thermal_zone0/temp", "30000" },
            { "class/thermal/thermal_zone1/type", "iwlwifi_1" },
            { "class/thermal/thermal_zone1/temp", "41000" },
            { "class/thermal/thermal_zone2/type", "x86_pkg_temp" },
            { "class/thermal/thermal_zone2/temp", "55000" },
        };
        QTest::newRow("no processor monitor: the processor's zones, package first, radios left out")
            << zones << 12u << QList<double> { 55, 30 };

        QTest::newRow("processor monitors that answer keep the zones unread")
            << (Files(zones) << QPair<QString, QString> { "class/hwmon/hwmon4/name", "coretemp" }
                             << QPair<QString, QString> { "class/hwmon/hwmon4/temp1_input", "44000" })
            << 12u << QList<double> { 44 };

        // Not even the class directory exists under the root here.
        QTest::newRow("nothing to read") << Files {} << 12u << QList<double> {};
    }

    void readsInOrder()
    {
        QFETCH(Files, files);
        QFETCH(uint, max);
        QFETCH(QList<double>, expected);
        QTemporaryDir root;
        write(root.path(), files);

        // Twelve slots match the largest max among the rows; a row asking for more needs a larger
        // array. The filler -999 lies outside the accepted -40 to 150, so no reading can pass for
        // it.
        std::array<double, 12> out;
        out.fill(-999);
        const uint32_t count = hv_smc_temperatures_at(root.path().toUtf8().constData(), out.data(), max);
        // A mismatch returns here, before the loops index the array by either number.
        QCOMPARE(int(count), expected.size());
        for (qsizetype index = 0; index < expected.size(); ++index) {
            QCOMPARE(out.at(index), expected.at(index));
        }
        // Slots past the count are left as they were.
        for (size_t index = count; index < out.size(); ++index) {
            QCOMPARE(out.at(index), -999.0);
        }
    }

    // Each call lacks one thing: the buffer, room in it, or the root. The final check shows that
    // the two calls given a buffer left it alone.
    void refusesNoRoomOrNoRoot()
    {
        double out = -1;
        QCOMPARE(hv_smc_temperatures_at("/sys", nullptr, 4), 0u);
        QCOMPARE(hv_smc_temperatures_at("/sys", &out, 0), 0u);
        QCOMPARE(hv_smc_temperatures_at(nullptr, &out, 1), 0u);
        QCOMPARE(out, -1.0);
    }
};

QTEST_GUILESS_MAIN(TemperaturesTest)
#include "TemperaturesTest.moc"
