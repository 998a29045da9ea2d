/*
 * Runs the built program as separate processes under an X server, each time in a fresh temporary
 * home. Two tests let a benchmark finish through runToEnd and compare its standard output with the
 * report file, the preferences and the folders left behind. The last one keeps an ordinary copy
 * and a benchmark alive together, finds their windows by pid through docksOf and widthOf, and
 * stops both with end. The pids must be read while the processes run, because QProcess forgets
 * them once they have ended.
 */
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "services/handover/DockPreferences.h"
#include "support/ProcessSignal.h"
#include "support/TemporaryHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <optional>

// A benchmark started while the user's own copy runs in the same home runs beside it on its
// scenario and leaves the user's configuration alone; one left to the end reports, cleans up
// after itself and ends by itself.
class BenchmarkRunTest : public QObject
{
    Q_OBJECT

    static QStringList docksOf(qint64 pid)
    {
        // By default xdotool accepts a window that meets any one of the conditions; --all makes it
        // require the pid and the name together. Without it, another copy's dock would be counted
        // as this one's.
        QProcess search;
        search.start("xdotool", { "search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name",
                                  "^Halvorn Dock$" });
        search.waitForFinished(20000);
        // One window id per line. Skipping empty parts turns empty output into an empty list, so
        // callers can use isEmpty to ask whether a dock is up yet.
        return QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // The widest of a copy's dock windows.
    static int widthOf(const QStringList &windows)
    {
        // Stays 0 when there are no windows or none reports a width, so a dock that is not up yet
        // counts as narrower than any real one.
        int widest = 0;
        for (const QString &window : windows) {
            QProcess geometry;
            geometry.start("xdotool", { "getwindowgeometry", "--shell", window });
            geometry.waitForFinished(20000);
            for (const QByteArray &line : geometry.readAllStandardOutput().split('\n')) {
                // With --shell the geometry comes as KEY=value lines. For "WIDTH=640", skipping
                // the six characters of the key leaves 640.
                if (line.startsWith("WIDTH=")) {
                    widest = std::max(widest, line.mid(6).toInt());
                }
            }
        }
        return widest;
    }

    // Asks with SIGTERM first and allows 30 seconds for an orderly exit before killing. It returns
    // only when the process is gone, so files can be checked right after it.
    static void end(QProcess &process)
    {
        // An ended process has no pid left to signal.
        if (process.state() == QProcess::NotRunning) {
            return;
        }
        signalProcess(process.processId(), SIGTERM);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    // A benchmark's environment in `home`, where no desktop dock runs: the hand-over keeps the
    // desktop dock's preferences in a layer of its own.
    static QProcessEnvironment environmentIn(const QString &home)
    {
        // An empty environment stays empty through the removals, so the callers' isEmpty check
        // still catches a home that could not be set up.
        QProcessEnvironment environment = temporaryHomeEnvironment(home);
        // A platform forced by this variable would override Qt's own choice; these tests want a
        // dock on the X server.
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("XDG_CURRENT_DESKTOP");
        return environment;
    }

    // Runs a benchmark to its end; its standard output, or nothing when it failed.
    static std::optional<QByteArray> runToEnd(const QProcessEnvironment &environment, const QStringList &arguments,
                                              qint64 *pid = nullptr, QByteArray *said = nullptr)
    {
        // Gives nullopt when the program does not start, overruns three minutes, crashes or exits
        // with a code other than 0. `pid` is filled once it has started, `said` once the wait is
        // over, even if the run then counts as failed.
        QProcess benchmark;
        benchmark.setProcessEnvironment(environment);
        // Keeps messages on standard error out of the output, which reportsAndEnds compares byte
        // for byte with the report file.
        benchmark.setProcessChannelMode(QProcess::SeparateChannels);
        benchmark.setReadChannel(QProcess::StandardOutput);
        benchmark.start(HALVORN_EXECUTABLE, arguments);
        if (!benchmark.waitForStarted(60000)) {
            return std::nullopt;
        }
        // Read now, since QProcess gives 0 after the process has ended and the caller needs the
        // pid to find the run's folder name.
        if (pid) {
            *pid = benchmark.processId();
        }
        const bool ended = benchmark.waitForFinished(180000);
        // Read and logged before the outcome is judged, so the messages of a failed run are shown
        // too.
        const QByteArray errors = benchmark.readAllStandardError();
        if (!errors.isEmpty()) {
            qInfo().noquote() << "benchmark said:" << errors;
        }
        if (said) {
            *said = errors;
        }
        if (!ended) {
            end(benchmark);
            return std::nullopt;
        }
        if (benchmark.exitStatus() != QProcess::NormalExit || benchmark.exitCode() != 0) {
            qWarning() << "benchmark ended with" << benchmark.exitStatus() << benchmark.exitCode();
            return std::nullopt;
        }
        return benchmark.readAllStandardOutput();
    }

private Q_SLOTS:
    void reportsAndEnds()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        QTemporaryDir home;
        const QProcessEnvironment environment = environmentIn(home.path());
        QVERIFY(!environment.isEmpty());
        // The desktop dock's own preferences, which replacing it changes while the benchmark runs.
        const QString layer = home.filePath("config/Halvorn");
        {
            // The block closes this object before the benchmark starts, and synchronize has to
            // succeed first because another process will read these values.
            DockPreferences preferences(layer);
            // Known values to look for after the run: a benchmark with the "replace" layout must
            // leave them as they were.
            preferences.write(DockPreferenceAccess::autohideKey, QVariant(false));
            preferences.write(DockPreferenceAccess::delayKey, QVariant(0.25));
            QVERIFY(preferences.synchronize());
        }
        QTemporaryDir results;

        qint64 pid = 0;
        // The folder "new" does not exist yet, so the program has to make it before it can write
        // the report.
        const QString out = results.filePath("new/r.json");
        const std::optional<QByteArray> printed
            = runToEnd(environment,
                       { "--benchmark", "3", "--benchmark-warmup", "0", "--benchmark-out", out,
                         "--benchmark-layout", "replace" },
                       &pid);
        QVERIFY(printed);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Standard output carries the same bytes as the file plus one closing newline.
        QCOMPARE(*printed, file.readAll() + '\n');

        const QJsonObject report = QJsonDocument::fromJson(*printed).object();
        // Counts the report's top-level keys, so adding or removing one means changing this
        // number.
        QCOMPARE(report.size(), 18);
        // The measured time may run over the three seconds asked for, but not fall short of them.
        QVERIFY2(report.value("seconds").toDouble() >= 3, printed->constData());
        // A missing counter reads as -1 and fails the range. For three seconds the range allows 3
        // beats, one more or one fewer.
        const qint64 heartbeats = report.value("probes").toObject().value("heartbeat").toInteger(-1);
        QVERIFY2(heartbeats >= 2 && heartbeats <= 4, printed->constData());
        QVERIFY2(report.value("mainThread").toObject().value("samples").toDouble() > 0, printed->constData());
        // No label was passed, so this is the default one.
        QCOMPARE(report.value("label").toString(), "idle");

        // Nothing of the run is left, and the store did not save on the way out.
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("run/Halvorn-benchmark-%1").arg(pid))));
        QVERIFY(!QFileInfo::exists(home.filePath("data/Halvorn/config.json")));
        // A new object opened after the run, so the values come from the layer and not from the
        // object that wrote them.
        DockPreferences after(layer);
        QCOMPARE(after.read(DockPreferenceAccess::autohideKey), std::optional<QVariant>(false));
        QCOMPARE(after.read(DockPreferenceAccess::delayKey), std::optional<QVariant>(0.25));
    }

    void reportsWhenTheFileCannotBeWritten()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        QTemporaryDir home;
        const QProcessEnvironment environment = environmentIn(home.path());
        QVERIFY(!environment.isEmpty());
        // A file where the report's folder would be made.
        QTemporaryDir results;
        // "taken" is a plain file, so no folder of that name can be made for taken/r.json.
        QFile blocker(results.filePath("taken"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QByteArray said;
        const std::optional<QByteArray> printed = runToEnd(
            environment, { "--benchmark", "1", "--benchmark-warmup", "0", "--benchmark-out", results.filePath("taken/r.json"),
                           "--benchmark-label", "blocked" }, nullptr, &said);
        // runToEnd gives a value only for exit code 0, so this also checks that an unwritable
        // report file does not fail the run.
        QVERIFY(printed);
        // The file is skipped without a word.
        QVERIFY2(!said.contains("r.json"), said.constData());
        QCOMPARE(QJsonDocument::fromJson(*printed).object().value("label").toString(), "blocked");
        QVERIFY(printed->endsWith("}\n"));
    }

    void runsBesideTheUsersCopy()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server");
        QTemporaryDir home;
        // Both processes get this same environment and therefore share one home; that is the
        // situation under test.
        QProcessEnvironment environment = temporaryHomeEnvironment(home.path());
        QVERIFY(!environment.isEmpty());
        environment.remove("QT_QPA_PLATFORM");
        // The user's dock holds one widget, the scenario seven.
        DockConfiguration configuration;
        configuration.onboardingComplete = true;
        // Keeps only the fifth widget of the default profile, so the defaults must hold a profile
        // with at least five.
        configuration.profiles.first().widgets = { configuration.profiles.first().widgets.at(4) };
        const QString userFile = home.filePath("data/Halvorn/config.json");
        Persistence::save(configuration, userFile);
        // A file that cannot be read gives an empty array, which differs from any 32-byte digest.
        // A configuration that vanished during the run is therefore noticed as well.
        const auto digest = [&] {
            QFile file(userFile);
            return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                                  : QByteArray();
        };
        QProcess user;
        user.setProcessEnvironment(environment);
        user.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        user.start(HALVORN_EXECUTABLE, {});
        QVERIFY(user.waitForStarted(60000));
        // waitForStarted only tells that the process exists; its window appears some time later.
        QTRY_VERIFY_WITH_TIMEOUT(!docksOf(user.processId()).isEmpty(), 60000);
        // As the user's copy keeps it, whatever it wrote while starting.
        QTest::qWait(1000);
        const QByteArray before = digest();

        QProcess benchmark;
        benchmark.setProcessEnvironment(environment);
        benchmark.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // This run is not meant to finish: it only has to last through the checks and is then
        // stopped with end.
        benchmark.start(HALVORN_EXECUTABLE, { "--benchmark", "30", "--benchmark-warmup", "1" });
        QVERIFY(benchmark.waitForStarted(60000));
        QTRY_VERIFY_WITH_TIMEOUT(!docksOf(benchmark.processId()).isEmpty(), 60000);
        // Neither copy may have quit in favour of the other.
        QCOMPARE(user.state(), QProcess::Running);
        QCOMPARE(benchmark.state(), QProcess::Running);

        const QString scenario = QDir(home.filePath("run"))
                                     .filePath(QStringLiteral("Halvorn-benchmark-%1/config.json").arg(benchmark.processId()));
        // On failure the message lists what the run folder does hold, beside the path that was
        // expected.
        QVERIFY2(QFile::exists(scenario), qPrintable(QDir(home.filePath("run")).entryList().join(" ") + " " + scenario));
        // The scenario's seven tiles make a dock far wider than the user's one.
        QTRY_VERIFY_WITH_TIMEOUT(widthOf(docksOf(benchmark.processId())) > widthOf(docksOf(user.processId())) + 300,
                                 30000);

        // The benchmark is fully gone before the digest is taken, so anything it writes on the way
        // out counts. The user's copy is stopped only afterwards, so its own writes while quitting
        // do not.
        end(benchmark);
        QCOMPARE(digest(), before);
        end(user);
    }
};

QTEST_GUILESS_MAIN(BenchmarkRunTest)
#include "BenchmarkRunTest.moc"
