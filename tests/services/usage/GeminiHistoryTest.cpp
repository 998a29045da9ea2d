/*
 * Checks how Gemini CLI recordings become token counts, from raw JSON bytes up to the value a
 * widget shows. The decoding tests pass bytes straight to GeminiHistory::decode. The folder tests
 * write recordings into a temporary directory and call GeminiHistory::read, which finds the files,
 * decodes them and totals the records. Those tests, like the one for LocalTokenTotals, share one
 * fixed moment and time zone, so their month and day boundaries don't move with the real clock.
 * Refusals are compared by message text, so rewording a message in GeminiHistory means changing it
 * here too.
 */
#include "services/usage/GeminiHistory.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "services/connection/Cancellation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Must stay above geminiTestNow, which uses it: globals in one file are initialised from top to
// bottom. Daylight saving starts on 8 March 2026 here, so the month begins at 05:00 UTC while noon
// on the 10th is 16:00 UTC.
const QTimeZone geminiTestZone("America/New_York");
// 2026-03-10 12:00 in New York.
const QDateTime geminiTestNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0), geminiTestZone);

// Creates the parent folders first, so a test can name a deep path in a single call. The QVERIFY
// and QCOMPARE macros need a function returning void, because on failure they record the failure
// and return.
void geminiTestWrite(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A single-document recording with one response per (id, timestamp, total).
QByteArray geminiTestRecording(const QString &session,
                               const QList<std::tuple<QString, QString, int>> &responses)
{
    // Ids, timestamps and the session go into the JSON unescaped, so they must hold no quotes or
    // backslashes.
    QByteArray messages;
    for (const auto &[id, timestamp, total] : responses) {
        if (!messages.isEmpty()) {
            messages += ',';
        }
        // The two-argument arg() fills %1 and %2 in one pass and leaves %3 for the number, so a
        // percent sign in an id can't be taken for a later placeholder.
        messages += u"{\"type\":\"gemini\",\"id\":\"%1\",\"timestamp\":\"%2\",\"tokens\":{\"total\":%3}}"_s
                        .arg(id, timestamp)
                        .arg(total)
                        .toUtf8();
    }
    return "{\"sessionId\":\"" + session.toUtf8() + "\",\"messages\":[" + messages + "]}";
}

// Turns an outcome into text, so success and refusal fit one QCOMPARE. Only DomainError is caught;
// an exception of an unrelated type passes through to the caller.
QString geminiTestFailure(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DomainError &error) {
        return error.message();
    }
    return u"no failure"_s;
}

// One message covers too many files, too many bytes and too deep a tree; the limit tests below all
// compare against it.
const QString geminiLimitMessage
    = u"The local history exceeds the refresh limit. Choose a smaller chat directory; no partial total is shown."_s;

} // namespace

// Qt Test runs each private slot, and a slot named like another plus "_data" supplies its rows.
// The name and type given to QFETCH must match the addColumn call. Each folder test owns its
// QTemporaryDir, which deletes the files when the run ends, so rows can't see each other's
// recordings.
class GeminiHistoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("jsonLines");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<double>>("tokens");
        // A record's id is the session id, a colon and the response id, here "s" and "1" giving
        // "s:1".
        QTest::newRow("document") << geminiTestRecording(u"s"_s,
                                                         { { u"1"_s, u"2026-03-01T10:00:00Z"_s, 40 } })
                                  << false << QStringList { u"s:1"_s } << QList<double> { 40 };
        // The first line names the session and is a response as well, so it yields "s:a". The
        // blank line and the user line are passed over. The last line shows the leniency wanted: a
        // space instead of the T, an offset of hours only, and a total given as the text "12".
        QTest::newRow("json lines, first line counted")
            << R"({"sessionId":"s","type":"gemini","id":"a","timestamp":"2026-03-01T10:00:00Z","tokens":{"total":3}}

{"type":"user","id":"u"}
{"type":"gemini","id":"b","timestamp":"2026-03-01 10:00:01+02","tokens":{"total":"12"}}
)"_ba << true
            << QStringList { u"s:a"_s, u"s:b"_s } << QList<double> { 3, 12 };
        // These are skipped, not refused: a type in another case, a message without a type, tokens
        // that are a number rather than an object, and a response with no tokens at all.
        QTest::newRow("not responses")
            << R"({"sessionId":"s","messages":[{"type":"Gemini","id":"1","timestamp":"2026-03-01T10:00:00Z","tokens":{"total":1}},{"id":"2"},{"type":"gemini","id":"3","timestamp":"2026-03-01T10:00:00Z","tokens":4},{"type":"gemini","id":"4","timestamp":"2026-03-01T10:00:00Z"}]})"_ba
            << false << QStringList() << QList<double>();
        // Both entries become "s:1". The second replaces the first even though its total is 0, so
        // the result is 0, not 5 and not the sum.
        QTest::newRow("zero and duplicate ids, the later kept") << geminiTestRecording(
            u"s"_s, { { u"1"_s, u"2026-03-01T10:00:00Z"_s, 5 }, { u"1"_s, u"2026-03-01T10:00:00Z"_s, 0 } })
                                                                << false << QStringList { u"s:1"_s }
                                                                << QList<double> { 0 };
        // Ids are compared character by character: "s:10" precedes "s:9" because '1' sorts before
        // '9', although the input has them the other way round.
        QTest::newRow("sorted as text") << geminiTestRecording(
            u"s"_s, { { u"9"_s, u"2026-03-01T10:00:00Z"_s, 9 }, { u"10"_s, u"2026-03-01T10:00:00Z"_s, 10 } })
                                        << false << QStringList { u"s:10"_s, u"s:9"_s }
                                        << QList<double> { 10, 9 };
        // A session without responses is a valid recording with no records; the folder tests rely
        // on this for their minimal files.
        QTest::newRow("empty messages")
            << R"({"sessionId":"s","messages":[]})"_ba << false << QStringList() << QList<double>();
    }
    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, jsonLines);
        QFETCH(QStringList, ids);
        QFETCH(QList<double>, tokens);
        // decode returns a list whose order matters here, since ids and tokens are compared
        // position by position.
        const QList<LocalTokenRecord> records = GeminiHistory::decode(bytes, jsonLines);
        QStringList gotIds;
        QList<double> gotTokens;
        for (const LocalTokenRecord &record : records) {
            gotIds.append(record.id);
            gotTokens.append(record.tokens);
        }
        QCOMPARE(gotIds, ids);
        QCOMPARE(gotTokens, tokens);
    }

    void refusesRecordings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("jsonLines");
        QTest::addColumn<QString>("message");
        // The shared start of a response, without braces or tokens; the rows that use it add their
        // own tokens object, so only the total differs between them.
        const QByteArray response = R"("type":"gemini","id":"1","timestamp":"2026-03-01T10:00:00Z")"_ba;
        QTest::newRow("boolean total")
            << R"({"sessionId":"s","messages":[{)" + response + R"(,"tokens":{"total":true}}]})" << false
            << u"A boolean cannot be used as a metric count."_s;
        QTest::newRow("negative total")
            << R"({"sessionId":"s","messages":[{)" + response + R"(,"tokens":{"total":-1}}]})" << false
            << u"Invalid Gemini token count."_s;
        // An empty tokens object still marks the message as a response, so the missing total is an
        // error. Without any tokens object the message would be skipped, as in decodes_data.
        QTest::newRow("no total") << R"({"sessionId":"s","messages":[{)" + response + R"(,"tokens":{}}]})"
                                  << false << u"Metric field 'total' was not returned."_s;
        QTest::newRow("text total") << R"({"sessionId":"s","messages":[{)" + response
                + R"(,"tokens":{"total":"ten"}}]})"
                                    << false << u"The provider did not return a numeric total value."_s;
        // The token count is fine here; the unreadable timestamp alone fails the recording, as the
        // response couldn't be placed in a month.
        QTest::newRow("bad timestamp")
            << R"({"sessionId":"s","messages":[{"type":"gemini","id":"1","timestamp":"yesterday","tokens":{"total":1}}]})"_ba
            << false << u"Gemini returned an incomplete message record."_s;
        // An entry that is no object fails the whole recording, unlike an object that merely isn't
        // a response.
        QTest::newRow("string message") << R"({"sessionId":"s","messages":["x"]})"_ba << false
                                        << u"Unsupported Gemini session recording."_s;
        QTest::newRow("no session") << R"({"messages":[]})"_ba << false
                                    << u"Gemini session identity is missing."_s;
        QTest::newRow("array") << R"([])"_ba << false << u"The provider returned an unexpected response."_s;
        // The session must be named on the first line; the id on the second line comes too late.
        QTest::newRow("lines, first without session") << "{\"type\":\"user\"}\n{\"sessionId\":\"s\"}\n"_ba
                                                      << true << u"Unsupported Gemini session recording."_s;
        // Blank lines are skipped, which leaves no first record to take a session from.
        QTest::newRow("lines, none") << "\n\n"_ba << true << u"Unsupported Gemini session recording."_s;
        QTest::newRow("unterminated") << R"({"sessionId":"s","messages":[)"_ba << false
                                      << u"A Gemini session recording is not valid JSON."_s;
        // The first line is complete, so this shows that a later broken line fails the recording
        // instead of being dropped.
        QTest::newRow("lines, one unterminated") << "{\"sessionId\":\"s\"}\n{\"type\":\n"_ba << true
                                                 << u"A Gemini session recording is not valid JSON."_s;
    }
    void refusesRecordings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, jsonLines);
        QFETCH(QString, message);
        // The decoded list is thrown away. If decode accepts the bytes, the helper returns "no
        // failure", which equals none of the expected messages.
        QCOMPARE(geminiTestFailure([&] { GeminiHistory::decode(bytes, jsonLines); }), message);
    }

    void countsThisMonthAndToday_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<bool>("month");
        QTest::addColumn<bool>("today");
        const QDateTime monthStart(QDate(2026, 3, 1), QTime(0, 0), geminiTestZone);
        const QDateTime dayStart(QDate(2026, 3, 10), QTime(0, 0), geminiTestZone);
        // Both ends of the range count: the month from its first instant and now itself. One
        // second after now belongs to neither total, although it is the same day.
        QTest::newRow("month start") << monthStart << true << false;
        QTest::newRow("a second before") << monthStart.addSecs(-1) << false << false;
        QTest::newRow("day start") << dayStart << true << true;
        QTest::newRow("now") << geminiTestNow << true << true;
        QTest::newRow("a second after now") << geminiTestNow.addSecs(1) << false << false;
    }
    void countsThisMonthAndToday()
    {
        QFETCH(QDateTime, time);
        QFETCH(bool, month);
        QFETCH(bool, today);
        // The record and now are passed in UTC, so the boundaries have to come from the zone
        // argument. The row "a second before" is 04:59:59 UTC on 1 March but still February in New
        // York, and must not count.
        const LocalTokenTotals totals = LocalTokenTotals::of(
            { LocalTokenRecord { u"s:1"_s, time.toUTC(), 7 } }, geminiTestNow.toUTC(), geminiTestZone);
        QCOMPARE(totals.month, month ? 7.0 : 0.0);
        QCOMPARE(totals.responses, month ? 1 : 0);
        QCOMPARE(totals.today, today ? 7.0 : 0.0);
    }

    void readsAFolder()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        // Three responses, one outside the month: 1500 + 2500 = 4000 for March, while the 9000 of
        // February is left out. 10:00 UTC on the 10th is 06:00 in New York, so 1500 also counts as
        // today.
        geminiTestWrite(root + "/tmp/abc/chats/session-1.json"_L1,
                        geminiTestRecording(u"s"_s,
                                            { { u"1"_s, u"2026-03-10T10:00:00Z"_s, 1500 },
                                              { u"2"_s, u"2026-03-02T10:00:00Z"_s, 2500 },
                                              { u"3"_s, u"2026-02-02T10:00:00Z"_s, 9000 } }));
        // Ignored: not in a chats folder and not named session-*, an upper-case extension, a link.
        geminiTestWrite(root + "/logs.json"_L1, "not json");
        // The skipped files hold text that isn't JSON, so reading one by mistake would fail the
        // whole read instead of slipping by unnoticed.
        geminiTestWrite(root + "/session-2.JSON"_L1, "not json");
        QVERIFY(QFile::link(root + "/logs.json"_L1, root + "/session-3.json"_L1));
        const RemoteValue value = GeminiHistory::read(root, geminiTestNow, geminiTestZone);
        // Expected numbers are formatted through QLocale as well, because the grouping of 4000
        // depends on the locale the test runs in.
        QCOMPARE(value.value, std::optional<QString>(QLocale().toString(4000.0, 'f', 0)));
        QCOMPARE(value.metrics.size(), 2);
        QCOMPARE(value.metrics.at(0), (ServiceMetric { u"Today"_s, QLocale().toString(1500.0, 'f', 0) }));
        QCOMPARE(value.metrics.at(1), (ServiceMetric { u"Responses this month"_s, u"2"_s }));
        // The detail counts recordings, not responses: one file was read although it holds three
        // responses.
        QVERIFY(value.detail.startsWith("Read from 1 Gemini CLI recording."_L1));

        // Any JSON file inside a chats folder is a recording, and one that is not fails the read.
        geminiTestWrite(root + "/tmp/abc/chats/notes.json"_L1, "not json");
        // Only the fact of a failure is checked, not its wording.
        QVERIFY(geminiTestFailure([&] { GeminiHistory::read(root, geminiTestNow, geminiTestZone); })
                != "no failure"_L1);
    }

    void theNewerFileDecidesADuplicate()
    {
        QTemporaryDir dir;
        const QString older = dir.filePath(u"session-a.json"_s);
        const QString newer = dir.filePath(u"session-b.json"_s);
        geminiTestWrite(older, geminiTestRecording(u"s"_s, { { u"1"_s, u"2026-03-10T10:00:00Z"_s, 100 } }));
        geminiTestWrite(newer, geminiTestRecording(u"s"_s, { { u"1"_s, u"2026-03-10T10:00:00Z"_s, 300 } }));
        // Files written in quick succession may get the same modification time, so the order is
        // set explicitly, to two hours and one hour ago. Both hold the response "s:1", and the
        // expected 300 is the newer file's count, neither the older 100 nor the sum of 400.
        for (const auto &[path, hours] : { std::pair { older, -2 }, std::pair { newer, -1 } }) {
            QFile file(path);
            // setFileTime needs an open file, and ReadWrite keeps the content where WriteOnly
            // would truncate it.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(hours * 3600),
                                     QFileDevice::FileModificationTime));
        }
        QCOMPARE(GeminiHistory::read(dir.path(), geminiTestNow, geminiTestZone).value,
                 std::optional<QString>(QLocale().toString(300.0, 'f', 0)));
    }

    void walksWithinItsLimits_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        // Pairs on either side of each limit, with the limit itself still accepted. A size of 0
        // leaves the 31-byte minimal recording as it is, so 2,001 files come to just 62,031 bytes
        // and only their number can be refused.
        QTest::newRow("2,000 files") << 2000 << qint64(0) << true;
        QTest::newRow("2,001 files") << 2001 << qint64(0) << false;
        QTest::newRow("8,000,000 bytes") << 1 << qint64(8'000'000) << true;
        QTest::newRow("8,000,001 bytes") << 1 << qint64(8'000'001) << false;
        QTest::newRow("32,000,000 bytes in all") << 4 << qint64(8'000'000) << true;
        // Four files of 6,400,000 bytes and one of 6,400,001 make 32,000,001. Each is below the
        // limit for a single file, so only the sum can be refused.
        QTest::newRow("32,000,001 bytes in all") << 5 << qint64(6'400'001) << false;
    }
    void walksWithinItsLimits()
    {
        QFETCH(int, files);
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QByteArray minimal = R"({"sessionId":"s","messages":[]})"_ba;
        for (int i = 0; i < files; ++i) {
            QByteArray bytes = minimal;
            if (size > 0) {
                // The 32,000,001 row makes the last file one byte larger.
                const qint64 wanted = size - (files == 5 && i < 4 ? 1 : 0);
                // Spaces after the closing brace are valid JSON whitespace, so a padded file still
                // decodes and size alone decides the outcome.
                bytes.append(QByteArray(wanted - bytes.size(), ' '));
            }
            geminiTestWrite(dir.filePath(u"session-%1.json"_s.arg(i)), bytes);
        }
        const QString outcome
            = geminiTestFailure([&] { GeminiHistory::read(dir.path(), geminiTestNow, geminiTestZone); });
        QCOMPARE(outcome, read ? u"no failure"_s : geminiLimitMessage);
    }

    // Folders are walked without a call per level; past the deepest level the walk stops with
    // the limit, so a tree of any depth costs no more than that.
    void boundsTheFolderDepth_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<QString>("outcome");
        // The chosen folder is level 0, and a recording exactly deepestFolder levels below it is
        // still read. The rows use the constant, so they follow a change to it.
        QTest::newRow("deepest level") << GeminiHistory::deepestFolder << u"no failure"_s;
        QTest::newRow("one level deeper") << GeminiHistory::deepestFolder + 1 << geminiLimitMessage;
    }
    void boundsTheFolderDepth()
    {
        QFETCH(int, levels);
        QFETCH(QString, outcome);
        QTemporaryDir dir;
        QString folder = dir.path();
        // Builds only the path text; geminiTestWrite creates the nested folders.
        for (int level = 0; level < levels; ++level) {
            folder += u"/d"_s;
        }
        geminiTestWrite(folder + u"/session-1.json"_s, R"({"sessionId":"s","messages":[]})"_ba);
        QCOMPARE(geminiTestFailure([&] { GeminiHistory::read(dir.path(), geminiTestNow, geminiTestZone); }),
                 outcome);
    }

    void refusesWhatIsNoFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty path") << u"empty"_s;
        QTest::newRow("link to a folder") << u"link"_s;
        QTest::newRow("regular file") << u"file"_s;
    }
    void refusesWhatIsNoFolder()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // The folder holds a valid recording, so the link and file rows are refused for the kind
        // of path alone, not for lack of something to read.
        geminiTestWrite(dir.filePath(u"real/session-1.json"_s), R"({"sessionId":"s","messages":[]})"_ba);
        // Stays empty for the "empty" kind, which neither branch below handles.
        QString path;
        if (kind == "link"_L1) {
            path = dir.filePath(u"linked"_s);
            QVERIFY(QFile::link(dir.filePath(u"real"_s), path));
        } else if (kind == "file"_L1) {
            path = dir.filePath(u"real/session-1.json"_s);
        }
        QCOMPARE(geminiTestFailure([&] { GeminiHistory::read(path, geminiTestNow, geminiTestZone); }),
                 u"Choose a local Gemini CLI chat directory."_s);
    }

    void tellsAMissingFolder()
    {
        QTemporaryDir dir;
        // The folder is never created. A path that has vanished gets its own message, apart from
        // one that was never a usable folder.
        QCOMPARE(
            geminiTestFailure(
                [&] { GeminiHistory::read(dir.filePath(u"gone"_s), geminiTestNow, geminiTestZone); }),
            u"The chosen Gemini history folder no longer exists. Choose it again in the widget's settings."_s);
    }

    void anEmptyFolderHasNoRecordings()
    {
        QTemporaryDir dir;
        // Finding no recording is an error, whereas a recording without responses reads as an
        // ordinary result.
        QCOMPARE(geminiTestFailure([&] { GeminiHistory::read(dir.path(), geminiTestNow, geminiTestZone); }),
                 u"No Gemini CLI session recordings were found in this folder."_s);
    }

    void stopsWhenCancelled()
    {
        QTemporaryDir dir;
        geminiTestWrite(dir.filePath(u"session-1.json"_s), R"({"sessionId":"s","messages":[]})"_ba);
        Cancellation cancellation;
        // Cancelled before the read starts; the folder is otherwise readable, so only the
        // cancellation can stop it. It surfaces as TaskCancelled and not as a message for the
        // widget.
        cancellation.cancel();
        QVERIFY_THROWS_EXCEPTION(
            TaskCancelled, GeminiHistory::read(dir.path(), geminiTestNow, geminiTestZone, &cancellation));
    }

    void fetchReadsTheChosenSource()
    {
        QTemporaryDir dir;
        geminiTestWrite(dir.filePath(u"session-1.json"_s), R"({"sessionId":"s","messages":[]})"_ba);
        DockWidget widget;
        widget.kind = u"geminiAPIUsage"_s;
        widget.options.insert(WidgetOption::historyDirectory, dir.path());
        // A source written in another case is the Gemini CLI.
        widget.options.insert(WidgetOption::historySource, u"OpenCode"_s);
        // fetch takes no clock, so the recording has no responses and only the subtitle is
        // compared, which keeps the result independent of the current date.
        QCOMPARE(GeminiHistory::fetch(widget).subtitle, u"Tokens this month \u00b7 local estimate"_s);
        widget.options.insert(WidgetOption::historySource, HistorySource::openCode);
        // Only the source differs from the fetch above. The chosen path is still a folder, which
        // the database reader refuses, and that message shows which reader ran.
        QCOMPARE(geminiTestFailure([&] { GeminiHistory::fetch(widget); }),
                 u"Choose a local usage database smaller than 2 GB."_s);
    }
};

// Runs under QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(GeminiHistoryTest)
#include "GeminiHistoryTest.moc"
