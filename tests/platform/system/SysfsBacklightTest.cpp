/*
 * Checks which backlight device is chosen and how its level is read from a fixture tree, and that
 * changes go out as calls to logind. Reading needs files alone: lay() writes the devices and
 * read() answers with a name and a share from 0 to 1. Writing needs the mocked service as well,
 * whose session object must have its SetBrightness method before the first write. The recorded
 * calls then show what reached the bus.
 */
#include "platform/system/SysfsBacklight.h"

#include "support/DBusMock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The built-in panel's backlight over fixture trees, changed through python-dbusmock's logind
// on the private bus that stands in for the system bus.
class SysfsBacklightTest : public QObject
{
    Q_OBJECT

    // A device: name, type, maximum and current level.
    struct Device
    {
        // The levels are kept as text so that a row can also give something unreadable, such as
        // "n/a".
        QString name;
        QString type;
        QString maximum;
        QString current;
    };

    static void lay(const QString &root, const QList<Device> &devices)
    {
        for (const Device &device : devices) {
            const QString folder = root + u"/class/backlight/"_s + device.name;
            QVERIFY(QDir().mkpath(folder));
            // The file is closed when the lambda returns, so its content is on disk before
            // anything reads it. A failed check in here leaves the lambda only.
            const auto write = [&folder](const QString &name, const QString &text) {
                QFile file(folder + u'/' + name);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(text.toUtf8() + '\n');
            };
            write(u"type"_s, device.type);
            write(u"max_brightness"_s, device.maximum);
            write(u"brightness"_s, device.current);
        }
    }

    // Calls have to arrive at this very path, so the mocked session is named "auto" to match its
    // last part.
    const QString sessionPath = u"/org/freedesktop/login1/session/auto"_s;

private Q_SLOTS:
    void picksTheBuiltInPanel_data()
    {
        QTest::addColumn<QList<Device>>("devices");
        // An empty name means that no level is expected.
        QTest::addColumn<QString>("device");
        QTest::addColumn<double>("brightness");

        // The devices are listed in the reverse of their rank, so the type has to decide and not
        // the order. 40 of 100 gives 0.4.
        QTest::newRow("firmware before platform before raw")
            << QList<Device> { { "intel_backlight", "raw", "1000", "250" },
                               { "thinkpad_screen", "platform", "15", "3" },
                               { "acpi_video0", "firmware", "100", "40" } }
            << u"acpi_video0"_s << 0.4;
        QTest::newRow("a raw panel alone")
            << QList<Device> { { "amdgpu_bl0", "raw", "255", "255" } } << u"amdgpu_bl0"_s << 1.0;
        // This one is of type raw like a laptop panel, so the type alone cannot tell them apart.
        QTest::newRow("a monitor on its cable is not the built-in panel")
            << QList<Device> { { "ddcci5", "raw", "100", "70" } } << QString() << 0.0;
        // By type the firmware device would win, but its maximum of 0 allows no division, so the
        // raw one is used: 10 of 100.
        QTest::newRow("a maximum of 0 is no backlight")
            << QList<Device> { { "broken", "firmware", "0", "0" }, { "intel_backlight", "raw", "100", "10" } }
            << u"intel_backlight"_s << 0.1;
        QTest::newRow("unreadable level")
            << QList<Device> { { "acpi_video0", "firmware", "100", "n/a" } } << QString() << 0.0;
        QTest::newRow("no backlight at all") << QList<Device> {} << QString() << 0.0;
    }

    void picksTheBuiltInPanel()
    {
        QFETCH(QList<Device>, devices);
        QFETCH(QString, device);
        QFETCH(double, brightness);
        QTemporaryDir root;
        lay(root.path(), devices);
        const SysfsBacklight backlight(root.path(), QDBusConnection::systemBus());
        const std::optional<Backlight::Level> level = backlight.read();
        QCOMPARE(level.has_value(), !device.isEmpty());
        if (level) {
            QCOMPARE(level->device, device);
            QCOMPARE(level->brightness, brightness);
        }
    }

    void writesThroughLogind()
    {
        DBusMock logind(u"logind"_s, u"org.freedesktop.login1"_s);
        QVERIFY(logind.isReady());
        // The session has to exist before a method can be added at its path.
        logind.mock(u"/org/freedesktop/login1"_s, u"AddSession"_s,
                    { u"auto"_s, u"seat0"_s, 1000u, u"user"_s, true });
        const QDBusMessage added = logind.mock(
            sessionPath, u"AddMethod"_s,
            { u"org.freedesktop.login1.Session"_s, u"SetBrightness"_s, u"ssu"_s, QString(), QString() });
        // Checked at once, as a failed setup would otherwise show up only as a failed write.
        QVERIFY2(added.type() == QDBusMessage::ReplyMessage, qPrintable(added.errorMessage()));

        QTemporaryDir root;
        lay(root.path(), { { "intel_backlight", "raw", "1200", "600" } });
        SysfsBacklight backlight(root.path(), QDBusConnection::systemBus());
        // The share is turned into the device's own units: 0.25 of 1200 is 300, sent as an
        // unsigned number to fit the signature "ssu".
        QVERIFY(QCoro::waitFor(backlight.write(u"intel_backlight"_s, 0.25)));
        const QList<QVariantList> calls = logind.calls(sessionPath, u"SetBrightness"_s);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first(), (QVariantList { u"backlight"_s, u"intel_backlight"_s, 300u }));

        // Outside 0 to 1 is held at the ends.
        QVERIFY(QCoro::waitFor(backlight.write(u"intel_backlight"_s, 1.7)));
        // 1.7 counts as 1, which is the maximum of 1200.
        QCOMPARE(logind.calls(sessionPath, u"SetBrightness"_s).last().at(2).toUInt(), 1200u);

        // A refusal is reported, not taken for a change.
        logind.mock(
            sessionPath, u"AddMethod"_s,
            { u"org.freedesktop.login1.Session"_s, u"SetBrightness"_s, u"ssu"_s, QString(),
              u"raise dbus.exceptions.DBusException('Not allowed', name='org.freedesktop.login1.NotAllowed')"_s });
        // The method was replaced by one that raises an error, so the same kind of call now has to
        // give false.
        QVERIFY(!QCoro::waitFor(backlight.write(u"intel_backlight"_s, 0.5)));

        // A device that is not a plain name never reaches the bus.
        const qsizetype before = logind.calls(sessionPath, u"SetBrightness"_s).size();
        // Used as part of a path, this name would lead out of the backlight folder.
        QVERIFY(!QCoro::waitFor(backlight.write(u"../intel_backlight"_s, 0.5)));
        // Comparing the count shows that the name was refused before a call was made, and not by
        // logind.
        QCOMPARE(logind.calls(sessionPath, u"SetBrightness"_s).size(), before);
    }
};

QTEST_GUILESS_MAIN(SysfsBacklightTest)
#include "SysfsBacklightTest.moc"
