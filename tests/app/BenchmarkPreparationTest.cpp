/*
 * Exercises Benchmark::prepare inside the test process against temporary bases, then once through
 * the built program. The slots share process-wide state: the options, the storage path and the
 * probe counters keep what the last call left, so the failing cases have to come before the first
 * success. Each in-process test works out the scenario folder's name from its own pid with
 * scenarioFolder, then checks what prepare put there or refused to put there. The marker files
 * from makeFolder show whether a folder was left alone or replaced.
 */
#include "app/Benchmark.h"
#include "model/configuration/DockConfiguration.h"
#include "model/diagnostics/ProbeCounters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Handed to prepare and used in the expected folder names, so both sides agree on which folder
// belongs to this run.
const pid_t self = ::getpid();
// Mode 0700 in Qt's terms.
const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Pid 4321 under /tmp/x gives /tmp/x/Halvorn-benchmark-4321.
QString scenarioFolder(const QString &base, qint64 pid)
{
    return QDir(base).filePath(QStringLiteral("Halvorn-benchmark-%1").arg(pid));
}

// A QVERIFY that fails here returns from this helper only: the failure is recorded, but the
// calling test goes on.
void makeFolder(const QString &path)
{
    QVERIFY(QDir().mkpath(path));
    QFile marker(QDir(path).filePath(QStringLiteral("marker")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
}

// A pid no process holds now: a child that has ended.
qint64 deadPid()
{
    QProcess child;
    child.start(QStringLiteral("true"), {});
    child.waitForFinished(60000);
    return child.processId() > 0 ? child.processId() : 999999;
}

} // namespace

class BenchmarkPreparationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // These run first: counting is switched on by the first preparation that succeeds.
    void unwritableBaseFailsWithCountingOff_data()
    {
        QTest::addColumn<QString>("obstacle");
        // The empty string picks a missing base further down. The other two rows give a usable
        // base in which the scenario folder's name is already taken.
        QTest::newRow("no private base") << QString();
        QTest::newRow("a file at the name") << "file";
        QTest::newRow("a planted link at the name") << "link";
    }

    // Swaps the process's standard error for a file during one call to prepare, so the whole
    // message can be compared byte for byte.
    void unwritableBaseFailsWithCountingOff()
    {
        QFETCH(QString, obstacle);
        QTemporaryDir base;
        // The target of the planted link. It has to stay empty, or prepare has followed the link.
        QTemporaryDir elsewhere;
        const QString folder = scenarioFolder(base.path(), self);
        if (obstacle == "file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (obstacle == "link") {
            QVERIFY(QFile::link(elsewhere.path(), folder));
        }
        // An explicit nullopt means that no base was found. Leaving the argument out, as
        // preparesInTheRuntimeFolderOfATemporaryHome does, takes the base from the environment
        // instead.
        const std::optional<QString> where = obstacle.isEmpty() ? std::nullopt : std::optional(base.path());
        BenchmarkOptions options;
        options.label = QStringLiteral("failing");
        // Standard error goes to a file while preparing.
        QTemporaryDir captured;
        const QByteArray errors = QFile::encodeName(captured.filePath(QStringLiteral("stderr")));
        // Text already waiting in the stdio buffer must go to the real standard error, otherwise
        // it would end up in the captured message.
        std::fflush(stderr);
        // Keeps the original descriptor open, so that standard error can be put back after the
        // call.
        const int saved = ::dup(STDERR_FILENO);
        const int sink = ::open(errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(sink, STDERR_FILENO);
        // The result is only checked once standard error is restored. A QVERIFY in between would
        // return early and leave the process writing to the file.
        const bool prepared = Benchmark::prepare(options, where, self);
        // Pushes out what prepare left in the buffer while descriptor 2 still points at the file.
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(sink);
        QVERIFY(!prepared);
        QFile message(captured.filePath(QStringLiteral("stderr")));
        QVERIFY(message.open(QIODevice::ReadOnly));
        const QByteArray text = message.readAll();
        // Why, in words of its own, never the system's error text.
        const QString why = obstacle.isEmpty()
            ? QStringLiteral("No folder of this user's that only they can enter was found.")
            : QStringLiteral("The folder %1 could not be made because something else already has that name.")
                  .arg(folder);
        // The whole capture is compared, so an extra line from any other source fails the test
        // too.
        QCOMPARE(QString::fromUtf8(text),
                 QStringLiteral("benchmark: could not write the scenario: ") + why + u'\n');
        QVERIFY(!ProbeCounters::enabled());
        // The options are kept even though the preparation failed.
        QCOMPARE(Benchmark::options()->label, QStringLiteral("failing"));
        // Nothing was written through the link.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // Fills a base with folders that prepare must replace or leave alone, runs it once, then
    // checks each of them and the scenario it wrote.
    void writesTheScenarioAndSweepsEndedRuns()
    {
        QTemporaryDir base;
        QTemporaryDir target;
        // This folder already holds a marker, so the marker's absence later proves that prepare
        // did not just write into the existing folder.
        makeFolder(scenarioFolder(base.path(), self));
        const qint64 dead = deadPid();
        makeFolder(scenarioFolder(base.path(), dead));
        QProcess sleeper;
        // Sleeps longer than the test should take, so its pid is still held while prepare looks at
        // the folders. It may only be killed afterwards.
        sleeper.start(QStringLiteral("sleep"), { QStringLiteral("600") });
        QVERIFY(sleeper.waitForStarted(60000));
        makeFolder(scenarioFolder(base.path(), sleeper.processId()));
        // Differs from a scenario folder's name by an "s" in place of the dash and pid, so a sweep
        // matching on the prefix alone would remove it.
        makeFolder(QDir(base.path()).filePath(QStringLiteral("Halvorn-benchmarks")));
        makeFolder(QDir(base.path()).filePath(QStringLiteral("other")));
        makeFolder(QDir(target.path()).filePath(QStringLiteral("kept")));
        // A link whose name has the form of a run's folder. A sweep that deleted through it would
        // take the "kept" folder in the target with it.
        QVERIFY(QFile::link(target.path(), scenarioFolder(base.path(), 1234567)));

        BenchmarkOptions options;
        // Chosen here and read back from the written file below, which shows that the option
        // reaches the scenario.
        options.layout = DockLayout::floating;
        QVERIFY(Benchmark::prepare(options, base.path(), self));
        QVERIFY(ProbeCounters::enabled());

        const QString file = QDir(scenarioFolder(base.path(), self)).filePath(QStringLiteral("config.json"));
        QCOMPARE(Benchmark::storageURL(), std::optional(file));
        // The old folder of this pid was replaced.
        QVERIFY(!QFile::exists(QDir(scenarioFolder(base.path(), self)).filePath(QStringLiteral("marker"))));
        QVERIFY(!QFile::exists(scenarioFolder(base.path(), dead)));
        QVERIFY(QFile::exists(QDir(scenarioFolder(base.path(), sleeper.processId())).filePath("marker")));
        QVERIFY(QFile::exists(QDir(base.path()).filePath(QStringLiteral("Halvorn-benchmarks/marker"))));
        QVERIFY(QFile::exists(QDir(base.path()).filePath(QStringLiteral("other/marker"))));
        QVERIFY(QFile::exists(QDir(target.path()).filePath(QStringLiteral("kept/marker"))));
        sleeper.kill();
        sleeper.waitForFinished(60000);

        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        // The mask drops the file type bits that st_mode also carries.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const DockConfiguration read = DockConfiguration::fromJson(written.readAll());
        QVERIFY(read.onboardingComplete);
        QCOMPARE(toString(read.layout), QStringLiteral("floating"));
        QCOMPARE(read.profiles.size(), 1);
        QStringList kinds;
        for (const auto &widget : read.profiles.first().widgets) {
            kinds.append(widget.kind);
        }
        // Comparing lists checks the order of the seven widgets as well as their kinds.
        QCOMPARE(kinds, QStringList({ "applications", "digitalClock", "analogClassicLight", "weatherCurrent", "cpu",
                                      "ram", "systemQuickToggles" }));
    }

    // The base comes from the environment: a private runtime folder is used, and the home is
    // left alone.
    void preparesInTheRuntimeFolderOfATemporaryHome()
    {
        QTemporaryDir home;
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), ownerOnly));
        // The old values are put back before the first check, so a failure cannot leave the later
        // tests with a changed environment.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // Without further arguments the base comes from XDG_RUNTIME_DIR and the pid is the
        // caller's own, which is why the file is looked for under self.
        const bool prepared = Benchmark::prepare(BenchmarkOptions());
        qputenv("HOME", oldHome);
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        QVERIFY(prepared);
        const QString file = QDir(scenarioFolder(runtime.path(), self)).filePath("config.json");
        QCOMPARE(Benchmark::storageURL(), std::optional(file));
        QVERIFY(QFile::exists(file));
        QVERIFY(QDir(home.path()).isEmpty());
    }

    // The real program where neither the runtime folder (others may enter it) nor the spare
    // folder in $TMPDIR (a file holds its name) is sound: status 1 and the reason, before any
    // configuration is read or written.
    void theProgramEndsWithStatusOneWithoutAPrivateBase()
    {
        QTemporaryDir home;
        QTemporaryDir runtime;
        QTemporaryDir temporary;
        // Mode 0705: the owner's rights plus reading and entering for others, which is enough to
        // rule the folder out.
        QVERIFY(QFile::setPermissions(runtime.path(), ownerOnly | QFile::ReadOther | QFile::ExeOther));
        // For effective user 1000 the name is halvorn-1000. Opening the file for writing creates
        // it, and a plain file cannot serve as the folder.
        QFile spare(QDir(temporary.path()).filePath(QStringLiteral("halvorn-%1").arg(::geteuid())));
        QVERIFY(spare.open(QIODevice::WriteOnly));
        spare.close();

        QProcess program;
        // These changes go to a copy meant for the child, so the test's own environment needs no
        // restoring.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(HALVORN_EXECUTABLE), { QStringLiteral("--benchmark") });
        QVERIFY(program.waitForFinished(120000));
        const QByteArray errors = program.readAllStandardError();
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(errors.contains("benchmark: could not write the scenario: "), errors.constData());
        QVERIFY(QDir(runtime.path()).isEmpty());
        QVERIFY(!QFile::exists(QDir(home.path()).filePath(QStringLiteral(".local/share/Halvorn"))));
    }
};

// Makes a QCoreApplication only, so the in-process tests need no display. The moc include below is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(BenchmarkPreparationTest)
#include "BenchmarkPreparationTest.moc"
