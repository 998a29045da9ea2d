/*
 * Tests the code that adds hook entries to a Claude settings.json file and takes them out again.
 * Most tests put a settings file in a temporary folder, call ClaudeActivity::install with its last
 * argument false to add or true to remove, then look at the resulting bytes, parsed JSON, backups
 * and permissions. Two tests call ClaudeActivity::merging through a helper and so need no file.
 * Refusals are expected as a DomainError with an exact message, and where a settings file existed
 * its content or size must be unchanged. Tests share just the constants and helpers below, so they
 * can run in any order.
 */
#include "services/usage/ClaudeHooks.h"

#include "model/common/DomainError.h"
#include "services/usage/ClaudeActivity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Both paths serve just as text inside the hook command; nothing in these tests creates or runs
// them.
const QString hooksTestExecutable = u"/opt/halvorn/bin/halvorn"_s;
const QString hooksTestFolder = u"/home/u/.local/share/Halvorn/ClaudeActivity"_s;

// A file that can't be opened gives the same empty result as an empty file, so a test that must
// tell them apart needs another check.
QByteArray hooksTestRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Permissions are set after the file is closed, so even a mode without read access can be
// prepared, and the umask has no influence on the final mode. A failed QVERIFY here records the
// failure but returns from this helper alone; the calling test carries on.
void hooksTestWrite(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

// Missing, invalid or non-object JSON comes back as an empty object, because fromJson yields a
// null document for which object() is empty.
QJsonObject hooksTestObject(const QString &path)
{
    return QJsonDocument::fromJson(hooksTestRead(path)).object();
}

// Runs the merge purely in memory: the object is serialised, merged and parsed again. With remove
// true the entries for the two test paths are taken out, otherwise they are added.
QJsonObject hooksTestMerged(const QJsonObject &settings, bool remove)
{
    return QJsonDocument::fromJson(ClaudeActivity::merging(QJsonDocument(settings).toJson(),
                                                           hooksTestExecutable, hooksTestFolder, remove))
        .object();
}

// Tests count these names to learn whether a call really replaced the settings: a changed existing
// file leaves one more backup, an unchanged one leaves none.
QStringList hooksTestBackups(const QString &folder)
{
    return QDir(folder).entryList({ u"settings.halvorn-backup-*.json"_s }, QDir::Files | QDir::Hidden);
}

// Settings of someone who already uses hooks and other options.
const QByteArray hooksTestForeign = R"({
  "model": "opus",
  "hooks": {
    "PreToolUse": [{"matcher": "Bash", "hooks": [{"type": "command", "command": "audit.sh"}]}],
    "Notification": [{"hooks": [{"type": "command", "command": "notify-send hi"}]}]
  }
})"_ba;

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table of
// rows for the slot of the same name without that ending.
class ClaudeHooksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quotesPathsForTheShell()
    {
        // A single quote can't be escaped inside a single-quoted shell word, so the word is
        // closed, an escaped quote added and the word reopened: it's becomes 'it'\''s'. The folder
        // is quoted as well, although /x has nothing that needs it.
        QCOMPARE(ClaudeActivity::hookCommand(u"/a b/it's"_s, u"/x"_s),
                 u"'/a b/it'\\''s' --claude-hook '/x'"_s);
    }

    void addsItsGroupLastAndRemovesOnlyItsOwn()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(u"settings.json"_s);
        // These flags are mode 0640, which the stat check further down expects on both the
        // settings and the backup.
        hooksTestWrite(settings, hooksTestForeign, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const QJsonObject before = hooksTestObject(settings);

        ClaudeActivity::install(settings, hooksTestExecutable, hooksTestFolder, false);
        const QJsonObject added = hooksTestObject(settings);
        QCOMPARE(added.value("model"_L1), before.value("model"_L1));
        const QJsonObject hooks = added.value("hooks"_L1).toObject();
        QCOMPARE(hooks.value("Notification"_L1),
                 before.value("hooks"_L1).toObject().value("Notification"_L1));
        const QString command = ClaudeActivity::hookCommand(hooksTestExecutable, hooksTestFolder);
        // PreToolUse already holds a foreign group, so the added one must be found at the end of
        // the list; for an event the file didn't have, the last group is also the first.
        for (const QString &event : ClaudeActivity::states().keys()) {
            const QJsonArray groups = hooks.value(event).toArray();
            QVERIFY2(!groups.isEmpty(), qPrintable(event));
            const QJsonObject own = groups.last().toObject();
            // The member must be present as an empty string. Were it left out, value() would
            // return an undefined value, which doesn't equal a string.
            QCOMPARE(own.value("matcher"_L1), QJsonValue(QString()));
            const QJsonObject entry = own.value("hooks"_L1).toArray().first().toObject();
            QCOMPARE(entry.value("command"_L1).toString(), command);
            QCOMPARE(entry.value("timeout"_L1), QJsonValue(5));
            QCOMPARE(entry.value("async"_L1), QJsonValue(true));
        }
        // The foreign group must keep its place in front, not merely survive somewhere in the
        // list.
        QCOMPARE(hooks.value("PreToolUse"_L1).toArray().first(),
                 before.value("hooks"_L1).toObject().value("PreToolUse"_L1).toArray().first());

        // One backup with the old bytes, and both files keep the settings file's permissions.
        const QStringList backups = hooksTestBackups(dir.path());
        QCOMPARE(backups.size(), 1);
        // The variable part is a UUID in capitals without braces: groups of 8, 4, 4, 4 and 12
        // hexadecimal digits.
        QVERIFY(QRegularExpression(
                    u"^settings\\.halvorn-backup-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.json$"_s)
                    .match(backups.first())
                    .hasMatch());
        QCOMPARE(hooksTestRead(dir.filePath(backups.first())), hooksTestForeign);
        for (const QString &path : { settings, dir.filePath(backups.first()) }) {
            struct stat info;
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            // st_mode also carries the file type, so the mask keeps the permission bits and the
            // setuid, setgid and sticky bits.
            QCOMPARE(info.st_mode & 07777, mode_t(0640));
        }

        // Again with the same paths: not a byte written.
        const QDateTime modified = QFileInfo(settings).lastModified();
        const QByteArray installed = hooksTestRead(settings);
        // Without a pause, a rewrite within the same millisecond could leave an equal timestamp
        // and go unnoticed.
        QTest::qWait(20);
        ClaudeActivity::install(settings, hooksTestExecutable, hooksTestFolder, false);
        QCOMPARE(QFileInfo(settings).lastModified(), modified);
        QCOMPARE(hooksTestRead(settings), installed);
        QCOMPARE(hooksTestBackups(dir.path()).size(), 1);

        ClaudeActivity::install(settings, hooksTestExecutable, hooksTestFolder, true);
        // Parsed objects are compared, not bytes, since a rewritten file need not keep the
        // original layout. The removal changed the file, so a second backup joins the one from the
        // first install.
        QCOMPARE(hooksTestObject(settings), before);
        QCOMPARE(hooksTestBackups(dir.path()).size(), 2);
    }

    void createsAMissingFileWithoutBackup()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(u"settings.json"_s);
        ClaudeActivity::install(settings, hooksTestExecutable, hooksTestFolder, false);
        const QJsonObject created = hooksTestObject(settings);
        QCOMPARE(created.keys(), QStringList { u"hooks"_s });
        // The file started out missing, so these are exactly the events that install adds. Adding
        // or dropping an event means changing this number.
        QCOMPARE(created.value("hooks"_L1).toObject().size(), 9);
        QVERIFY(hooksTestBackups(dir.path()).isEmpty());

        // Removed after the file went: it comes back with an empty hooks object.
        QVERIFY(QFile::remove(settings));
        // Removal from a missing file isn't an error and also leaves a file behind.
        ClaudeActivity::install(settings, hooksTestExecutable, hooksTestFolder, true);
        QCOMPARE(hooksTestObject(settings), (QJsonObject { { u"hooks"_s, QJsonObject() } }));
    }

    void aQuoteInThePathsRoundTrips()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(u"settings.json"_s);
        const QString executable = u"/home/o'brien/halvorn"_s;
        const QString folder = u"/home/o'brien/Halvorn's data/ClaudeActivity"_s;
        ClaudeActivity::install(settings, executable, folder, false);
        // This looks at the raw file, where two escapings meet: the shell form o'\''brien contains
        // a backslash, which JSON writes as two.
        QVERIFY(hooksTestRead(settings).contains(R"(o'\\''brien)"));
        // Removal has to build the same quoted command from the same paths to find its entries, so
        // an escaping difference between adding and removing would leave some behind.
        ClaudeActivity::install(settings, executable, folder, true);
        QCOMPARE(hooksTestObject(settings), (QJsonObject { { u"hooks"_s, QJsonObject() } }));
    }

    // An entry counts as its own by its full command, folder included. The entries here carry no
    // timeout or async member, so recognition can't depend on those.
    void removalKeepsOtherEntriesAndOtherFolders()
    {
        const QString own = ClaudeActivity::hookCommand(hooksTestExecutable, hooksTestFolder);
        const QString elsewhere = ClaudeActivity::hookCommand(hooksTestExecutable, u"/elsewhere"_s);
        // A group that mixes the own entry with a foreign command and an entry that has no command
        // at all; the last must neither be removed nor cause a refusal.
        const QJsonObject shared { { u"matcher"_s, u"Edit"_s },
                                   { u"hooks"_s,
                                     QJsonArray { QJsonObject { { u"command"_s, own } },
                                                  QJsonObject { { u"command"_s, u"lint.sh"_s } },
                                                  QJsonObject { { u"type"_s, u"prompt"_s } } } } };
        const QJsonObject other { { u"hooks"_s,
                                    QJsonArray { QJsonObject { { u"command"_s, elsewhere } } } } };
        const QJsonObject settings {
            { u"hooks"_s,
              QJsonObject {
                  { u"Stop"_s, QJsonArray { shared, other } },
                  { u"SessionEnd"_s,
                    QJsonArray { QJsonObject {
                        { u"hooks"_s, QJsonArray { QJsonObject { { u"command"_s, own } } } } } } } } }
        };
        const QJsonObject removed = hooksTestMerged(settings, true);
        const QJsonObject hooks = removed.value("hooks"_L1).toObject();
        // Its single group held nothing but the own entry, so entry, group and event disappear
        // together.
        QVERIFY(!hooks.contains("SessionEnd"_L1));
        const QJsonArray stop = hooks.value("Stop"_L1).toArray();
        QCOMPARE(stop.size(), 2);
        QCOMPARE(stop.at(0).toObject().value("matcher"_L1), QJsonValue(u"Edit"_s));
        // Three entries less the own one leave two, and the group keeps its matcher because it
        // isn't empty.
        QCOMPARE(stop.at(0).toObject().value("hooks"_L1).toArray().size(), 2);
        QCOMPARE(stop.at(1).toObject(), other);
    }

    // Each row gives the file's bytes and the exact message expected, so rewording a message in
    // the code means changing it here too.
    void refusesShapesItCannotChange_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("message");
        QTest::newRow("hooks an array")
            << R"({"hooks": []})"_ba
            << u"Claude settings has an unsupported hooks value; no settings were changed."_s;
        QTest::newRow("event an object")
            << R"({"hooks": {"PreToolUse": {}}})"_ba << u"A Claude hook entry has an unsupported format."_s;
        QTest::newRow("group of a string")
            << R"({"hooks": {"Stop": ["x"]}})"_ba << u"A Claude hook entry has an unsupported format."_s;
        QTest::newRow("group without hooks")
            << R"({"hooks": {"Stop": [{"matcher": ""}]}})"_ba << u"A Claude hook group is incomplete."_s;
        QTest::newRow("empty group") << R"({"hooks": {"Stop": [{}]}})"_ba
                                     << u"A Claude hook group is incomplete."_s;
        QTest::newRow("top level an array")
            << R"([])"_ba << u"The provider returned an unexpected response."_s;
        // The hooks value is fine here, so the refusal comes from the non-empty errors list alone.
        // The next row has an empty list, which must not count, and its message is therefore about
        // hooks.
        QTest::newRow("errors member")
            << R"({"errors": [{"a": 1}], "hooks": {}})"_ba
            << u"The provider could not complete this query. Check the credential\u2019s permissions and "
               "account plan."_s;
        QTest::newRow("errors empty")
            << R"({"errors": [], "hooks": []})"_ba
            << u"Claude settings has an unsupported hooks value; no settings were changed."_s;
        // The text is 12 characters long and lacks its closing brace, so the error lies one past
        // the end, at column 13.
        QTest::newRow("not JSON") << R"({"hooks": {})"_ba
                                  << u"Claude settings is not valid JSON at line 1, column 13; no settings "
                                     "were changed."_s;
        // On the third line, two spaces, "model", the colon and a space take 11 columns, so the
        // unquoted word starts at column 12.
        QTest::newRow("not JSON on a later line")
            << "{\n  \"hooks\": {},\n  \"model\": opus\n}"_ba
            << u"Claude settings is not valid JSON at line 3, column 12; no settings were changed."_s;
        QTest::newRow("empty file") << QByteArray()
                                    << u"Claude settings is not valid JSON at line 1, column 1; no settings "
                                       "were changed."_s;
        // The 100,000 brackets are balanced and the text is valid JSON, which leaves depth as the
        // sole reason to refuse.
        QTest::newRow("nested too deeply")
            << QByteArray(R"({"a": )" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}")
            << u"Claude settings is nested too deeply; no settings were changed."_s;
    }
    void refusesShapesItCannotChange()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"settings.json"_s);
        hooksTestWrite(path, settings, QFile::ReadOwner | QFile::WriteOwner);
        try {
            ClaudeActivity::install(path, hooksTestExecutable, hooksTestFolder, false);
            // Reached when install returns without throwing; QFAIL then ends the test.
            QFAIL("the settings were changed");
        } catch (const DomainError &error) {
            QCOMPARE(error.message(), message);
        }
        QCOMPARE(hooksTestRead(path), settings);
        // Listing the whole folder shows that a refusal leaves no backup and no temporary file
        // either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"settings.json"_s });
    }

    // A string would be refused under an event that install changes, so the shape checks must
    // apply to those events alone and pass Notification through unread.
    void leavesOtherEventsAlone()
    {
        const QJsonObject settings { { u"hooks"_s, QJsonObject { { u"Notification"_s, u"anything"_s } } } };
        const QJsonObject added = hooksTestMerged(settings, false);
        QCOMPARE(added.value("hooks"_L1).toObject().value("Notification"_L1), QJsonValue(u"anything"_s));
    }

    // Every other member keeps its value exactly, whole numbers beyond a double's 53 bits too, and
    // the members of every object come out sorted by name.
    void keepsOtherMembersExactlyInSortedOrder()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(u"settings.json"_s);
        const QByteArray foreign
            = R"({"z": 9007199254740993, "big": 12345678901234567890, "negative": -9223372036854775808, "ratio": 0.1, "text": "\u00e9/\ud83d\ude00", "model": {"y": 1, "x": 2}})"_ba;
        hooksTestWrite(settings, foreign, QFile::ReadOwner | QFile::WriteOwner);
        ClaudeActivity::install(settings, hooksTestExecutable, hooksTestFolder, false);
        const QByteArray installed = hooksTestRead(settings);
        // Checked in the raw bytes, because parsing with QJsonDocument could itself round the
        // numbers. The comma proves that no further digits follow; z has none since it sorts last.
        for (const QByteArray &member :
             { R"("z": 9007199254740993)"_ba, R"("big": 12345678901234567890,)"_ba,
               R"("negative": -9223372036854775808,)"_ba, R"("ratio": 0.1,)"_ba }) {
            QVERIFY2(installed.contains(member), installed.constData());
        }
        // Compared after parsing, so the file may hold these characters either escaped or as plain
        // UTF-8.
        QCOMPARE(hooksTestObject(settings).value("text"_L1).toString(), u"\u00e9/\U0001F600"_s);
        // Claude Code's own entry members, written type-first, come out sorted too.
        for (const auto &[before, after] :
             { std::pair { "\"big\""_ba, "\"hooks\""_ba }, std::pair { "\"hooks\""_ba, "\"model\""_ba },
               std::pair { "\"x\""_ba, "\"y\""_ba }, std::pair { "\"text\""_ba, "\"z\""_ba },
               std::pair { "\"async\""_ba, "\"command\""_ba },
               std::pair { "\"timeout\""_ba, "\"type\""_ba } }) {
            QVERIFY2(installed.indexOf(before) < installed.indexOf(after), installed.constData());
        }

        ClaudeActivity::install(settings, hooksTestExecutable, hooksTestFolder, true);
        const QByteArray removed = hooksTestRead(settings);
        // The original had no hooks member, yet an empty one stays after removal. The nested model
        // object is sorted too: y came before x in the input.
        QVERIFY2(removed.startsWith(R"({
  "big": 12345678901234567890,
  "hooks": {},
  "model": {
    "x": 2,
    "y": 1
  },)"),
                 removed.constData());
    }

    // What the file system refuses is told as what the user can do about it, never its own words.
    void tellsFileFailuresInSentences_data()
    {
        // The setup word selects a branch in the test below, which prepares the matching state of
        // the file system.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such folder")
            << u"missing"_s
            << u"The Claude configuration folder does not exist. Choose the folder that holds settings.json."_s;
        QTest::newRow("a folder named settings.json")
            << u"folder"_s << u"Claude settings is not a regular file; no settings were changed."_s;
        QTest::newRow("a folder that may not be written")
            << u"closed"_s
            << u"Claude settings may not be changed. Check the permissions of the Claude configuration "
               "folder."_s;
        QTest::newRow("a file that may not be read")
            << u"unreadable"_s << u"Claude settings may not be read. Check its permissions."_s;
        QTest::newRow("a file of 2 GB") << u"huge"_s
                                        << u"Claude settings is larger than 8 MB, too large to be Claude's "
                                           u"settings file; no settings were "
                                           "changed."_s;
    }
    void tellsFileFailuresInSentences()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString settings = dir.filePath(u"settings.json"_s);
        if (setup == u"missing"_s) {
            // The folder gone is never created, so the parent of the settings file is what's
            // missing.
            settings = dir.filePath(u"gone/settings.json"_s);
        } else if (setup == u"folder"_s) {
            QVERIFY(QDir().mkdir(settings));
        } else if (setup == u"closed"_s) {
            // Mode 0500 lets the folder be listed and entered, but no file can be created in it.
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        } else if (setup == u"unreadable"_s) {
            hooksTestWrite(settings, "{}", QFile::WriteOwner);
        } else if (setup == u"huge"_s) {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Resizing sets the length without writing any content. The qint64 matters: 2 << 30 is
            // 2147483648, one more than a 32-bit int can hold.
            QVERIFY(file.resize(qint64(2) << 30));
        }
        // Root bypasses permission bits, so the closed and unreadable rows would not fail as
        // expected. The other three rows don't depend on permissions and run for root as well.
        if (setup != u"missing"_s && setup != u"folder"_s && setup != u"huge"_s && ::geteuid() == 0) {
            QSKIP("root may read and write anything");
        }
        // Stays empty if install doesn't throw, so the comparison with the expected message then
        // fails.
        QString failure;
        try {
            ClaudeActivity::install(settings, hooksTestExecutable, hooksTestFolder, false);
        } catch (const DomainError &error) {
            failure = error.message();
        }
        // Restored before the comparison, because a failing QCOMPARE returns at once and
        // QTemporaryDir needs write access to clear the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(failure, message);
        if (setup == u"huge"_s) {
            // The size stands in for the content, as reading 2 GB back would be costly.
            QCOMPARE(QFileInfo(settings).size(), qint64(2) << 30);
        }
    }

    void refusesALinkedSettingsFile()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(u"real.json"_s);
        hooksTestWrite(real, "{}", QFile::ReadOwner | QFile::WriteOwner);
        const QString settings = dir.filePath(u"settings.json"_s);
        // The first argument is the target and the second the link. The target is a valid,
        // writable settings file, so the link is the one reason to refuse.
        QVERIFY(QFile::link(real, settings));
        try {
            ClaudeActivity::install(settings, hooksTestExecutable, hooksTestFolder, false);
            QFAIL("a link was followed");
        } catch (const DomainError &error) {
            QCOMPARE(error.message(),
                     u"Choose the real Claude settings file; its current path is a symbolic link."_s);
        }
        QCOMPARE(hooksTestRead(real), "{}"_ba);
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The moc include has to
// follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ClaudeHooksTest)
#include "ClaudeHooksTest.moc"
