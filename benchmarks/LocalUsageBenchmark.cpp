// Times the local AI usage readers. hookMode: one run of the program's Claude hook mode as
// Claude Code starts it (the `halvorn` launcher, which loads no Qt), from the start of the
// process to its end, with one event on standard input; startTrue: /bin/true started the same
// way, what any process costs here. claudeRead/N: the Claude activity reader over a
// folder of N record files (at most 1,000 of them from the last day, the rest older). geminiRead: the Gemini
// history reader at its limits, 2,000 recordings of 16,000 bytes (32,000,000 bytes). openCodeRead: the
// OpenCode reader over a database at the row cap of 100,000 assistant messages. Run:
// build/benchmarks/local_usage_benchmark

#include "services/usage/ClaudeActivity.h"
#include "services/usage/GeminiHistory.h"
#include "services/usage/LocalUsageDatabase.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const QDateTime localBenchNow = QDateTime::currentDateTimeUtc();

void localBenchWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

// Runs the hook mode once with the event on its standard input and waits for it; with no folder,
// /bin/true in its place.
void localBenchHook(const QByteArray &folder)
{
    int input[2];
    if (::pipe(input) != 0) {
        qFatal("no pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    char halvorn[] = HALVORN_EXECUTABLE;
    char truth[] = "/bin/true";
    char *program = folder.isEmpty() ? truth : halvorn;
    char hook[] = "--claude-hook";
    QByteArray path = folder;
    char *arguments[] = { program, hook, path.data(), nullptr };
    pid_t child = 0;
    if (posix_spawn(&child, program, &actions, nullptr, arguments, environ) != 0) {
        qFatal("cannot start %s", program);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    const char event[] = R"({"session_id":"bench","hook_event_name":"PreToolUse","tool_name":"Bash"})";
    // /bin/true may be gone before it is written to.
    if (::write(input[1], event, sizeof event - 1) < 0 && program == halvorn) {
        qFatal("cannot write the event");
    }
    ::close(input[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
}

void hookMode(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("ClaudeActivity")));
    for (auto _ : state) {
        localBenchHook(folder);
    }
}
BENCHMARK(hookMode)->Unit(benchmark::kMillisecond)->UseRealTime();

void startTrue(benchmark::State &state)
{
    ::signal(SIGPIPE, SIG_IGN);
    for (auto _ : state) {
        localBenchHook({});
    }
}
BENCHMARK(startTrue)->Unit(benchmark::kMillisecond)->UseRealTime();

void claudeRead(benchmark::State &state)
{
    QTemporaryDir dir;
    const int files = int(state.range(0));
    for (int i = 0; i < files; ++i) {
        // Up to 1,000 sessions of the last day; older ones are read and left out.
        const qint64 age = i < ClaudeActivity::mostRecords ? 60 + i : ClaudeActivity::ageWindowSeconds + i;
        const ClaudeActivityRecord record { QStringLiteral("%1").arg(i, 64, 10, QLatin1Char('0')),
                                            i % 3 == 0 ? QStringLiteral("tool") : QStringLiteral("idle"),
                                            QStringLiteral("Bash"), localBenchNow.addSecs(-age) };
        localBenchWrite(dir.filePath(record.session + QStringLiteral(".json")), record.encoded());
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClaudeActivity::read(dir.path(), localBenchNow));
    }
}
BENCHMARK(claudeRead)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void geminiRead(benchmark::State &state)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("chats"));
    const qint64 size = GeminiHistory::mostBytes / GeminiHistory::mostFiles;
    for (int i = 0; i < GeminiHistory::mostFiles; ++i) {
        QByteArray recording = "{\"sessionId\":\"s" + QByteArray::number(i) + "\",\"messages\":[";
        for (int m = 0; m < 60; ++m) {
            recording += (m ? "," : "") + QByteArray(R"({"type":"gemini","id":")") + QByteArray::number(m)
                + R"(","timestamp":")" + localBenchNow.addSecs(-60 * m).toString(Qt::ISODate).toUtf8()
                + R"(","tokens":{"total":1200,"input":1000,"output":200}})";
        }
        recording += "]}";
        recording.append(QByteArray(size - recording.size(), ' '));
        localBenchWrite(dir.filePath(QStringLiteral("chats/session-%1.json").arg(i)), recording);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(GeminiHistory::read(dir.path(), localBenchNow, QTimeZone::systemTimeZone()));
    }
}
BENCHMARK(geminiRead)->Unit(benchmark::kMillisecond);

void openCodeRead(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("opencode.db")));
    sqlite3 *db = nullptr;
    sqlite3_open(path.constData(), &db);
    const QByteArray make
        = "CREATE TABLE message(id TEXT, data TEXT);"
          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
          "INSERT INTO message SELECT 'm' || x, json_object('role', 'assistant', 'modelID', "
          "'gemini-2.5-pro', 'time', json_object('created', "
        + QByteArray::number(localBenchNow.toMSecsSinceEpoch())
        + " - x * 1000), 'tokens', json_object('input', 1000, 'output', 200, 'cache', json_object('read', "
          "10, "
          "'write', 0)), 'parts', 'not selected') FROM c;";
    if (sqlite3_exec(db, make.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        qFatal("cannot make the database");
    }
    sqlite3_close(db);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalUsageDatabase::openCode(QFile::decodeName(path), localBenchNow,
                                                              QTimeZone::systemTimeZone()));
    }
}
BENCHMARK(openCodeRead)->Unit(benchmark::kMillisecond);

} // namespace
