/*
 * Checks which mode a command line selects, and what the real program prints and returns when it
 * has no display. The first part calls selectLaunchMode directly on rows of arguments. The second
 * starts the built executable in a temporary home with a controlled environment and compares its
 * exit code and both output streams exactly.
 */
#include "app/LaunchMode.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Lets the enum travel through the test's data table, where the mode column stores it and QFETCH
// reads it back.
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
        // The losing switch stands first here and in the next row, while the two rows after that
        // put the winner first: rank decides, not position.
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
        // The switch counts only with a path after it. Standing last it has none, so it is passed
        // over and the normal run remains.
        QTest::newRow("fixture switch without a path")
            << QStringList { "--write-fixture-config" } << LaunchMode::run;
        QTest::newRow("fixture without a path falls to restore")
            << QStringList { "--restore-dock", "--write-fixture-config" } << LaunchMode::restoreDock;
        QTest::newRow("restore") << QStringList { "--restore-dock", "--restore-dock-directory", "/tmp" }
                                 << LaunchMode::restoreDock;
        // The folder only qualifies a restore and selects no mode by itself.
        QTest::newRow("restore folder alone")
            << QStringList { "--restore-dock-directory", "/tmp" } << LaunchMode::run;
        // A different case or an attached value makes a switch unknown, and unknown switches leave
        // the normal run.
        QTest::newRow("switches match exactly")
            << QStringList { "--Diagnose", "--snapshot=1" } << LaunchMode::run;
        QTest::newRow("trace changes nothing") << QStringList { "--trace" } << LaunchMode::run;
    }

    void order()
    {
        QFETCH(QStringList, arguments);
        QFETCH(LaunchMode, mode);
        // The first argument is taken as the program's path, so without this the first switch of
        // each row would be ignored.
        arguments.prepend("/usr/bin/halvorn");
        QVERIFY(selectLaunchMode(CommandLine(arguments)) == mode);
    }

    void programPathIsNeverASwitch()
    {
        QVERIFY(selectLaunchMode(CommandLine({ "--diagnose" })) == LaunchMode::run);
    }

    // Every mode of the real program, started with no display at all.
    void runsWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("errors");

        const QByteArray noDisplay
            = "Halvorn needs an X11 display, and DISPLAY is not set. Start it in an X11 "
              "session, or in a Wayland session with XWayland.\n";
        // The relative folder resolves against the working directory, which is the temporary home.
        // This mode needs no display, hence exit code 0 and a message on standard output.
        QTest::newRow("restore the Dock")
            << QStringList { "--restore-dock", "--restore-dock-directory", "dock" } << QStringList() << 0
            << QByteArray("No desktop dock runs in this session, so there was none to restore.\n")
            << QByteArray();
        QTest::newRow("the dock") << QStringList() << QStringList() << 1 << QByteArray() << noDisplay;
        QTest::newRow("the dock in a Wayland session without XWayland")
            << QStringList() << QStringList { "WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland" } << 1
            << QByteArray() << noDisplay;
        // A display that is set but unreachable gets its own message, which quotes the value.
        QTest::newRow("the dock on a display that cannot be opened")
            << QStringList() << QStringList { "DISPLAY=:4093" } << 1 << QByteArray()
            << QByteArray(
                   "Halvorn needs an X11 display, and the display \":4093\" could not be opened. Start it "
                   "in an X11 session, or in a Wayland session with XWayland.\n");
    }
    void runsWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, errors);

        // Fresh for each row and declared before the process, so it is removed only after the
        // process object is gone.
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Values inherited from the session running the tests would change the outcome: a display
        // could let the dock really start, and a platform setting could choose a plugin that needs
        // none.
        for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE" }) {
            env.remove(name);
        }
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        // Applied last, so a row can put back a variable that was just removed.
        for (const QString &setting : std::as_const(environment)) {
            // Splits at the first equals sign only: "DISPLAY=:4093" gives "DISPLAY" and ":4093",
            // and a value containing another one would stay whole.
            env.insert(setting.section('=', 0, 0), setting.section('=', 1));
        }
        QProcess halvorn;
        halvorn.setProcessEnvironment(env);
        halvorn.setWorkingDirectory(home.path());
        halvorn.start(HALVORN_EXECUTABLE, arguments);
        QVERIFY(halvorn.waitForFinished(30000));
        // Checked before the exit code, which means something only after a normal exit.
        QCOMPARE(halvorn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(halvorn.exitCode(), exitCode);
        QCOMPARE(halvorn.readAllStandardOutput(), output);
        // Compared whole, so even one extra warning line fails the row.
        QCOMPARE(halvorn.readAllStandardError(), errors);
    }
};

QTEST_GUILESS_MAIN(LaunchModeTest)
#include "LaunchModeTest.moc"
