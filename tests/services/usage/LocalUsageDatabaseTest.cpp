/*
 * Checks the token totals that LocalUsageDatabase draws from the SQLite files of OpenCode and
 * Hermes. Each database test builds a small database from SQL in a temporary directory, closes it,
 * and then lets openCode or hermes open it by path. openCode is given a fixed moment and zone and
 * counts a month and a day; hermes takes only the path and covers the whole history. Expected
 * refusals are compared as message text, often in the same column as expected numbers.
 */
#include "services/usage/LocalUsageDatabase.h"

#include "model/common/DomainError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Must be initialised before localUsageNow, which uses it. Berlin is one hour ahead of UTC on
// these dates, so March begins at 23:00 UTC on 28 February.
const QTimeZone localUsageZone("Europe/Berlin");
const QDateTime localUsageNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0), localUsageZone);

// Milliseconds since 1970 of a moment in localUsageZone.
qint64 localUsageMillis(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, localUsageZone).toMSecsSinceEpoch();
}

// Runs SQL on a new database; the values of `bind` fill its "?" in order, as texts.
void localUsageMake(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    // sqlite3_open creates the file if it doesn't exist, which is how a fresh temporary path
    // becomes a database.
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    // sqlite3_exec runs the statements one after another and stops at the first that fails, so one
    // string can hold both the schema and the rows.
    const int result = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it; error stays null on success.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    // Closed before the check, because QVERIFY2 returns on failure and would skip the close. The
    // reader then opens a file that no other connection holds.
    sqlite3_close(db);
    QVERIFY2(result == SQLITE_OK, qPrintable(message));
}

// Returns the message of a DomainError or "no failure", so a test can compare either outcome as
// text. Exceptions of unrelated types are not caught.
QString localUsageFailure(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DomainError &error) {
        return error.message();
    }
    return u"no failure"_s;
}

// An OpenCode "message" row of an assistant.
QString localUsageMessage(const QString &id, const QString &model, qint64 created, const QString &tokens)
{
    // The id is quoted here, but model and tokens are inserted as SQL expressions, so callers
    // bring their own quotes or pass NULL. json() nests the tokens as an object instead of a
    // string and rejects malformed text; a broken value therefore has to be passed as a valid JSON
    // string whose content breaks off.
    return u"INSERT INTO message VALUES ('%1', json_object('role','assistant','modelID',%2,'time',json_object('created',%3),'tokens',json(%4)));"_s
        .arg(id, model, QString::number(created), tokens);
}

// Fingerprints the file's bytes so that a test can tell whether reading changed the database. A
// file that can't be opened gives an empty array.
QByteArray localUsageDigest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
        : QByteArray();
}

} // namespace

class LocalUsageDatabaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recognisesGeminiModels_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("gemini");
        // The rows fit one rule: ignoring case and a trailing slash, the last part of the path
        // must begin with "gemini-". So "google/gemini-2.5-pro" passes, while "gemini-x/other"
        // fails because its last part is "other".
        QTest::newRow("provider prefix") << u"google/gemini-2.5-pro"_s << true;
        QTest::newRow("capitals") << u"Gemini-2.5-Flash"_s << true;
        QTest::newRow("trailing slash") << u"models/gemini-x/"_s << true;
        QTest::newRow("bare name") << u"gemini"_s << false;
        QTest::newRow("gemini folder") << u"gemini-x/other"_s << false;
        QTest::newRow("lone slash") << u"/"_s << false;
    }
    void recognisesGeminiModels()
    {
        QFETCH(QString, model);
        QFETCH(bool, gemini);
        QCOMPARE(LocalUsageDatabase::isGeminiModel(model), gemini);
    }

    void countsOpenCodeTokens_data()
    {
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<QString>("outcome");
        // A total is taken as it stands and the parts beside it are ignored: 1200, not 1205.
        QTest::newRow("total") << uR"('{"total":1200,"input":5}')"_s << QLocale().toString(1200.0, 'f', 0);
        // Without a total the four parts are added: 10 + 5 + 100 + 0 = 115.
        QTest::newRow("parts") << uR"('{"input":10,"output":5,"cache":{"read":100,"write":0}}')"_s
                               << u"115"_s;
        QTest::newRow("no cache") << uR"('{"input":10,"output":5}')"_s
                                  << u"OpenCode cache usage is missing."_s;
        // A missing part is an error and isn't read as 0, since that would show too small a total.
        QTest::newRow("cache part missing") << uR"('{"input":10,"output":5,"cache":{"read":1}}')"_s
                                            << u"The usage database contains an invalid token count."_s;
        // A boolean must be refused rather than counted as 1.
        QTest::newRow("boolean") << uR"('{"input":true,"output":5,"cache":{"read":1,"write":1}}')"_s
                                 << u"The usage database contains an invalid token count."_s;
        // Tokens that are null add nothing and don't fail the read, unlike a tokens object with
        // gaps.
        QTest::newRow("null skipped") << u"NULL"_s << u"0"_s;
        // Whole numbers as the locale's number format rounds them: a half to the even neighbour.
        QTest::newRow("half down to even") << uR"('{"total":2.5}')"_s << u"2"_s;
        QTest::newRow("half up to even") << uR"('{"total":3.5}')"_s << u"4"_s;
        QTest::newRow("half of one") << uR"('{"total":0.5}')"_s << u"0"_s;
        // Text that breaks off: what the JSON reader would say is no sentence for the widget.
        QTest::newRow("not JSON") << u"'\"{\\\"total\\\":\"'"_s
                                  << u"OpenCode token metadata is not valid JSON."_s;
    }
    void countsOpenCodeTokens()
    {
        QFETCH(QString, tokens);
        QFETCH(QString, outcome);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"opencode.db"_s);
        localUsageMake(path,
                       u"CREATE TABLE message(id TEXT, data TEXT);"_s
                           + localUsageMessage(u"m1"_s, u"'google/gemini-2.5-pro'"_s,
                                               localUsageMillis(QDate(2026, 3, 10), QTime(9, 0)), tokens));
        QString got;
        // got is filled only if openCode returns; after a refusal it stays empty and the message
        // is used instead.
        const QString failure = localUsageFailure(
            [&] { got = *LocalUsageDatabase::openCode(path, localUsageNow.toUTC(), localUsageZone).value; });
        // The outcome column holds either the formatted number or the expected message, and this
        // picks whichever the run produced.
        QCOMPARE(failure == "no failure"_L1 ? got : failure, outcome);
    }

    void openCodeCountsMonthAndToday()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"opencode.db"_s);
        const QString total = uR"('{"total":10}')"_s;
        // The rows "a", "b" and "f" count; "c" is one second after now and "d" is in February. For
        // "e" and "f" the two tables disagree, and session_message wins over message. The final
        // arg() fills %1 in the last literal only, because the call binds more tightly than the
        // plus signs.
        localUsageMake(
            path,
            u"CREATE TABLE message(id TEXT, data TEXT);"
            "CREATE TABLE session_message(id TEXT, type TEXT, data TEXT);"_s
                // The first millisecond of the month, today, after now, last month.
                + localUsageMessage(u"a"_s, u"'gemini-2.5-pro'"_s,
                                    localUsageMillis(QDate(2026, 3, 1), QTime(0, 0)), total)
                + localUsageMessage(u"b"_s, u"'gemini-2.5-pro'"_s,
                                    localUsageMillis(QDate(2026, 3, 10), QTime(0, 0)), total)
                + localUsageMessage(u"c"_s, u"'gemini-2.5-pro'"_s,
                                    localUsageMillis(QDate(2026, 3, 10), QTime(12, 0, 1)), total)
                + localUsageMessage(u"d"_s, u"'gemini-2.5-pro'"_s,
                                    localUsageMillis(QDate(2026, 2, 28), QTime(23, 59)), total)
                // Decided by session_message: "e" is not Gemini there; "f" counts 25 from there.
                + localUsageMessage(u"e"_s, u"'gemini-2.5-pro'"_s,
                                    localUsageMillis(QDate(2026, 3, 5), QTime(0, 0)), total)
                + localUsageMessage(u"f"_s, u"'other'"_s, localUsageMillis(QDate(2026, 3, 5), QTime(0, 0)),
                                    total)
                + u"INSERT INTO session_message VALUES ('e', 'assistant', json_object('model', "
                  u"json_object('id', 'claude'), 'time', json_object('created', 1), 'tokens', "
                  u"json('{\"total\":99}')));"
                  "INSERT INTO session_message VALUES ('f', 'assistant', json_object('model', "
                  "json_object('id', 'gemini-2.5-flash'), 'time', json_object('created', %1), 'tokens', "
                  "json('{\"total\":25}')));"
                  // Not an assistant, and a non-Gemini row with a broken time: neither counts nor fails.
                  "INSERT INTO session_message VALUES ('g', 'user', json_object('model', json_object('id', "
                  "'gemini-2.5-pro')));"
                  "INSERT INTO session_message VALUES ('h', 'assistant', json_object('model', json_object('id', 'gpt-5'), 'time', json_object('created', -5)));"_s
                      .arg(localUsageMillis(QDate(2026, 3, 5), QTime(0, 0))));
        // Taken after the database is built and closed, so a later difference can only come from
        // the read.
        const QByteArray before = localUsageDigest(path);
        const RemoteValue value = LocalUsageDatabase::openCode(path, localUsageNow.toUTC(), localUsageZone);
        // 10 from "a", 10 from "b" and 25 from "f" make 45 over three responses. Only "b", at
        // midnight on the 10th, is also today.
        QCOMPARE(value.value, std::optional<QString>(u"45"_s));
        QCOMPARE(value.metrics.at(0), (ServiceMetric { u"Today"_s, u"10"_s }));
        QCOMPARE(value.metrics.at(1), (ServiceMetric { u"Responses this month"_s, u"3"_s }));
        // Reading must leave the user's database file byte for byte as it was.
        QCOMPARE(localUsageDigest(path), before);
    }

    void openCodeRefuses_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("no table") << u"CREATE TABLE other(x);"_s
                                  << u"No supported OpenCode message table was found."_s;
        // An assistant row without a model is refused, because it can't be told whether its tokens
        // belong to Gemini.
        QTest::newRow("null model") << u"CREATE TABLE message(id TEXT, data TEXT);"
                                       "INSERT INTO message VALUES ('m', json_object('role','assistant'));"_s
                                    << u"OpenCode message metadata is incomplete."_s;
        // A creation time of 0 is refused for a Gemini row, while openCodeCountsMonthAndToday
        // expects a negative time on a non-Gemini row to be ignored.
        QTest::newRow("bad time")
            << u"CREATE TABLE message(id TEXT, data TEXT);"
               "INSERT INTO message VALUES ('m', json_object('role','assistant','modelID','gemini-x','time',json_object('created',0)));"_s
            << u"OpenCode message time is invalid."_s;
        // A creation time of 5 milliseconds lies in 1970, far outside the month, yet the numeric
        // tokens still fail the read: metadata is checked for rows that wouldn't count.
        QTest::newRow("numeric metadata")
            << u"CREATE TABLE message(id TEXT, data TEXT);"
               "INSERT INTO message VALUES ('m', json_object('role','assistant','modelID','gemini-x','time',json_object('created',5),'tokens',7));"_s
            << u"OpenCode token metadata is invalid."_s;
    }
    void openCodeRefuses()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"opencode.db"_s);
        localUsageMake(path, sql);
        QCOMPARE(
            localUsageFailure([&] { LocalUsageDatabase::openCode(path, localUsageNow, localUsageZone); }),
            message);
    }

    void readsHermes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("models");
        // Both Hermes tables share these columns, so one template serves them and %1 takes the
        // table name. The count columns have no declared type, so a row can store text or NULL in
        // them.
        const QString table
            = u"CREATE TABLE %1(model TEXT, input_tokens, output_tokens, cache_read_tokens, cache_write_tokens);"_s;
        // Both tables exist, and the per-model one is used. The two spellings of gemini-2.5-pro
        // count as two models. The row without a model is skipped before its text count 'x' could
        // fail the read, and gpt-5 isn't Gemini.
        QTest::newRow("per model") << table.arg(u"session_model_usage"_s) + table.arg(u"sessions"_s)
                + u"INSERT INTO session_model_usage VALUES ('google/gemini-2.5-pro', 1, 2, 3, 4), ('gemini-2.5-pro', 10, 0, 0, 0), (NULL, 'x', 0, 0, 0), ('gpt-5', 100, 0, 0, 0);"_s
                                   << u"Uses per-model attribution."_s << u"2"_s;
        // With only the sessions table the read still works, but the detail must warn that the
        // attribution may be approximate.
        QTest::newRow("sessions")
            << table.arg(u"sessions"_s) + u"INSERT INTO sessions VALUES ('gemini-2.5-pro', 1, 1, 1, 1);"_s
            << u"Older session-level model attribution may be approximate after model changes."_s << u"1"_s;
        // A null count in a Gemini row is an error here, whereas OpenCode's null tokens are
        // skipped. The empty models text marks a row that expects a refusal.
        QTest::newRow("null count") << table.arg(u"sessions"_s)
                + u"INSERT INTO sessions VALUES ('gemini-2.5-pro', 1, 1, 1, NULL);"_s
                                    << u"The usage database contains an invalid token count."_s << QString();
        QTest::newRow("no table") << u"CREATE TABLE other(x);"_s
                                  << u"No supported Hermes usage table was found."_s << QString();
    }
    void readsHermes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, outcome);
        QFETCH(QString, models);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"state.db"_s);
        localUsageMake(path, sql);
        RemoteValue value;
        const QString failure = localUsageFailure([&] { value = LocalUsageDatabase::hermes(path); });
        // On a refusal value stays default-constructed, so the test returns before it reads the
        // first metric.
        if (models.isEmpty()) {
            QCOMPARE(failure, outcome);
            return;
        }
        QCOMPARE(failure, u"no failure"_s);
        // The detail may hold more than this sentence, so it is searched, not compared; the full
        // text is printed if the check fails.
        QVERIFY2(value.detail.contains(outcome), qPrintable(value.detail));
        QCOMPARE(value.subtitle, u"Tokens in history \u00b7 local estimate"_s);
        QCOMPARE(value.metrics.at(0), (ServiceMetric { u"Models"_s, models }));
    }
};

// Starts the tests without a graphical application. The moc include that follows supplies the
// meta-object code for the class defined in this source file.
QTEST_GUILESS_MAIN(LocalUsageDatabaseTest)
#include "LocalUsageDatabaseTest.moc"
