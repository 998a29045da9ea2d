/*
 * Runs the program's --claude-hook mode as a child process, feeds it an event as JSON on standard
 * input and looks at the record files it leaves in a folder. Most tests go through hookModeRun,
 * which removes the display from the environment, closes the input and gives back the exit code
 * and all output. Records are read back with ClaudeActivity::read or
 * ClaudeActivityRecord::decoded, and a session's file is named by the SHA-256 of its id. Other
 * tests kill hooks midway, run the launcher without its library, or run the installed command
 * through a shell.
 */
#include "services/usage/ClaudeActivity.h"
#include "services/usage/ClaudeHooks.h"
#include "support/ProcessSignal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The program's environment without any display.
QProcessEnvironment hookModeEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these three the hook has no display to connect to and no platform setting to fall
    // back on, so a run that needed either would fail.
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        env.remove(QString::fromLatin1(name));
    }
    return env;
}

// The mask keeps the set-id and sticky bits, so a stray one shows up as a difference. A path that
// cannot be examined gives 0, which matches neither of the expected modes.
mode_t hookModeMode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Runs `program` with `arguments`, `input` on its standard input; its exit code. `extra` is
// added to the environment.
int hookModeRun(const QString &program, const QStringList &arguments, const QByteArray &input,
                QByteArray *output, const QProcessEnvironment &extra = {})
{
    // Gives -1 when the program does not start, takes over 30 seconds or crashes. Real exit codes
    // are 0 to 255, so the two cannot be confused. `output` is set only after a normal exit,
    // standard output first and standard error after it.
    QProcess process;
    QProcessEnvironment env = hookModeEnvironment();
    // Added after the display variables are removed, so an entry in `extra` has the last word.
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) {
        return -1;
    }
    process.write(input);
    // Closing the channel gives the program its end of input; one that reads to the end would
    // otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    *output = process.readAllStandardOutput() + process.readAllStandardError();
    return process.exitCode();
}

// The tests that reuse this event all belong to session "s", so their hooks write to the same
// record name.
const QByteArray hookModeEvent = R"({"session_id":"s","hook_event_name":"PreToolUse"})"_ba;

} // namespace

class ClaudeHookModeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesOneRecordWithoutADisplay_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("written");
        QTest::newRow("event") << hookModeEvent << true;
        QByteArray large = hookModeEvent;
        // The event is 49 bytes long, so 1,999,952 spaces bring it to 2,000,001. Trailing spaces
        // keep the JSON valid, which leaves size as the only reason to refuse it.
        large.append(QByteArray(2'000'001 - large.size(), ' '));
        QTest::newRow("2,000,001 bytes") << large << false;
    }
    void writesOneRecordWithoutADisplay()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"T"_s);
        QByteArray output;
        // The exit code is 0 in both rows: an event that is too large is dropped without reporting
        // a failure.
        QCOMPARE(
            hookModeRun(QStringLiteral(HALVORN_EXECUTABLE), { u"--claude-hook"_s, folder }, input, &output),
            0);
        QVERIFY2(output.isEmpty(), output.constData());
        if (!written) {
            // A refused event must not even create the folder.
            QVERIFY(!QFileInfo::exists(folder));
            return;
        }
        // Hidden files are listed too, so a temporary file left under a dot name would raise the
        // count above one.
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), 1);
        QCOMPARE(hookModeMode(folder), mode_t(0700));
        // Folder and record are open to their owner only.
        QCOMPARE(hookModeMode(folder + u'/' + files.first()), mode_t(0600));
    }

    // Hooks killed at any moment may leave their temporary files; once those are a minute old,
    // the next hook removes them.
    void aLaterHookTidiesAfterKilledOnes()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"T"_s);
        QByteArray output;
        // One undisturbed run first, so the folder and a record exist even if every later hook is
        // killed before it gets that far.
        QCOMPARE(hookModeRun(QStringLiteral(HALVORN_EXECUTABLE), { u"--claude-hook"_s, folder },
                             hookModeEvent, &output),
                 0);
        QProcessEnvironment env = hookModeEnvironment();
        // The moment of each kill is random, so many runs are needed to hit the different stages
        // of writing.
        for (int run = 0; run < 300; ++run) {
            QProcess process;
            process.setProcessEnvironment(env);
            process.start(QStringLiteral(HALVORN_EXECUTABLE), { u"--claude-hook"_s, folder });
            // The process must have started, or there would be no pid to signal.
            QVERIFY(process.waitForStarted(30000));
            process.write(hookModeEvent);
            process.closeWriteChannel();
            // Anywhere from before the event is read to after the record is renamed.
            QThread::usleep(QRandomGenerator::global()->bounded(3000));
            // SIGKILL cannot be caught, so the hook gets no chance to remove its temporary file.
            signalProcess(process.processId(), SIGKILL);
            QVERIFY(process.waitForFinished(30000));
        }
        // 61 seconds back is just past the minute after which leftovers may be removed. Setting
        // the times spares the test a real wait.
        const time_t then = ::time(nullptr) - 61;
        const struct timespec times[2] = { { then, 0 }, { then, 0 } };
        // The finished record is aged along with the leftovers, hidden ones included.
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(folder + u'/' + name).constData(), times, 0), 0);
        }
        QCOMPARE(hookModeRun(QStringLiteral(HALVORN_EXECUTABLE), { u"--claude-hook"_s, folder },
                             hookModeEvent, &output),
                 0);
        // All the hooks reported the same session, so once the leftovers are gone only its single
        // record remains.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A missing folder argument is not an error: the hook exits with 0 and prints nothing.
    void withoutAFolderDoesNothing()
    {
        QByteArray output;
        QCOMPARE(
            hookModeRun(QStringLiteral(HALVORN_EXECUTABLE), { u"--claude-hook"_s }, hookModeEvent, &output),
            0);
        QVERIFY(output.isEmpty());
    }

    // The launcher runs the hook without loading Qt, or anything beyond the C library (libcrypto's
    // SHA-256 is linked in), and the dock's reader reads the record it writes.
    void hookLoadsNoQtAndItsRecordIsRead()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"T"_s);
        QProcessEnvironment debug;
        // Makes the dynamic loader report the libraries it handles. It writes to standard error,
        // which hookModeRun adds to the output.
        debug.insert(u"LD_DEBUG"_s, u"libs"_s);
        QByteArray output;
        QCOMPARE(hookModeRun(QStringLiteral(HALVORN_EXECUTABLE), { u"--claude-hook"_s, folder },
                             R"({"session_id":"s","hook_event_name":"PreToolUse","tool_name":"Bash"})"_ba,
                             &output, debug),
                 0);
        // The loader's own account of every library it maps: the C library alone.
        QStringList libraries;
        for (const QByteArray &line : output.split('\n')) {
            // The loader announces each library as it initialises it. From "calling init:
            // /lib/libc.so.6", skipping the 14 characters of the phrase and taking the file name
            // leaves libc.so.6. Other lines give an empty name and are passed over.
            const qsizetype at = line.indexOf("calling init: ");
            const QString name = at >= 0
                ? QFileInfo(QString::fromLocal8Bit(line.mid(at + 14).trimmed())).fileName()
                : QString();
            // The loader itself.
            if (!name.isEmpty() && !name.startsWith("ld-linux"_L1)) {
                libraries.append(name);
            }
        }
        libraries.sort();
#ifdef __SANITIZE_ADDRESS__
        // The sanitizers' runtimes come with every program built with them, and bring the C++
        // library and what it needs: only the rest can be told apart there.
        for (const QString &runtime : { u"libasan.so"_s, u"libubsan.so"_s, u"libstdc++.so"_s, u"libm.so"_s,
                                         u"libgcc_s.so"_s }) {
            // Compared by prefix because the real names carry a version, as in libstdc++.so.6.
            libraries.removeIf([&runtime](const QString &name) { return name.startsWith(runtime); });
        }
#endif
        QCOMPARE(libraries, (QStringList { u"libc.so.6"_s }));
        // The same read the dock uses, so the launcher's writer and the dock's reader are checked
        // against each other. The tool's name becomes the value, and the row's id is the hex
        // SHA-256 of the session id.
        const RemoteValue value = ClaudeActivity::read(folder, QDateTime::currentDateTimeUtc());
        QCOMPARE(value.value, std::optional<QString>(u"Bash"_s));
        QCOMPARE(value.rows.size(), 1);
        QCOMPARE(value.rows.first().id,
                 QString::fromLatin1(QCryptographicHash::hash("s", QCryptographicHash::Sha256).toHex()));
    }

    // A long tool name is cut by user-perceived characters, the character breaks loaded only
    // then, in the launcher's own process.
    void hookCutsALongToolName()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"T"_s);
        // "é" written as e and a combining accent is one character of two code units.
        const QString accented = u"e\u0301"_s;
        // 150 accented characters make 300 code units. The expected 100 characters are 200 units;
        // a cut at 100 code units would keep only 50 of them.
        const QByteArray event = QJsonDocument(QJsonObject { { u"session_id"_s, u"s"_s },
                                                             { u"hook_event_name"_s, u"PreToolUse"_s },
                                                             { u"tool_name"_s, accented.repeated(150) } })
                                     .toJson(QJsonDocument::Compact);
        QByteArray output;
        QCOMPARE(
            hookModeRun(QStringLiteral(HALVORN_EXECUTABLE), { u"--claude-hook"_s, folder }, event, &output),
            0);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile file(folder + u'/' + files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<ClaudeActivityRecord> record = ClaudeActivityRecord::decoded(file.readAll());
        QVERIFY(record);
        QCOMPARE(record->tool, accented.repeated(100));
    }

    // Without its program library the launcher says so and fails, yet still runs the hook.
    void launcherWithoutTheProgramRefuses_data()
    {
        QTest::addColumn<QByteArray>("library");
        // With no content, no library file is written at all. The other row puts a text file under
        // the library's name beside the launcher.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a library") << "not a library"_ba;
    }
    void launcherWithoutTheProgramRefuses()
    {
        QFETCH(QByteArray, library);
        QTemporaryDir dir;
        const QString launcher = dir.filePath(u"halvorn"_s);
        // The copy stands alone in its folder, away from the real program library. QFile::copy
        // carries the permissions over, so it can still be run.
        QVERIFY(QFile::copy(QStringLiteral(HALVORN_EXECUTABLE), launcher));
        if (!library.isEmpty()) {
            QFile file(dir.filePath(u"libhalvorn-program.so"_s));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(library);
        }
        // Both modes need the program library, so both must end with the same message.
        for (const QString &mode : { u"--write-fixture-config"_s, u"--restore-dock"_s }) {
            QByteArray output;
            const int status = hookModeRun(launcher, { mode, dir.filePath(u"fixture"_s) }, {}, &output);
            // Above 0 rules out success and also the -1 that hookModeRun gives for a crash or a
            // timeout.
            QVERIFY2(status > 0, output.constData());
            QVERIFY2(output.startsWith("Halvorn cannot start: its program library could not be loaded ("),
                     output.constData());
            QVERIFY2(output.contains("libhalvorn-program.so"), output.constData());
        }
        // The path was passed to both modes, so its absence shows that nothing was written before
        // the launcher gave up.
        QVERIFY(!QFileInfo::exists(dir.filePath(u"fixture"_s)));
        const QString folder = dir.filePath(u"T"_s);
        QByteArray output;
        // The same copied launcher, still without a usable library, records an event as usual.
        QCOMPARE(hookModeRun(launcher, { u"--claude-hook"_s, folder }, hookModeEvent, &output), 0);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    }

    void theInstalledCommandWritesARecord()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(u"settings.json"_s);
        // The apostrophe and the space would break a command that did not quote the path for the
        // shell. Neither level of the folder exists beforehand.
        const QString folder = dir.filePath(u"it's here/ClaudeActivity"_s);
        ClaudeActivity::install(settings, QStringLiteral(HALVORN_EXECUTABLE), folder, false);
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The test takes the command from the last PreToolUse entry. If a level is missing, Qt's
        // JSON classes give empty values down to an empty command. The shell runs that with status
        // 0, so it is the file check at the end that catches it.
        const QString command = QJsonDocument::fromJson(file.readAll())
                                    .object()
                                    .value("hooks"_L1)
                                    .toObject()
                                    .value("PreToolUse"_L1)
                                    .toArray()
                                    .last()
                                    .toObject()
                                    .value("hooks"_L1)
                                    .toArray()
                                    .first()
                                    .toObject()
                                    .value("command"_L1)
                                    .toString();
        // As Claude Code runs it: through the shell.
        QByteArray output;
        QCOMPARE(hookModeRun(u"/bin/sh"_s, { u"-c"_s, command }, hookModeEvent, &output), 0);
        const QString name
            = QString::fromLatin1(QCryptographicHash::hash("s", QCryptographicHash::Sha256).toHex())
            + ".json"_L1;
        // Exactly one file with the session's hashed name, in exactly the folder given to install:
        // the path has come through the quoting unchanged.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { name });
    }
};

// The hooks run as child processes, so a QCoreApplication is enough and the test itself needs no
// display either.
QTEST_GUILESS_MAIN(ClaudeHookModeTest)
#include "ClaudeHookModeTest.moc"
