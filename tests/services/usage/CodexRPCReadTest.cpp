#include "services/usage/CodexRPCRead.h"

#include "model/common/DomainError.h"
#include "services/connection/Cancellation.h"
#include "support/Files.h"
#include "support/ReadingOutcome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The rate-limit answer of the fake tools: 25% and 10% used.
const QByteArray rpcLimits
    = R"({"id":2,"result":{"rateLimits":{"primary":{"usedPercent":25,"windowDurationMins":300},"secondary":{"usedPercent":10,"windowDurationMins":10080}}}})";

struct RpcOutcome
{
    QJsonValue result;
    QString failure;
    bool cancelled = false;
};

RpcOutcome rpcRun(const QString &path, std::chrono::milliseconds timeout, bool cancelFirst = false)
{
    CodexRPCRead reader;
    if (cancelFirst) {
        reader.cancel();
    }
    RpcOutcome outcome;
    try {
        outcome.result = reader.run(path, timeout);
    } catch (const DomainError &error) {
        outcome.failure = error.message();
    } catch (const TaskCancelled &) {
        outcome.cancelled = true;
    }
    return outcome;
}

// Whether the process is gone and reaped: a zombie still has its /proc folder.
bool rpcProcessGone(const QByteArray &pid)
{
    return !pid.isEmpty() && !QFile::exists(u"/proc/"_s + QString::fromLatin1(pid.trimmed()));
}

// Whether the process is gone or only waits to be reaped by whoever took it over.
bool rpcProcessEnded(const QByteArray &pid)
{
    QFile stat(u"/proc/"_s + QString::fromLatin1(pid.trimmed()) + u"/stat"_s);
    if (pid.trimmed().isEmpty() || !stat.open(QIODevice::ReadOnly)) {
        return !pid.trimmed().isEmpty();
    }
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

// The session a process leads or belongs to, from its stat line.
QByteArray rpcSessionOf(const QByteArray &pid)
{
    QFile stat(u"/proc/"_s + QString::fromLatin1(pid.trimmed()) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(3);
}

} // namespace

class CodexRPCReadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        QDir(m_folder.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder.path()));
    }

    // The whole exchange: what the dock writes, in order and in its form, and the answer it reads
    // among the tool's log text and notifications, a line split across writes and bytes after it.
    void readsTheRateLimits()
    {
        const QString codex
            = tool(u"\n"
                   u"[ \"$1|$2|$3|$#\" = \"app-server|--listen|stdio://|3\" ] || exit 3\n"
                   u"pwd > \"$DIR/cwd\"\n"
                   u"echo 'Starting app server'\n"
                   u"echo\n"
                   u"echo '{\"method\":\"account/updated\",\"params\":{}}'\n"
                   u"read -r line; printf '%s\\n' \"$line\" > \"$DIR/sent\"\n"
                   u"echo '{\"id\":1,\"result\":{\"userAgent\":\"codex\"}}'\n"
                   u"read -r line; printf '%s\\n' \"$line\" >> \"$DIR/sent\"\n"
                   u"read -r line; printf '%s\\n' \"$line\" >> \"$DIR/sent\"\n"
                   u"printf '%s' '{\"id\":2,\"res'; sleep 0.1\n"
                   u"printf '%s\\n%s\\n' 'ult\":{\"rateLimits\":{\"primary\":{\"usedPercent\":25}}}}' "
                   u"'{\"id\":2,\"result\":null}'\n"
                   u"exec sleep 30\n"
                   u""_s);
        const RpcOutcome outcome = rpcRun(codex, 25s);
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.result.toObject()
                     .value("rateLimits")
                     .toObject()
                     .value("primary")
                     .toObject()
                     .value("usedPercent"),
                 QJsonValue(25));
        const QList<QByteArray> sent = readFile(file(u"sent"_s)).split('\n');
        QCOMPARE(sent.size(), 4);
        const QJsonObject initialize = QJsonDocument::fromJson(sent.at(0)).object();
        QCOMPARE(initialize.value("id"), QJsonValue(1));
        QCOMPARE(initialize.value("method"), QJsonValue(u"initialize"_s));
        QCOMPARE(initialize.value("params").toObject(),
                 (QJsonObject { { "clientInfo",
                                  QJsonObject { { "name", "halvorn_usage" },
                                                { "title", "Halvorn Usage" },
                                                { "version", "0.2.0" } } } }));
        QVERIFY(!initialize.contains("jsonrpc"));
        QCOMPARE(QJsonDocument::fromJson(sent.at(1)).object(),
                 (QJsonObject { { "method", "initialized" }, { "params", QJsonObject() } }));
        QCOMPARE(QJsonDocument::fromJson(sent.at(2)).object(),
                 (QJsonObject { { "id", 2 }, { "method", "account/rateLimits/read" } }));
        QCOMPARE(QString::fromLocal8Bit(readFile(file(u"cwd"_s)).trimmed()),
                 QDir(QDir::tempPath()).canonicalPath());
        // Stopped and reaped once the run is over.
        QVERIFY(rpcProcessGone(readFile(file(u"pid"_s))));
    }

    void endsWithTheToolsFailure_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("failure");
        const QString signIn
            = u"Codex could not read usage. Sign in to Codex with your ChatGPT account, then reconnect."_s;
        QTest::newRow("error on initialize")
            << u"read -r line; echo '{\"id\":1,\"error\":{\"code\":-1}}'\n"
               u"read -r line && printf '%s\\n' \"$line\" > \"$DIR/more\"; exec sleep 30"_s
            << 25000 << signIn;
        QTest::newRow("null error on the limits")
            << u"read -r l; echo '{\"id\":1,\"result\":{}}'; read -r l; read -r l; echo '{\"id\":2,\"error\":null,\"result\":{}}'; exec sleep 30"_s
            << 25000 << signIn;
        QTest::newRow("id 2 without result waits on")
            << u"read -r l; echo '{\"id\":1,\"result\":{}}'; read -r l; read -r l; echo '{\"id\":2}'; exec sleep 30"_s
            << 1000
            << u"Codex did not return usage within 1 seconds. Check your CLI installation and sign-in."_s;
        QTest::newRow("id as text is no answer")
            << u"read -r l; echo '{\"id\":\"1\",\"error\":{}}'; echo '{\"id\":1.5,\"error\":{}}'; exec sleep 30"_s
            << 1000
            << u"Codex did not return usage within 1 seconds. Check your CLI installation and sign-in."_s;
        QTest::newRow("exits at once")
            << u"exit 0"_s << 25000
            << u"Codex did not return usage within 25 seconds. Check your CLI installation and sign-in."_s;
        QTest::newRow("closes its output")
            << u"exec >&-; exec sleep 30"_s << 25000
            << u"Codex did not return usage within 25 seconds. Check your CLI installation and sign-in."_s;
        QTest::newRow("line of the size limit")
            << u"head -c 1999999 /dev/zero | tr '\\0' x; echo; sleep 0.2; read -r l; echo '{\"id\":1}'; read -r l; read -r l; echo '%1'"_s
                   .arg(QString::fromLatin1(rpcLimits))
            << 25000 << QString();
        QTest::newRow("a byte more") << u"head -c 2000000 /dev/zero | tr '\\0' x; echo; exec sleep 30"_s
                                     << 25000 << u"The Codex response exceeded the size limit."_s;
    }
    void endsWithTheToolsFailure()
    {
        QFETCH(QString, script);
        QFETCH(int, timeoutMs);
        QFETCH(QString, failure);
        QElapsedTimer elapsed;
        elapsed.start();
        const RpcOutcome outcome = rpcRun(tool(script), std::chrono::milliseconds(timeoutMs));
        QCOMPARE(outcome.failure, failure);
        // Failures other than the deadline come as soon as they are known.
        if (timeoutMs > 1000) {
            QVERIFY(elapsed.elapsed() < timeoutMs / 2);
        }
        QVERIFY(!QFile::exists(file(u"more"_s)));
        QVERIFY(rpcProcessGone(readFile(file(u"pid"_s))));
    }

    // A second answer to the initialize request does not send the follow-up again.
    void followsUpOnce()
    {
        const QString codex
            = tool(u"read -r l; echo '{\"id\":1}'; echo '{\"id\":1}'\n"
                   u"read -r a; read -r b\n"
                   u"if read -r -t 0.5 extra; then printf '%s\\n' \"$extra\" > \"$DIR/more\"; fi\n"
                   u"echo '%1'; exec sleep 30"_s.arg(QString::fromLatin1(rpcLimits)));
        QCOMPARE(rpcRun(codex, 25s).failure, QString());
        QVERIFY(!QFile::exists(file(u"more"_s)));
    }

    // A tool that has stopped reading before the follow-up is written fails the write, said in
    // words, never a SIGPIPE that ends the dock.
    void survivesAToolThatExitsAtOnce()
    {
        const QString codex = tool(u"exec 0<&-; echo '{\"id\":1}'; exit 0"_s);
        for (int run = 0; run < 5; ++run) {
            QCOMPARE(rpcRun(codex, 25s).failure,
                     u"The Codex tool stopped before it took the request. Check your CLI installation and "
                     u"sign-in."_s);
        }
    }

    // By the time the reading's caller has its answer the tool has been told to end: a tool that
    // holds the request back has it waiting.
    void asksTheToolToEndBeforeAnswering()
    {
        // Python, since a shell cannot hold a signal back.
        const QByteArray program = "import signal, sys, time\n"
                                   "signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGTERM])\n"
                                   "sys.stdin.readline()\n"
                                   "print('{\"id\":1}', flush=True)\n"
                                   "sys.stdin.readline()\n"
                                   "sys.stdin.readline()\n"
                                   "print(r'"
            + rpcLimits
            + "', flush=True)\n"
              "time.sleep(30)\n";
        QVERIFY(writeFile(file(u"tool.py"_s), program));
        const QString codex = tool(u"exec python3 \"$DIR/tool.py\""_s);
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(CodexRPCRead::read(codex)));
        QCOMPARE(outcome.failure, QString());
        QFile status(u"/proc/"_s + QString::fromLatin1(readFile(file(u"pid"_s)).trimmed()) + u"/status"_s);
        QVERIFY(status.open(QIODevice::ReadOnly));
        quint64 pending = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("SigPnd:") || line.startsWith("ShdPnd:")) {
                pending |= line.mid(7).trimmed().toULongLong(nullptr, 16);
            }
        }
        QVERIFY(pending & (quint64(1) << (SIGTERM - 1)));
        QTRY_VERIFY_WITH_TIMEOUT(rpcProcessGone(readFile(file(u"pid"_s))), 5000);
    }

    void startsNothingItShouldNot()
    {
        const QString codex = tool(u"touch \"$DIR/started\"; exec sleep 30"_s);
        QVERIFY(rpcRun(codex, 25s, true).cancelled);
        QVERIFY(!QFile::exists(file(u"started"_s)));

        QCOMPARE(::chmod(QFile::encodeName(codex).constData(), 0770), 0);
        QCOMPARE(rpcRun(codex, 25s).failure,
                 u"Other users can change the Codex executable. Remove its group and "
                 "world write permission, or choose another one."_s);
        // The path is checked before the cancellation.
        QCOMPARE(rpcRun(QString(), 25s, true).failure,
                 u"Select the installed Codex executable in Connection Settings."_s);
        QVERIFY(!QFile::exists(file(u"started"_s)));
    }

    void readsTheWidgetsValue()
    {
        const QString codex = tool(u"read -r l; echo '{\"id\":1}'; read -r l; read -r l; echo '%1'"_s.arg(
            QString::fromLatin1(rpcLimits)));
        const ReadingOutcome outcome = QCoro::waitFor(readingOutcome(CodexRPCRead::read(codex)));
        QCOMPARE(outcome.failure, QString());
        QCOMPARE(outcome.value.value, u"75%"_s);
        QCOMPARE(outcome.value.subtitle, u"Remaining · codex · 5h"_s);
        QCOMPARE(outcome.value.usageWindows.size(), 2);
        QTRY_VERIFY(rpcProcessGone(readFile(file(u"pid"_s))));
    }

    // Cancelling ends the read without waiting for the silent tool, which is stopped and reaped;
    // one that ignores the request to terminate is killed.
    void cancelStopsTheTool_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("silent") << u"read -r l; exec sleep 30"_s;
        QTest::newRow("ignores SIGTERM") << u"trap '' TERM; read -r l; exec sleep 30"_s;
    }
    void cancelStopsTheTool()
    {
        QFETCH(QString, script);
        const QString codex = tool(script);
        const auto cancellation = std::make_shared<Cancellation>();
        QCoro::Task<ReadingOutcome> reading = readingOutcome(CodexRPCRead::read(codex, cancellation));
        QTRY_VERIFY(!readFile(file(u"pid"_s)).isEmpty());
        const QByteArray pid = readFile(file(u"pid"_s));
        QVERIFY(!rpcProcessGone(pid));
        QElapsedTimer elapsed;
        elapsed.start();
        cancellation->cancel();
        const ReadingOutcome outcome = QCoro::waitFor(std::move(reading));
        QVERIFY(outcome.cancelled);
        // Far from the read's 25 seconds.
        QVERIFY(elapsed.elapsed() < 5000);
        QTRY_VERIFY(rpcProcessGone(pid));
    }

    // Cancelling stops everything the tool started: a child of its own, one that ignores the
    // request to terminate, and one that went off into a session of its own.
    void cancelStopsWhatTheToolStarted()
    {
        const QString codex = tool(u"sleep 30 & echo $! > \"$DIR/plain\"\n"
                                   "( trap '' TERM; exec sleep 30 ) & echo $! > \"$DIR/stubborn\"\n"
                                   "setsid sleep 30 & echo $! > \"$DIR/session\"\n"
                                   "read -r l; exec sleep 30"_s);
        const auto cancellation = std::make_shared<Cancellation>();
        QCoro::Task<ReadingOutcome> reading = readingOutcome(CodexRPCRead::read(codex, cancellation));
        const QStringList started { u"pid"_s, u"plain"_s, u"stubborn"_s, u"session"_s };
        QTRY_VERIFY(std::all_of(started.cbegin(), started.cend(),
                                [&](const QString &name) { return !readFile(file(name)).isEmpty(); }));
        // The one in a session of its own has left before its pid is noted.
        QTRY_VERIFY(rpcSessionOf(readFile(file(u"session"_s))) == readFile(file(u"session"_s)).trimmed());
        cancellation->cancel();
        QVERIFY(QCoro::waitFor(std::move(reading)).cancelled);
        for (const QString &name : started) {
            QTRY_VERIFY2(rpcProcessEnded(readFile(file(name))), qPrintable(name));
        }
    }

private:
    // A fake tool: a shell script that notes its process id and then runs `body`, with DIR set to
    // the test's folder.
    QString tool(const QString &body)
    {
        const QString path = m_folder.filePath(u"codex"_s);
        const QString script
            = u"#!/bin/bash\nDIR='%1'\necho $$ > \"$DIR/pid.part\"; mv \"$DIR/pid.part\" \"$DIR/pid\"\n%2\n"_s
                  .arg(m_folder.path(), body);
        QFile::remove(path);
        if (!writeFile(path, script.toUtf8()) || ::chmod(QFile::encodeName(path).constData(), 0700) != 0) {
            return QString();
        }
        return path;
    }
    QString file(const QString &name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(CodexRPCReadTest)
#include "CodexRPCReadTest.moc"
