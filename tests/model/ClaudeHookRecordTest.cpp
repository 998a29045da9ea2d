/*
 * Checks what the hook's writer leaves on disk when it is handed one event on a file descriptor, a
 * folder path and a clock. The helpers build events, feed them through a real descriptor and work
 * out the expected file name, so the tests see the writer only through the folder. The tests cover
 * the record's content and the limits on input, the moment the clock is read, which folders are
 * accepted, and the clean-up of old temporary files. Each test works in a temporary directory of
 * its own, so no records carry over from one run to the next.
 */
#include "model/usage/ClaudeHookRecord.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

using namespace Qt::StringLiterals;

namespace {

// 2026-03-10 12:00:00.123 UTC.
constexpr std::int64_t hookTestNow = 1'773'144'000'123;

// `members` is pasted in as raw JSON after a comma, so it must hold at least one member and be
// escaped already; an empty value would leave a trailing comma and make the event invalid.
QByteArray hookTestEvent(const QByteArray &members)
{
    return "{\"session_id\":\"s\",\"hook_event_name\":\"PreToolUse\"," + members + '}';
}

// Runs the hook's writer on `input` read from a file, as Claude Code's pipe hands it over.
void hookTestRun(const QByteArray &input, const QString &folder)
{
    // The input file lives in a directory apart from `folder`, so it can't turn up in the listings
    // the tests compare.
    QTemporaryDir scratch;
    QFile file(scratch.filePath(u"event"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(input), input.size());
    // Closing flushes Qt's buffer; the descriptor opened next would otherwise see a short or empty
    // file.
    file.close();
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // The clock is a fixed function, so the time in the record can be compared exactly. The
    // QVERIFY checks above return only from this helper: the test is marked failed, but its caller
    // goes on.
    ClaudeHookRecord::writeEvent(fd, QFile::encodeName(folder).constData(), [] { return hookTestNow; });
    ::close(fd);
}

// The smallest event used here that still yields a record; its session is "s", which is what
// hookTestName() hashes.
const QByteArray hookTestStop = R"({"session_id":"s","hook_event_name":"Stop"})"_ba;

// The record's name for session "s": the 64 lower-case hex digits of the SHA-256 digest, then
// ".json".
QString hookTestName()
{
    return QString::fromLatin1(QCryptographicHash::hash("s", QCryptographicHash::Sha256).toHex())
        + ".json"_L1;
}

// Creates an empty file and sets its access and modification times back. The age counts from the
// system clock, not from hookTestNow.
void hookTestTouch(const QString &path, int secondsAgo)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is closed before its times are set, so that nothing done through this handle can
    // change them afterwards.
    file.close();
    const time_t then = ::time(nullptr) - secondsAgo;
    const utimbuf times { then, then };
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

class ClaudeHookRecordTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the hook writes for each input: the file named after the session's digest, holding
    // the state, the tool name as UTF-16 (a lone surrogate kept) and the time.
    void writesTheRecordOfAnEvent_data()
    {
        // An event goes in as bytes, not as a QString, because some rows are invalid UTF-8 or
        // depend on an exact byte count.
        QTest::addColumn<QByteArray>("input");
        // When this is false the folder must hold no file, and the three columns after it are not
        // looked at.
        QTest::addColumn<bool>("written");
        // The session id's bytes as they are hashed; a lone surrogate is hashed as "?".
        QTest::addColumn<QByteArray>("session");
        // The rows pin the mapping from event to state: SessionStart and Stop give "idle",
        // PreToolUse gives "tool" and PostToolUseFailure gives "thinking".
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("tool");

        QTest::newRow("session start") << R"({"session_id":"abc","hook_event_name":"SessionStart"})"_ba
                                       << true << "abc"_ba << u"idle"_s << QString();
        QTest::newRow("tool use") << hookTestEvent(R"("tool_name":"Bash")") << true << "s"_ba << u"tool"_s
                                  << u"Bash"_s;
        // Members the record doesn't use, with nested objects, escapes and several forms of
        // number, must be read past without harm to the three that matter.
        QTest::newRow("as Claude Code sends it")
            << QByteArray("{\"session_id\":\"0b5c9a9e-1f7e-4c4e-9d3a-6f1f6c1d2e3f\","
                          "\"transcript_path\":\"/home/u/.claude/projects/p/t.jsonl\",\"cwd\":\"/home/u/p\","
                          "\"permission_mode\":\"default\",\"hook_event_name\":\"PostToolUseFailure\","
                          "\"tool_name\":\"Edit\",\"tool_input\":{\"file_path\":\"/home/u/p/a.txt\","
                          "\"old_string\":\"x\\ny\",\"new_string\":\"\\u00e9\\t\\\"q\\\"\"},"
                          "\"tool_response\":{\"success\":false,\"lines\":[1,2.5,-3e2,null,true]}}")
            << true << "0b5c9a9e-1f7e-4c4e-9d3a-6f1f6c1d2e3f"_ba << u"thinking"_s << u"Edit"_s;
        // A tool name of the wrong type doesn't refuse the event; the record is written with its
        // "tool" member reading as an empty string.
        QTest::newRow("tool name not a string")
            << hookTestEvent(R"("tool_name":null)") << true << "s"_ba << u"tool"_s << QString();
        QTest::newRow("escaped and non-ASCII")
            << QByteArray("{\"session_id\":\"\\u00e9\\u20ac\",\"hook_event_name\":\"Stop\","
                          "\"tool_name\":\"a\\\"b\\\\c\\u00e9\\ud83d\\ude00\\u2028\"}")
            << true << "\xc3\xa9\xe2\x82\xac"_ba << u"idle"_s << u"a\"b\\c\u00e9\U0001F600\u2028"_s;
        // A well-formed event of a kind that has no state leaves no record at all, not one with an
        // empty state.
        QTest::newRow("unknown event") << R"({"session_id":"s","hook_event_name":"Notification"})"_ba << false
                                       << QByteArray() << QString() << QString();
        QTest::newRow("not an object") << R"(["s"])"_ba << false << QByteArray() << QString() << QString();

        // The bounded read: up to 2,000,000 bytes are taken, one more is not.
        const QByteArray stop = R"({"session_id":"s","hook_event_name":"Stop"})"_ba;
        // Blanks after the closing brace keep the JSON valid, so the size alone decides between
        // this row and the next.
        QTest::newRow("2,000,000 bytes")
            << stop + QByteArray(2'000'000 - stop.size(), ' ') << true << "s"_ba << u"idle"_s << QString();
        QTest::newRow("2,000,001 bytes") << stop + QByteArray(2'000'001 - stop.size(), ' ') << false
                                         << QByteArray() << QString() << QString();
        // The event with an empty "content" measures the fixed part; adding 2,000,000 minus its
        // size in x's makes the whole input exactly 2,000,000 bytes.
        const QByteArray filler = hookTestEvent(R"("tool_name":"Read","content":"")");
        QTest::newRow("2,000,000 bytes in a string") << hookTestEvent(
            R"("tool_name":"Read","content":")" + QByteArray(2'000'000 - filler.size(), 'x') + '"')
                                                     << true << "s"_ba << u"tool"_s << u"Read"_s;

        // Lone surrogates, as JavaScript's JSON.stringify writes them.
        QTest::newRow("lone surrogate in the session")
            << R"({"session_id":"a\ud800b","hook_event_name":"Stop"})"_ba << true << "a?b"_ba << u"idle"_s
            << QString();
        // A low surrogate, a high one followed by "A" and a high one at the end are all unpaired
        // and must stay as they are, distinct from the real U+FFFD between them. The expected
        // literal is split before "A" because a \x escape would take that letter as another hex
        // digit.
        QTest::newRow("lone surrogates in the tool name")
            << hookTestEvent(R"("tool_name":"x\udc00\ud83d\u0041\ufffd\ud800")") << true << "s"_ba
            << u"tool"_s
            << u"x\xDC00\xD83D"
               "A\uFFFD\xD800"_s;
        // Unpaired surrogates in an unrelated key and value don't refuse the event, and the proper
        // pair in the tool name still decodes to one character.
        QTest::newRow("lone surrogate elsewhere")
            << hookTestEvent(R"("\ud800":"\udfff\ufffd","tool_name":"\ufffd\ud83d\ude00")") << true << "s"_ba
            << u"tool"_s << u"\uFFFD\U0001F600"_s;
        // The raw bytes ed a0 80 would encode U+D800, which UTF-8 forbids. Unlike the escaped form
        // above, they refuse the whole event.
        QTest::newRow("encoded surrogate") << hookTestEvent("\"tool_name\":\"\xed\xa0\x80\"") << false
                                           << QByteArray() << QString() << QString();

        // Nesting: 1,024 containers in all (the event's own object counts) are taken.
        const auto nested = [](int depth) {
            // Gives `depth` arrays inside the event's object, so depth + 1 containers: 1023 makes
            // 1,024 and 1024 makes 1,025.
            return hookTestEvent(R"("a":)" + QByteArray(depth, '[') + QByteArray(depth, ']'));
        };
        QTest::newRow("1,024 deep") << nested(1023) << true << "s"_ba << u"tool"_s << QString();
        QTest::newRow("1,025 deep") << nested(1024) << false << QByteArray() << QString() << QString();
        QByteArray objects;
        // Opens 1,023 objects around the value 1; with the event's own object that is again 1,024,
        // so objects count towards the limit as arrays do.
        for (int i = 0; i < 1023; ++i) {
            objects += "{\"a\":";
        }
        objects += "1" + QByteArray(1023, '}');
        QTest::newRow("1,024 deep in objects")
            << hookTestEvent("\"o\":" + objects) << true << "s"_ba << u"tool"_s << QString();
        // One million bytes is within the size bound, so it isn't the size that refuses this
        // input.
        QTest::newRow("very deep") << QByteArray(1'000'000, '[') << false << QByteArray() << QString()
                                   << QString();

        // Numbers are read whatever their size, as long as a double holds them.
        QTest::newRow("big integers") << hookTestEvent(
            R"("a":9007199254740993,"b":12345678901234567890,"c":-9223372036854775809,"d":123456789012345678901234567890,"tool_name":"T")")
                                      << true << "s"_ba << u"tool"_s << u"T"_s;
        // The largest double is about 1.8e308, so 1e400 can't be held and the event is refused,
        // even though the number sits in a member the record doesn't use.
        QTest::newRow("beyond a double")
            << hookTestEvent(R"("a":1e400)") << false << QByteArray() << QString() << QString();
    }
    void writesTheRecordOfAnEvent()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, written);
        QFETCH(QByteArray, session);
        QFETCH(QString, state);
        QFETCH(QString, tool);
        QTemporaryDir dir;
        // The folder doesn't exist yet; the writer has to make it.
        const QString folder = dir.filePath(u"ClaudeActivity"_s);
        hookTestRun(input, folder);
        // Hidden files are listed too, because temporary files start with a dot and one left
        // behind must fail the comparison. A folder that was never made also lists as empty.
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (!written) {
            QVERIFY(files.isEmpty());
            return;
        }
        const QString digest
            = QString::fromLatin1(QCryptographicHash::hash(session, QCryptographicHash::Sha256).toHex());
        // Comparing the whole list proves that the record is there and that nothing lies beside
        // it.
        QCOMPARE(files, QStringList { digest + ".json"_L1 });
        QFile file(folder + u'/' + files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
        // QJsonObject returns its keys sorted, so the expected names stand in alphabetical order.
        // "tool" is present even when the event names none.
        QCOMPARE(record.keys(), (QStringList { u"session"_s, u"state"_s, u"time"_s, u"tool"_s }));
        // The record carries the digest, not the session id itself.
        QCOMPARE(record.value("session"_L1).toString(), digest);
        QCOMPARE(record.value("state"_L1).toString(), state);
        QCOMPARE(record.value("tool"_L1).toString(), tool);
        QVERIFY(record.value("time"_L1).isDouble());
        // The time is in seconds since 2001-01-01 UTC: 1,773,144,000.123 - 978,307,200 =
        // 794,836,800.123. QCOMPARE allows doubles a relative error of 1e-12, here about 0.0008,
        // so a record one millisecond off still fails.
        QCOMPARE(record.value("time"_L1).toDouble(), 794'836'800.123);
    }

    // Claude Code may send an event slowly; the record carries the time it arrived whole, not
    // the time the hook started reading.
    void stampsTheEventOnceItIsRead()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"ClaudeActivity"_s);
        int pipe[2];
        QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
        std::atomic<bool> sent = false;
        std::atomic<bool> stampedAfterInput = false;
        // The writer runs on a second thread, since it has to wait on the pipe while this thread
        // sends the event in two parts.
        std::thread hook([&] {
            ClaudeHookRecord::writeEvent(pipe[0], QFile::encodeName(folder).constData(), [&] {
                // Notes whether the whole event had been sent at the moment the writer asked for
                // the time.
                stampedAfterInput = sent.load();
                return hookTestNow;
            });
        });
        const QByteArray event = hookTestStop;
        QCOMPARE(::write(pipe[1], event.constData(), 10), 10);
        // The pause gives the writer time to take the first 10 bytes; one that read the clock at
        // the start would do so now, with `sent` still false.
        QThread::msleep(100);
        QCOMPARE(::write(pipe[1], event.constData() + 10, size_t(event.size() - 10)), event.size() - 10);
        // Set before the write end is closed: the writer can see the end of the input only after
        // that close, so a clock read after the end finds true.
        sent = true;
        ::close(pipe[1]);
        // Joining first makes sure the record is finished and the read end is no longer in use
        // when it is closed.
        hook.join();
        ::close(pipe[0]);
        QVERIFY(QFileInfo::exists(folder + u'/' + hookTestName()));
        QVERIFY(stampedAfterInput);
    }

    // The records folder must be this user's folder, no link, and no one else may write into it:
    // otherwise nothing is written there, nor through it.
    void writesOnlyIntoAFolderOfItsOwn_data()
    {
        // Empty leaves the folder to the writer; "mode:" is followed by octal permissions; "link"
        // and "owner" pick the other two cases.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("written");
        QTest::newRow("made by the hook") << QString() << true;
        QTest::newRow("owner only") << u"mode:0700"_s << true;
        // Others may read the folder, but only its owner can add or replace files in it, which is
        // what counts.
        QTest::newRow("readable by the group") << u"mode:0750"_s << true;
        QTest::newRow("writable by the group") << u"mode:0770"_s << false;
        QTest::newRow("writable by anyone") << u"mode:0777"_s << false;
        // The sticky bit stops others from removing files they don't own, but they can still
        // create new ones, so the folder is refused.
        QTest::newRow("writable by anyone, sticky") << u"mode:01777"_s << false;
        QTest::newRow("a link to a folder") << u"link"_s << false;
        QTest::newRow("another user's") << u"owner"_s << false;
    }
    void writesOnlyIntoAFolderOfItsOwn()
    {
        QFETCH(QString, setup);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"ClaudeActivity"_s);
        const QString real = dir.filePath(u"real"_s);
        const QByteArray native = QFile::encodeName(folder);
        if (setup.startsWith("mode:"_L1)) {
            QVERIFY(QDir().mkdir(folder));
            // mid(5) drops "mode:" and the rest is read in base 8, so "0750" becomes 0750. A
            // separate chmod is used because it isn't reduced by the umask, as a mode given at
            // creation is.
            QCOMPARE(::chmod(native.constData(), mode_t(setup.mid(5).toUInt(nullptr, 8))), 0);
        } else if (setup == "link"_L1) {
            // The target is an ordinary folder of this user, so the link is what sets this case
            // apart.
            QVERIFY(QDir().mkdir(real));
            QVERIFY(QFile::link(real, folder));
        } else if (setup == "owner"_L1) {
            QVERIFY(QDir().mkdir(folder));
            // Changing a folder's owner needs privileges; without them the case can't be set up
            // and the row is skipped instead of failing.
            if (::chown(native.constData(), 65534, 65534) != 0) {
                QSKIP("Only root can give a folder to another user.");
            }
        }
        hookTestRun(hookTestStop, folder);
        // The check follows links, so a record written through the link would count as existing
        // and fail that row.
        QCOMPARE(QFileInfo::exists(folder + u'/' + hookTestName()), written);
        // Guards the link's target. In the other rows `real` doesn't exist, so its listing is
        // empty and the check holds.
        QVERIFY(QDir(real).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // A hook stopped between making its temporary file and renaming it leaves the file; the next
    // hook removes those older than a minute, and nothing else.
    void removesItsOwnLeftovers()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"ClaudeActivity"_s);
        QVERIFY(QDir().mkdir(folder));
        // Without this the umask might leave the folder writable by the group, and the writer
        // would refuse it before removing anything.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // 64 letters "a" have the form of a hex digest but belong to another session than "s", so
        // the new record can't overwrite the old one.
        const QString digest = QString(64, u'a');
        // The form of a leftover: a dot, the record's name, another dot and six characters.
        const QString old = u"."_s + digest + u".json.Ab12Cd"_s;
        const QString recent = u"."_s + digest + u".json.Xy34Zw"_s;
        const QString otherName = u".notes.json.Ab12Cd"_s;
        const QString record = digest + u".json"_s;
        // 120 seconds is past the one-minute limit and 10 is within it. Of these four files only
        // the first has both the form and the age.
        hookTestTouch(folder + u'/' + old, 120);
        hookTestTouch(folder + u'/' + recent, 10);
        hookTestTouch(folder + u'/' + otherName, 120);
        hookTestTouch(folder + u'/' + record, 120);
        // An entry with a leftover's name that is a folder must stay as well.
        QVERIFY(QDir(folder).mkdir(u"."_s + digest + u".json.Fo1der"_s));

        hookTestRun(hookTestStop, folder);
        // Only `old` is missing here; the record of this run's own event is added.
        QStringList expected { recent, otherName, record, u"."_s + digest + u".json.Fo1der"_s,
                               hookTestName() };
        // Both lists are sorted the same way, because the order of entryList need not match
        // QString's own comparison.
        expected.sort();
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, expected);
    }
};

QTEST_GUILESS_MAIN(ClaudeHookRecordTest)
#include "ClaudeHookRecordTest.moc"
