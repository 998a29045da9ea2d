/*
 * Tests both ends of Claude activity tracking: the hook side, which turns an event into a small
 * JSON record file per session, and the reader, which turns a folder of such files into a headline
 * and rows. The hook has its own JSON reading, hashing and character cutting, so many rows run the
 * same input through Qt as a reference and demand an equal result. Every record time and age is
 * counted from one fixed instant, passed in directly or through a manual clock. Tests that touch
 * files work in temporary folders of their own.
 */
#include "services/usage/ClaudeActivity.h"

#include "model/common/DomainError.h"
#include "model/usage/ClaudeHookRecord.h"
#include "support/ManualClock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The fixed present of all tests, in UTC. Ages near a limit, such as 86,399 seconds, would be
// unreliable against the real clock.
const QDateTime claudeTestNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// A session is known by the SHA-256 of its id in lower-case hex, which is always 64 characters and
// therefore fit for a file name whatever the id contains.
QString claudeTestSession(const QByteArray &id)
{
    return QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex());
}

// A record file as the hook mode writes it, `ageSeconds` before claudeTestNow.
void claudeTestWrite(const QString &folder, const QString &name, const QString &state, double ageSeconds,
                     const QString &tool = {})
{
    // Here the name is used as the session directly, without hashing, so tests can recognise their
    // rows by short ids. A negative age puts the record after claudeTestNow.
    const ClaudeActivityRecord record { name, state, tool,
                                        claudeTestNow.addMSecs(-qint64(ageSeconds * 1000)) };
    QFile file(folder + u'/' + name + ".json"_L1);
    // QVERIFY in a helper returns from the helper only. The test is marked as failed, but its
    // caller carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(record.encoded());
    // The hook writes the file when it stamps the record.
    QVERIFY(file.flush());
    // The date is set after the flush because bytes written later would move the modification time
    // back to the real present.
    QVERIFY(file.setFileTime(record.time, QFileDevice::FileModificationTime));
}

// The mask keeps the permission bits and the set-id and sticky bits, and drops the file type. A
// path that cannot be examined gives 0, which matches none of the modes expected here.
mode_t claudeTestMode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Runs the hook mode's writer on `input` through a pipe.
void claudeTestHook(const QByteArray &input, const QString &folder)
{
    // The input lies in a scratch folder of its own, so that the activity folder holds nothing but
    // what the writer puts there.
    QTemporaryDir scratch;
    QFile file(scratch.filePath(u"event"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(input);
    file.close();
    // The writer is handed a bare descriptor, as it would be for standard input. The file was
    // closed first so that its buffered bytes can be read, and the descriptor is closed here after
    // the call.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // With a manual clock the time in the written record is known in advance.
    ManualClock clock(claudeTestNow);
    ClaudeActivity::writeEvent(fd, folder, clock);
    ::close(fd);
}

QStringList claudeTestFiles(const QString &folder)
{
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up
    // in the counts.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The record Qt's own JSON, hash and character breaks make of an event, or none: what the hook's
// plain writer must agree with.
std::optional<ClaudeActivityRecord> claudeTestQtRecord(const QByteArray &event)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(event, &error);
    // Anything that is not one complete JSON object yields no record, as the hook must also
    // decide.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue session = object.value("session_id"_L1);
    const QJsonValue name = object.value("hook_event_name"_L1);
    // The session must be a non-empty string and the event name one of the known states, compared
    // with case. A missing member is not a string and fails the same test.
    if (!session.isString() || session.toString().isEmpty() || !name.isString()
        || !ClaudeActivity::states().contains(name.toString())) {
        return std::nullopt;
    }
    // For a missing name or one that is not a string, toString() gives an empty string. A bad tool
    // name thus never refuses an event.
    QString tool = object.value("tool_name"_L1).toString();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, tool);
    // Each step moves to the end of one more visible character, and -1 means the text has ended.
    // The hundredth boundary is where the cut belongs: for 150 times "e" plus an accent it lies at
    // code unit 200 of 300. A name of exactly 100 characters is cut at its own end and stays
    // whole.
    for (int seen = 0; graphemes.toNextBoundary() != -1;) {
        if (++seen == 100) {
            tool.truncate(graphemes.position());
            break;
        }
    }
    return ClaudeActivityRecord { claudeTestSession(session.toString().toUtf8()),
                                  ClaudeActivity::states().value(name.toString()), tool, claudeTestNow };
}

// The session bytes are spliced in without escaping, so rows can pass broken escapes or bad UTF-8.
// The second argument holds the remaining members without the closing brace.
QByteArray claudeTestEvent(const QByteArray &session,
                           const QByteArray &rest = R"("hook_event_name":"Stop")"_ba)
{
    return "{\"session_id\":\"" + session + "\"," + rest + '}';
}

} // namespace

class ClaudeActivityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Several event names share a state, so the rows check the mapping and not only the copying.
    // StopFailure, for instance, ends as idle just as Stop does.
    void makesRecords_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("tool");
        QTest::newRow("tool use")
            << R"({"session_id":"s","hook_event_name":"PreToolUse","tool_name":"Bash"})"_ba << u"tool"_s
            << u"Bash"_s;
        // A tool name that is a number is dropped, and the record is still made.
        QTest::newRow("numeric tool")
            << R"({"session_id":"s","hook_event_name":"PostToolUse","tool_name":5})"_ba << u"thinking"_s
            << QString();
        QTest::newRow("permission") << R"({"session_id":"s","hook_event_name":"PermissionRequest"})"_ba
                                    << u"permission"_s << QString();
        QTest::newRow("end") << R"({"session_id":"s","hook_event_name":"SessionEnd","extra":[1]})"_ba
                             << u"ended"_s << QString();
        QTest::newRow("stop failure")
            << R"({"session_id":"s","hook_event_name":"StopFailure"})"_ba << u"idle"_s << QString();
    }
    void makesRecords()
    {
        QFETCH(QByteArray, event);
        QFETCH(QString, state);
        QFETCH(QString, tool);
        const ClaudeActivityRecord made
            = ClaudeActivity::record(QJsonDocument::fromJson(event).object(), claudeTestNow);
        QCOMPARE(made.session, claudeTestSession("s"));
        QCOMPARE(made.state, state);
        QCOMPARE(made.tool, tool);
        QCOMPARE(made.time, claudeTestNow);
    }

    void refusesEvents_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::newRow("unknown event") << R"({"session_id":"s","hook_event_name":"Notification"})"_ba;
        QTest::newRow("other case") << R"({"session_id":"s","hook_event_name":"pretooluse"})"_ba;
        QTest::newRow("empty session") << R"({"session_id":"","hook_event_name":"Stop"})"_ba;
        QTest::newRow("numeric session") << R"({"session_id":7,"hook_event_name":"Stop"})"_ba;
        QTest::newRow("no event name") << R"({"session_id":"s"})"_ba;
        QTest::newRow("array") << R"([{"session_id":"s","hook_event_name":"Stop"}])"_ba;
    }
    void refusesEvents()
    {
        QFETCH(QByteArray, event);
        const QJsonDocument document = QJsonDocument::fromJson(event);
        // The array has to be passed on as an array. For such a document object() would be empty,
        // and the row would only test missing members.
        const QJsonValue value
            = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        try {
            // Each refusal must throw with the same message. If nothing is thrown, QFAIL ends the
            // row.
            ClaudeActivity::record(value, claudeTestNow);
            QFAIL("the event was taken");
        } catch (const DomainError &error) {
            QCOMPARE(error.message(), u"Unsupported Claude activity event."_s);
        }
    }

    void cutsToolNamesToAHundredCharacters()
    {
        // "é" written as e and a combining accent is one character of two code units.
        const QString accented = u"e\u0301"_s;
        const QString tool = accented.repeated(150);
        // The id holds slashes, dots and 500 more letters, and must still come out as 64
        // characters. The tool name is 300 code units long but only 150 characters, so a cut that
        // counted code units would keep just 50 of them.
        const QJsonObject event { { u"session_id"_s, QString(u"a/../b"_s + QString(500, u'x')) },
                                  { u"hook_event_name"_s, u"PreToolUse"_s },
                                  { u"tool_name"_s, tool } };
        const ClaudeActivityRecord made = ClaudeActivity::record(event, claudeTestNow);
        QCOMPARE(made.tool, accented.repeated(100));
        QCOMPARE(made.session.size(), 64);
    }

    void recordsRoundTripInTheFileFormat()
    {
        // The time is half a second before 2001, which makes the stored number negative and
        // fractional at once.
        const ClaudeActivityRecord record { claudeTestSession("s"), u"tool"_s, u"Edit"_s,
                                            QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 500), Qt::UTC) };
        const QByteArray bytes = record.encoded();
        // A record is written in compact form on a single line.
        QVERIFY(!bytes.contains('\n'));
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(object.keys().size(), 4);
        // Seconds since 2001, negative before it.
        QCOMPARE(object.value("time"_L1).toDouble(), -0.5);
        QCOMPARE(ClaudeActivityRecord::decoded(bytes), record);
    }

    // The hook reads events as standard JSON, and escaped lone surrogates as JavaScript writes
    // them: it takes and refuses what Qt's reader does, but for what Qt takes beyond the standard,
    // and makes the same record of what it takes.
    void hookReadsEventsAsQtDoes_data()
    {
        QTest::addColumn<QByteArray>("event");
        // Qt takes it, though it is no standard JSON: the hook refuses it.
        QTest::addColumn<bool>("beyondTheStandard");
        const QByteArray stop = R"("hook_event_name":"Stop")"_ba;
        // A false in the last column does not mean the event is taken, only that both readers must
        // agree. Garbage after the object, for example, is refused by both.
        QTest::newRow("tool use")
            << R"({"session_id":"s","hook_event_name":"PreToolUse","tool_name":"Bash"})"_ba << false;
        QTest::newRow("spaces around")
            << " \t\r\n{ \"session_id\" : \"s\" , \"hook_event_name\" : \"Stop\" } \n"_ba << false;
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf" + claudeTestEvent("s")) << false;
        QTest::newRow("garbage after") << QByteArray(claudeTestEvent("s") + 'x') << false;
        QTest::newRow("two objects") << QByteArray(claudeTestEvent("s") + claudeTestEvent("t")) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("white space only") << " \n"_ba << false;
        QTest::newRow("top-level string") << R"("s")"_ba << false;
        QTest::newRow("top-level array") << QByteArray("[" + claudeTestEvent("s") + "]") << false;
        QTest::newRow("unterminated") << R"({"session_id":"s","hook_event_name":"Stop")"_ba << false;
        QTest::newRow("trailing comma") << R"({"session_id":"s","hook_event_name":"Stop",})"_ba << false;
        QTest::newRow("leading comma") << R"({,"session_id":"s","hook_event_name":"Stop"})"_ba << false;
        QTest::newRow("missing colon") << R"({"session_id" "s","hook_event_name":"Stop"})"_ba << false;
        QTest::newRow("single quotes") << R"({'session_id':'s','hook_event_name':'Stop'})"_ba << false;
        // With a repeated name the last value counts, so the hash must be that of "b". In the next
        // row the later number displaces a good string, which leaves no usable session.
        QTest::newRow("later duplicate wins")
            << R"({"session_id":"a","session_id":"b","hook_event_name":"Stop"})"_ba << false;
        QTest::newRow("duplicate not a string")
            << R"({"session_id":"a","session_id":1,"hook_event_name":"Stop"})"_ba << false;
        QTest::newRow("escaped member name")
            << R"({"\u0073ession_id":"s","hook_event_name":"Stop"})"_ba << false;
        // Only members of the outermost object count. This event has no session of its own.
        QTest::newRow("nested session ignored")
            << R"({"inner":{"session_id":"s"},"hook_event_name":"Stop"})"_ba << false;
        QTest::newRow("escapes") << claudeTestEvent(R"(a\"b\\c\/d\b\f\n\r\t\u00e9\u00E9)") << false;
        QTest::newRow("surrogate pair escape") << claudeTestEvent(R"(\ud83d\ude00)") << false;
        // The id is hashed as UTF-8, which has no form for half a surrogate pair, so both sides
        // must substitute the same bytes or the session names differ.
        QTest::newRow("lone surrogate escape") << claudeTestEvent(R"(x\ud800y)") << false;
        QTest::newRow("unknown escape") << claudeTestEvent(R"(\x41\q)") << true;
        QTest::newRow("escaped Latin-1 byte") << claudeTestEvent("\\\xe9") << true;
        QTest::newRow("escaped UTF-8 lead") << claudeTestEvent("\\\xc3\xa9") << false;
        QTest::newRow("escape at the end") << QByteArray("{\"session_id\":\"\\") << false;
        QTest::newRow("short unicode escape") << claudeTestEvent(R"(\u00e)") << false;
        // A number parser that accepts a sign would read +0e9 as four good hex digits.
        QTest::newRow("signed unicode escape") << claudeTestEvent(R"(\u+0e9)") << false;
        QTest::newRow("raw tab") << claudeTestEvent("a\tb") << true;
        QTest::newRow("raw UTF-8") << claudeTestEvent("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80") << false;
        // The next rows are malformed UTF-8: a lead byte without its continuation, a slash spelled
        // in two bytes, the surrogate U+D800, the value U+110000 just past the last code point,
        // and a three-byte character that the closing quote cuts short.
        QTest::newRow("bad continuation") << claudeTestEvent("\xc3\x28") << false;
        QTest::newRow("overlong slash") << claudeTestEvent("\xc0\xaf") << false;
        QTest::newRow("encoded surrogate") << claudeTestEvent("\xed\xa0\x80") << false;
        QTest::newRow("beyond U+10FFFF") << claudeTestEvent("\xf4\x90\x80\x80") << false;
        QTest::newRow("cut sequence") << claudeTestEvent("\xe2\x82") << false;
        // These lengths sit at the edges of SHA-256 padding, which adds one byte and an eight-byte
        // length to blocks of 64. With 55 bytes the sum is exactly 64, 56 needs a second block, 63
        // and 64 straddle a full block, and 119 fills two exactly.
        for (const int length : { 55, 56, 63, 64, 119, 500 }) {
            QTest::addRow("session of %d bytes", length) << claudeTestEvent(QByteArray(length, 'q')) << false;
        }
        QTest::newRow("empty session") << claudeTestEvent("") << false;
        QTest::newRow("event in other case") << R"({"session_id":"s","hook_event_name":"stop"})"_ba << false;
        QTest::newRow("unknown event")
            << R"({"session_id":"s","hook_event_name":"Notification"})"_ba << false;
        QTest::newRow("tool not a string")
            << claudeTestEvent("s", stop + R"(,"tool_name":["Bash"])") << false;
        QTest::newRow("tool null") << claudeTestEvent("s", stop + R"(,"tool_name":null)") << false;
        // The forms are spliced in as an unrelated member, which shows that skipped values are
        // checked as strictly as used ones.
        for (const char *number : { "0", "-0", "12", "-1.5e+3", "1E2", "1.", ".5", "1e400", "1e-400", "01",
                                    "-", "1e", "+1", "0x10", "Infinity", "NaN" }) {
            // The numbers are C strings, so they are compared by content; == would compare
            // pointers. Only "1." and ".5" are marked as taken by Qt alone.
            QTest::addRow("number %s", number) << claudeTestEvent("s", stop + R"(,"n":)" + number)
                                               << (qstrcmp(number, "1.") == 0 || qstrcmp(number, ".5") == 0);
        }
        for (const char *literal : { "true", "false", "null", "tru", "nul", "True" }) {
            QTest::addRow("literal %s", literal)
                << claudeTestEvent("s", stop + R"(,"l":)" + literal) << false;
        }
        QTest::newRow("nested values")
            << claudeTestEvent("s", stop + R"(,"a":[1,{"b":[true,null,"c"]},[]],"o":{})") << false;
        QTest::newRow("array trailing comma") << claudeTestEvent("s", stop + R"(,"a":[1,])") << false;
        const auto nested = [&stop](int depth) {
            return claudeTestEvent("s", stop + R"(,"a":)" + QByteArray(depth, '[') + QByteArray(depth, ']'));
        };
        // The outer object counts: 1,024 containers in all is the deepest taken.
        QTest::newRow("1,024 deep") << nested(1023) << false;
        QTest::newRow("1,025 deep") << nested(1024) << false;
        // None of these brackets is ever closed. A reader that called itself for each one without
        // a limit could run out of stack here.
        QTest::newRow("very deep") << QByteArray(100'000, '[') << false;
    }
    void hookReadsEventsAsQtDoes()
    {
        QFETCH(QByteArray, event);
        QFETCH(bool, beyondTheStandard);
        const std::optional<ClaudeActivityRecord> expected = claudeTestQtRecord(event);
        const std::optional<ClaudeHookRecord::Record> made = ClaudeHookRecord::fromEvent(event.toStdString());
        // For these rows Qt must make a record and the hook must not. Checking both keeps a row
        // from passing if Qt stops taking the input.
        if (beyondTheStandard) {
            QVERIFY(expected);
            QVERIFY(!made);
            return;
        }
        // Once both are known to be present or absent together, testing made alone is enough
        // before expected is dereferenced below. The time is not compared because fromEvent is
        // given none.
        QCOMPARE(made.has_value(), expected.has_value());
        if (made) {
            QCOMPARE(QString::fromStdString(made->session), expected->session);
            QCOMPARE(QString::fromLatin1(made->state), expected->state);
            QCOMPARE(QString::fromStdU16String(made->tool), expected->tool);
        }
    }

    void hookCutsToolNamesAsQtDoes_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<int>("repeats");
        // Exactly 100 letters must stay whole, and 101 must lose one. The later rows repeat one
        // visible character made of several code units.
        QTest::newRow("letters, 100") << u"a"_s << 100;
        QTest::newRow("letters, 101") << u"a"_s << 101;
        QTest::newRow("combining accents") << u"e\u0301\u0308"_s << 150;
        QTest::newRow("emoji") << u"\U0001F600"_s << 150;
        // Three emoji held together by two joiners are one character of eight code units, so 100
        // of them take 800.
        QTest::newRow("family") << u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s << 150;
        // A flag is a pair of regional indicators. The text is an unbroken run of 300 of them, and
        // the cutter has to pair them up from the start to break in the right places.
        QTest::newRow("flags") << u"\U0001F1E9\U0001F1EA"_s << 150;
        QTest::newRow("skin tone") << u"\U0001F44D\U0001F3FD"_s << 150;
        QTest::newRow("hangul jamo") << u"\u1100\u1161\u11A8"_s << 150;
        // A carriage return and line feed together count as one character, though both are control
        // characters.
        QTest::newRow("line ends") << u"\r\n"_s << 150;
        QTest::newRow("devanagari") << u"\u0915\u093F"_s << 150;
        QTest::newRow("lone surrogates") << u"\xD800"_s << 150;
    }
    void hookCutsToolNamesAsQtDoes()
    {
        QFETCH(QString, character);
        QFETCH(int, repeats);
        const QString tool = character.repeated(repeats);
        const QByteArray event = QJsonDocument(QJsonObject { { u"session_id"_s, u"s"_s },
                                                             { u"hook_event_name"_s, u"PreToolUse"_s },
                                                             { u"tool_name"_s, tool } })
                                     .toJson(QJsonDocument::Compact);
        const std::optional<ClaudeActivityRecord> expected = claudeTestQtRecord(event);
        // The reference must accept the event, otherwise there would be nothing to compare the cut
        // name with.
        QVERIFY(expected);
        const std::optional<ClaudeHookRecord::Record> made = ClaudeHookRecord::fromEvent(event.toStdString());
        QVERIFY(made);
        QCOMPARE(QString::fromStdU16String(made->tool), expected->tool);
    }

    // The hook writes records with a JSON writer of its own: its bytes must be those Qt's writer
    // made, which the reader reads back to the same record.
    void hookWritesRecordsAsQtDoes_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QDateTime>("time");
        // Record times count from this instant. The rows around it give zero, tiny and negative
        // values, where number formatting is most likely to differ.
        const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("whole seconds") << u"Bash"_s << claudeTestNow;
        QTest::newRow("half a second before 2001") << u"Edit"_s << epoch.addMSecs(-500);
        QTest::newRow("2001 itself") << QString() << epoch;
        QTest::newRow("a millisecond after") << QString() << epoch.addMSecs(1);
        QTest::newRow("a tenth before") << QString() << epoch.addMSecs(-100);
        // 100,000 has a single significant digit and 120,000 has two. Such round values are where
        // a shortest-form number writer may turn to an exponent, so the spelling has to match
        // Qt's.
        QTest::newRow("100,000 s") << QString() << epoch.addSecs(100'000);
        QTest::newRow("120,000 s") << QString() << epoch.addSecs(120'000);
        QTest::newRow("-1,000,000 s") << QString() << epoch.addSecs(-1'000'000);
        QTest::newRow("milliseconds") << QString() << claudeTestNow.addMSecs(123);
        QTest::newRow("1970") << QString() << QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        QTest::newRow("year 9999") << QString()
                                   << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
        // Far years test large values, first whole and then with a fraction.
        QTest::newRow("year 200000") << QString() << QDateTime(QDate(200000, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("year 200000 and a half")
            << QString() << QDateTime(QDate(200000, 1, 1), QTime(0, 0, 0, 500), Qt::UTC);
        QTest::newRow("escapes") << u"q\"b\\s/\b\f\n\r\t\u0001\u001f\u007f"_s << claudeTestNow;
        QTest::newRow("non-ASCII") << u"\u00e9\u20ac\u2028\U0001F600"_s << claudeTestNow;
        // The literal is split after \xD800 because the b that follows is a hex digit and would be
        // read as part of the escape.
        QTest::newRow("lone surrogates") << u"a\xD800"
                                            u"b\xDC00\uFFFD\u00e9"_s
                                         << claudeTestNow;
    }
    void hookWritesRecordsAsQtDoes()
    {
        QFETCH(QString, tool);
        QFETCH(QDateTime, time);
        const ClaudeActivityRecord record { claudeTestSession("s"), u"tool"_s, tool, time };
        // The time is built in the order that fixes its last digits: divide by 1,000, then take
        // away the 978,307,200 seconds between 1970 and 2001. For a tenth of a second before 2001
        // this gives not quite -0.1, since the large number before the subtraction has no room for
        // finer steps. Half a second comes out exact.
        const QJsonObject object {
            { u"session"_s, record.session },
            { u"state"_s, record.state },
            { u"tool"_s, record.tool },
            { u"time"_s, double(time.toMSecsSinceEpoch()) / 1000.0 - 978'307'200 },
        };
        const QByteArray bytes = record.encoded();
        // The comparison is by bytes, so member order counts as well. QJsonObject keeps its keys
        // sorted, which puts time before tool.
        QCOMPARE(bytes, QJsonDocument(object).toJson(QJsonDocument::Compact));
        QCOMPARE(ClaudeActivityRecord::decoded(bytes), record);
    }

    void hookWritesOneOwnerOnlyFile()
    {
        QTemporaryDir dir;
        // Neither folder of this path exists yet, so the writer has to create both, each open to
        // its owner alone.
        const QString folder = dir.filePath(u"new/ClaudeActivity"_s);
        claudeTestHook(R"({"session_id":"s","hook_event_name":"PreToolUse","tool_name":"Read"})"_ba, folder);
        // A second event of the same session must replace the first record. One file remains, and
        // its state is the idle of Stop.
        claudeTestHook(R"({"session_id":"s","hook_event_name":"Stop"})"_ba, folder);
        const QString name = claudeTestSession("s") + ".json"_L1;
        QCOMPARE(claudeTestFiles(folder), QStringList { name });
        QCOMPARE(claudeTestMode(folder), mode_t(0700));
        QCOMPARE(claudeTestMode(dir.filePath(u"new"_s)), mode_t(0700));
        QCOMPARE(claudeTestMode(folder + u'/' + name), mode_t(0600));
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<ClaudeActivityRecord> written = ClaudeActivityRecord::decoded(file.readAll());
        QVERIFY(written);
        QCOMPARE(written->state, u"idle"_s);
    }

    void hookKeepsAnExistingFolder()
    {
        QTemporaryDir dir;
        // These permissions amount to 0750. The writer may set 0700 on folders it creates, but
        // must leave the mode of one it finds.
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadGroup | QFile::ExeGroup));
        claudeTestHook(R"({"session_id":"s","hook_event_name":"Stop"})"_ba, dir.path());
        QCOMPARE(claudeTestMode(dir.path()), mode_t(0750));
        QCOMPARE(claudeTestFiles(dir.path()).size(), 1);
    }

    void hookReadsAtMostTwoMillionBytes_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("written");
        QTest::newRow("2,000,000") << qsizetype(2'000'000) << true;
        QTest::newRow("2,000,001") << qsizetype(2'000'001) << false;
    }
    void hookReadsAtMostTwoMillionBytes()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, written);
        QByteArray event = R"({"session_id":"s","hook_event_name":"Stop"})"_ba;
        // Trailing spaces are valid after a JSON object, so both inputs are good events and only
        // the length decides. The limit itself is still accepted.
        event.append(QByteArray(size - event.size(), ' '));
        QTemporaryDir dir;
        claudeTestHook(event, dir.path());
        QCOMPARE(claudeTestFiles(dir.path()).size(), written ? 1 : 0);
    }

    void hookWritesNothingForBadInput_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << "session"_ba;
        QTest::newRow("array") << R"([{"session_id":"s","hook_event_name":"Stop"}])"_ba;
        QTest::newRow("unknown event") << R"({"session_id":"s","hook_event_name":"Other"})"_ba;
    }
    void hookWritesNothingForBadInput()
    {
        QFETCH(QByteArray, input);
        QTemporaryDir dir;
        claudeTestHook(input, dir.filePath(u"activity"_s));
        // Bad input must not even create the folder, so the event has to be judged before anything
        // is made on disk.
        QVERIFY(!QFileInfo::exists(dir.filePath(u"activity"_s)));
    }

    void readerKeepsOnlyWhatItMay_data()
    {
        // A setup is a keyword, in some rows followed by a colon and a number, which the test
        // below turns into one file or folder.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("rows");
        // A record is kept for less than 24 hours: at 86,400 seconds it is already too old. One
        // dated in the future is dropped as well.
        QTest::newRow("86,399 s old") << u"age:86399"_s << 1;
        QTest::newRow("86,400 s old") << u"age:86400"_s << 0;
        QTest::newRow("a second ahead") << u"age:-1"_s << 0;
        // The size limit excludes its own value, so 10,000 bytes is already too much.
        QTest::newRow("9,999 bytes") << u"size:9999"_s << 1;
        QTest::newRow("10,000 bytes") << u"size:10000"_s << 0;
        QTest::newRow("symbolic link") << u"link"_s << 0;
        QTest::newRow("upper-case extension") << u"upper"_s << 0;
        QTest::newRow("folder named .json") << u"folder"_s << 0;
        QTest::newRow("time as text") << u"textTime"_s << 0;
        // Members the reader does not know are ignored. A time of the wrong type, in the row
        // before, costs the whole record.
        QTest::newRow("fifth member") << u"extra"_s << 1;
        // A record is as old as its own time, whatever its file's date says (a copy that kept an
        // older date).
        QTest::newRow("file dated a day and a second ago") << u"written:86401"_s << 1;
        QTest::newRow("file dated a year ago") << u"written:31536000"_s << 1;
    }
    void readerKeepsOnlyWhatItMay()
    {
        QFETCH(QString, setup);
        QFETCH(int, rows);
        QTemporaryDir dir;
        // The link's target lives in a second folder. Beside the link it would be read as a record
        // itself and spoil the count.
        QTemporaryDir outside;
        const QString folder = dir.path();
        const QByteArray valid
            = ClaudeActivityRecord { u"a"_s, u"idle"_s, {}, claudeTestNow.addSecs(-60) }.encoded();
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        if (setup.startsWith("age:"_L1)) {
            claudeTestWrite(folder, u"a"_s, u"idle"_s, setup.mid(4).toDouble());
        } else if (setup.startsWith("size:"_L1)) {
            // Padding after the object is JSON white space.
            QByteArray bytes = valid;
            // The padding brings the file to exactly the requested size while the record stays
            // valid.
            bytes.append(QByteArray(setup.mid(5).toInt() - bytes.size(), ' '));
            write(folder + "/a.json"_L1, bytes);
        } else if (setup == "link"_L1) {
            write(outside.filePath(u"target.json"_s), valid);
            QVERIFY(QFile::link(outside.filePath(u"target.json"_s), folder + "/a.json"_L1));
        } else if (setup == "upper"_L1) {
            write(folder + "/a.JSON"_L1, valid);
        } else if (setup == "folder"_L1) {
            QVERIFY(QDir(folder).mkdir(u"a.json"_s));
        } else if (setup == "textTime"_L1) {
            write(folder + "/a.json"_L1, R"({"session":"a","state":"idle","tool":"","time":"5"})"_ba);
        } else if (setup.startsWith("written:"_L1)) {
            QFile file(folder + "/a.json"_L1);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(valid);
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(claudeTestNow.addSecs(-setup.mid(8).toInt()),
                                     QFileDevice::FileModificationTime));
        } else if (setup == "extra"_L1) {
            QJsonObject object = QJsonDocument::fromJson(valid).object();
            object.insert(u"more"_s, true);
            // This form of toJson() is indented, so the row also shows that the reader is not tied
            // to compact files.
            write(folder + "/a.json"_L1, QJsonDocument(object).toJson());
        }
        QCOMPARE(ClaudeActivity::read(folder, claudeTestNow).rows.size(), rows);
    }

    void readerCapsSessions_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("1,000") << 1000;
        QTest::newRow("1,001") << 1001;
    }
    void readerCapsSessions()
    {
        QFETCH(int, count);
        QTemporaryDir dir;
        for (int i = 0; i < count; ++i) {
            // Ages run from 10 seconds to at most 1,010, so every record is young enough to count
            // towards the limit.
            claudeTestWrite(dir.path(), u"s%1"_s.arg(i), u"thinking"_s, 10 + i);
        }
        // At the limit all records are accepted, but only the first rowsShown of them become rows.
        // One more makes the reading fail instead of showing a part.
        if (count <= ClaudeActivity::mostRecords) {
            QCOMPARE(ClaudeActivity::read(dir.path(), claudeTestNow).rows.size(), ClaudeActivity::rowsShown);
            return;
        }
        try {
            ClaudeActivity::read(dir.path(), claudeTestNow);
            QFAIL("more than 1,000 records were read");
        } catch (const DomainError &error) {
            QCOMPARE(error.message(), u"More than 1,000 active Claude sessions; activity is unavailable."_s);
        }
    }

    void readerHeadlines_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("firstRow");
        // Each record: name, state, age in seconds, tool.
        QTest::newRow("none") << QStringList() << u"No activity yet"_s << QString();
        // Headline and rows follow different rules. A session that was thinking 59 minutes ago
        // sets the headline over an idle one from a minute ago, while the first row is simply the
        // newest record.
        QTest::newRow("active outranks newer idle")
            << QStringList { u"t,thinking,3540,"_s, u"i,idle,60,"_s } << u"Thinking"_s << u"i"_s;
        // At 61 minutes the same state no longer counts as active, yet its row is still listed.
        QTest::newRow("stale") << QStringList { u"t,thinking,3660,"_s } << u"No recent activity"_s << u"t"_s;
        QTest::newRow("ended") << QStringList { u"e,ended,300,"_s } << u"Idle"_s << u"e"_s;
        // The headline is the tool's name when there is one, as in the next row, and a general
        // phrase when the name is empty.
        QTest::newRow("tool without name") << QStringList { u"u,tool,5,"_s } << u"Using a tool"_s << u"u"_s;
        QTest::newRow("named tool") << QStringList { u"u,tool,5,Grep"_s } << u"Grep"_s << u"u"_s;
        QTest::newRow("permission") << QStringList { u"p,permission,5,"_s } << u"Awaiting permission"_s
                                    << u"p"_s;
    }
    void readerHeadlines()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, headline);
        QFETCH(QString, firstRow);
        QTemporaryDir dir;
        for (const QString &record : records) {
            // The trailing comma in a record without a tool matters: split keeps the empty last
            // part, so parts[3] exists.
            const QStringList parts = record.split(u',');
            claudeTestWrite(dir.path(), parts[0], parts[1], parts[2].toDouble(), parts[3]);
        }
        const RemoteValue value = ClaudeActivity::read(dir.path(), claudeTestNow);
        QCOMPARE(value.value, std::optional<QString>(headline));
        QCOMPARE(value.subtitle, u"Claude Code \u00b7 local activity"_s);
        if (firstRow.isEmpty()) {
            QVERIFY(value.rows.isEmpty());
            QCOMPARE(value.detail, u"Start a new Claude Code session after installing hooks."_s);
        } else {
            QCOMPARE(value.rows.first().id, firstRow);
            QVERIFY(value.detail.startsWith("Last event "_L1));
        }
    }

    void readerRowsAreTheNewestTwelve()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 20; ++i) {
            // Ages rise with the index, from 1 minute for s00 to 20 for s19, so the twelve newest
            // are s00 to s11. Only s00 is given the tool state, which the title check below relies
            // on.
            claudeTestWrite(dir.path(), u"s%1"_s.arg(i, 2, 10, QChar(u'0')), i == 0 ? u"tool"_s : u"idle"_s,
                            60 * (i + 1));
        }
        const RemoteValue value = ClaudeActivity::read(dir.path(), claudeTestNow);
        QCOMPARE(value.rows.size(), 12);
        QCOMPARE(value.rows.first().id, u"s00"_s);
        QCOMPARE(value.rows.first().title, u"Tool"_s);
        QVERIFY(value.rows.first().subtitle.startsWith(u"Session \u00b7 "_s));
        QCOMPARE(value.rows.last().id, u"s11"_s);
    }

    // Hook processes replace and remove records while the folder is read: a record that went
    // between the listing and its reading is passed over, never a failed reading.
    void readerPassesOverRecordsThatGo()
    {
        QTemporaryDir dir;
        claudeTestWrite(dir.path(), u"stays"_s, u"thinking"_s, 5);
        // Shared between the two threads, hence atomic: the main thread sets it and the writer
        // tests it before each round.
        std::atomic<bool> stop = false;
        std::thread churn([&] {
            const QByteArray record
                = ClaudeActivityRecord { u"c"_s, u"idle"_s, {}, claudeTestNow.addSecs(-1) }.encoded();
            for (int round = 0; !stop; ++round) {
                const QByteArray path = QFile::encodeName(dir.filePath(u"c%1.json"_s.arg(round % 64)));
                // The file is emptied and then filled in two separate steps, so the reader may
                // also meet a record that is empty or half written.
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                if (fd >= 0) {
                    [[maybe_unused]] const ssize_t written = ::write(fd, record.constData(), record.size());
                    ::close(fd);
                }
                // After every 64 files all of them are removed at once, so that listed names keep
                // vanishing during a reading.
                if (round % 64 == 63) {
                    for (int i = 0; i < 64; ++i) {
                        ::unlink(QFile::encodeName(dir.filePath(u"c%1.json"_s.arg(i))).constData());
                    }
                }
            }
        });
        int failed = 0;
        for (int read = 0; read < 300; ++read) {
            try {
                ClaudeActivity::read(dir.path(), claudeTestNow);
            } catch (const std::exception &) {
                // Failures are counted instead of checked on the spot, because a failed check
                // would return while the thread is still running, and destroying an unjoined
                // std::thread ends the program.
                ++failed;
            }
        }
        stop = true;
        churn.join();
        QCOMPARE(failed, 0);
    }

    // Times show hours and minutes, also where the locale's short format has seconds.
    void readerTimesShowHoursAndMinutes()
    {
        QTemporaryDir dir;
        // 566 seconds before noon is 11:50:34 UTC. The seconds are not zero, so a format that
        // included them would be noticed.
        const qint64 age = 566;
        claudeTestWrite(dir.path(), u"t"_s, u"thinking"_s, double(age));
        const QString shown = claudeTestNow.addSecs(-age).toLocalTime().toString(u"HH:mm"_s);
        // A default-constructed QLocale holds the current default, which is put back right after
        // the reading and before any check can leave the function.
        const QLocale before;
        QLocale::setDefault(QLocale::c());
        const RemoteValue value = ClaudeActivity::read(dir.path(), claudeTestNow);
        QLocale::setDefault(before);
        QCOMPARE(value.detail, u"Last event "_s + shown);
        QCOMPARE(value.rows.value(0).subtitle, u"Session \u00b7 "_s + shown);
    }

    // A folder that cannot be listed fails the reading with a sentence the user can act on.
    void readerFailsOnAFolderItCannotList_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("failure");
        // Each cause has a message of its own, so the reader must tell a missing folder, a plain
        // file and a refused listing apart.
        QTest::newRow("missing") << u"missing"_s
                                 << u"The Claude activity folder does not exist yet. Install the hooks, then "
                                    u"start a Claude Code session."_s;
        QTest::newRow("a file") << u"file"_s
                                << u"The Claude activity folder's path names a file, not a folder."_s;
        QTest::newRow("closed") << u"closed"_s
                                << u"The Claude activity folder may not be read. Check its permissions."_s;
    }
    void readerFailsOnAFolderItCannotList()
    {
        QFETCH(QString, setup);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"ClaudeActivity"_s);
        if (setup == u"file"_s) {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (setup == u"closed"_s) {
            QVERIFY(QDir().mkdir(folder));
            // Without the owner's read permission the folder exists but cannot be listed. Root is
            // not held to this, so the row is skipped for it.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::WriteOwner));
            if (::geteuid() == 0) {
                QSKIP("root reads any folder");
            }
        }
        // Stays empty if nothing is thrown, and the comparison at the end then fails.
        QString message;
        try {
            ClaudeActivity::read(folder, claudeTestNow);
        } catch (const DomainError &error) {
            message = error.message();
        }
        // Access is given back before the comparison, which may return early, so that the
        // temporary folder can be removed. In the row without a folder this call has no effect.
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(message, failure);
    }
};

// Supplies a main() without a GUI application, and the moc output for the class above follows it.
QTEST_GUILESS_MAIN(ClaudeActivityTest)
#include "ClaudeActivityTest.moc"
