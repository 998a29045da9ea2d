#include "app/LaunchMode.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(LaunchMode)

class LaunchModeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<LaunchMode>("mode");
        QTest::newRow("nothing") << QStringList {} << LaunchMode::run;
        QTest::newRow("hook before everything")
            << QStringList { "--diagnose", "--claude-hook", "/tmp" } << LaunchMode::claudeHook;
        QTest::newRow("network check first of the test modes")
            << QStringList { "--snapshot", "--network-diagnose" } << LaunchMode::networkDiagnose;
        QTest::newRow("diagnose before snapshot")
            << QStringList { "--diagnose", "--snapshot" } << LaunchMode::diagnose;
        QTest::newRow("snapshot before the fixture")
            << QStringList { "--snapshot", "--write-fixture-config", "out.json" } << LaunchMode::snapshot;
        QTest::newRow("latency before the fixture")
            << QStringList { "--write-fixture-config", "x", "--command-bar-latency" }
            << LaunchMode::commandBarLatency;
        QTest::newRow("fixture before restore")
            << QStringList { "--restore-dock", "--write-fixture-config", "x" }
            << LaunchMode::writeFixtureConfig;
        QTest::newRow("fixture switch without a path")
            << QStringList { "--write-fixture-config" } << LaunchMode::run;
        QTest::newRow("fixture without a path falls to restore")
            << QStringList { "--restore-dock", "--write-fixture-config" } << LaunchMode::restoreDock;
        QTest::newRow("restore") << QStringList { "--restore-dock", "--restore-dock-directory", "/tmp" }
                                 << LaunchMode::restoreDock;
        QTest::newRow("restore folder alone")
            << QStringList { "--restore-dock-directory", "/tmp" } << LaunchMode::run;
        QTest::newRow("switches match exactly")
            << QStringList { "--Diagnose", "--snapshot=1" } << LaunchMode::run;
        QTest::newRow("trace changes nothing") << QStringList { "--trace" } << LaunchMode::run;
    }

    void order()
    {
        QFETCH(QStringList, arguments);
        QFETCH(LaunchMode, mode);
        arguments.prepend("/usr/bin/halvorn");
        QVERIFY(selectLaunchMode(CommandLine(arguments)) == mode);
    }

    void programPathIsNeverASwitch()
    {
        QVERIFY(selectLaunchMode(CommandLine({ "--diagnose" })) == LaunchMode::run);
    }

    void restoreDockPrintsItsOutcome()
    {
        QTemporaryDir home;
        QProcess halvorn;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        halvorn.setProcessEnvironment(env);
        halvorn.start(HALVORN_EXECUTABLE,
                      { "--restore-dock", "--restore-dock-directory", home.filePath("dock") });
        QVERIFY(halvorn.waitForFinished(30000));
        QCOMPARE(halvorn.exitCode(), 0);
        const QList<QByteArray> lines = halvorn.readAllStandardOutput().split('\n');
        QCOMPARE(lines.size(), 2); // one line and the final line feed
        QCOMPARE(lines.first(),
                 QByteArray(
                     "No saved settings were available. The macOS Dock has been reset to system defaults."));
    }
};

QTEST_GUILESS_MAIN(LaunchModeTest)
#include "LaunchModeTest.moc"
