/*
 * Checks the way of a configuration to disk and back, and the exact bytes it takes there. save
 * works from a validated copy, so a comparison has to validate its expected value too. The tests
 * that touch files use a temporary folder of their own, which is deleted with the QTemporaryDir,
 * and the remaining ones compare the bytes from encode directly. Besides the content they check
 * what surrounds it: file mode, leftovers, and an untouched file after a refusal.
 */
#include "model/configuration/Persistence.h"

#include "model/common/AtomicFile.h"
#include "model/common/DomainError.h"
#include "model/common/JsonReader.h"
#include "model/common/JsonWriter.h"
#include "model/configuration/DockConfiguration.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Gives the permission bits of a file, with the mask dropping the file type that st_mode also
// holds. A file that cannot be examined gives 0, which then fails the comparison with 0600.
mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

} // namespace

class PersistenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveReadValidateGivesTheSameValue()
    {
        QTemporaryDir dir;
        // The subfolder does not exist yet, so save has to create it before it can write.
        const QString path = dir.filePath("Halvorn/config.json");
        DockConfiguration original;
        original.todos.append(TodoItem { QUuid::createUuid(), "Write/Read", false });
        Persistence::save(original, path);

        DockConfiguration read = DockConfiguration::fromJson(readFile(path));
        read.validate();
        DockConfiguration expected = original;
        // Validation fills in or adjusts values, so the untouched original would not equal what
        // was read back.
        expected.validate();
        QCOMPARE(read, expected);
        // The caller's value is not repaired by saving.
        QVERIFY(!original.desktop);
    }

    void fileIsSortedUpperCaseAndOwnerOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.json");
        const DockConfiguration configuration;
        Persistence::save(configuration, path);
        const QByteArray bytes = readFile(path);

        // The file is exactly what the writer makes of it, so every level is in sorted order.
        QCOMPARE(JsonWriter::write(JsonReader::parseObject(bytes)), bytes);
        QVERIFY(bytes.startsWith("{\n  \"activeProfileID\" : \""));
        QVERIFY(bytes.contains("\"schema\" : 1,"));
        const QString text = QString::fromUtf8(bytes);
        // The pattern accepts both cases on purpose: a lower-case id is then found and fails the
        // comparison below, instead of being missed.
        const QRegularExpression uuid(
            "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
        int count = 0;
        for (auto it = uuid.globalMatch(text); it.hasNext(); ++count) {
            const QString found = it.next().captured();
            QCOMPARE(found, found.toUpper());
        }
        QCOMPARE(count, 9); // active profile, profile, seven widgets
        QCOMPARE(modeOf(path), mode_t(0600));
    }

    void replacingAWiderFileMakesItOwnerOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.json");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("{}");
        old.close();
        // The mode is set explicitly because the one a new file gets depends on the umask of the
        // process.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);

        Persistence::save(DockConfiguration {}, path);
        QCOMPARE(modeOf(path), mode_t(0600));
        // The old content "{}" is two bytes long, so a larger size shows that it was replaced.
        QVERIFY(readFile(path).size() > 2);
        // Nothing is left behind beside the file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "config.json" });
    }

    void refusedConfigurationLeavesTheFileAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.json");
        Persistence::save(DockConfiguration {}, path);
        const QByteArray before = readFile(path);

        DockConfiguration bad;
        // The key "token" is what makes the configuration unacceptable; save must throw before it
        // touches the file that is already there.
        bad.profiles[0].widgets[0].options.insert("token", "s3cret");
        try {
            Persistence::save(bad, path);
            QFAIL("a configuration holding a credential was saved");
        } catch (const DomainError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Credentials belong in the keyring, not configuration."));
        }
        // Comparing all the bytes also catches a file that was emptied or partly written before
        // the refusal.
        QCOMPARE(readFile(path), before);
    }

    void unwritableFolderFails()
    {
        QTemporaryDir dir;
        // A regular file stands where a folder is needed, so creating "sub" under it fails
        // whatever rights the user has. Taking away write permission would not stop root.
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(
            IoError, Persistence::save(DockConfiguration {}, dir.filePath("blocker/sub/config.json")));
    }

    // A string may hold half of a surrogate pair; it is written back as the same escape.
    void loneSurrogatesAreWrittenBackAsTheyWere()
    {
        DockConfiguration c;
        DockWidget &widget = c.profiles[0].widgets[0];
        // "first" and "second" are placeholders, replaced in the encoded bytes below. Their order
        // matches that of the surrogates replacing them, 0xD800 before 0xDBFF, so the edited text
        // is still sorted and can be compared byte for byte.
        widget.options.insert("first", "1");
        widget.options.insert("second", "2");
        widget.title = "Heading";
        QByteArray file = Persistence::encode(c);
        file.replace("\"first\"", "\"\\ud800\"")
            .replace("\"second\"", "\"\\udbff\"")
            .replace("\"Heading\"", "\"a\\udc00b\"");

        const DockConfiguration read = DockConfiguration::fromJson(file);
        // Two entries must survive. If both lone surrogates became the same replacement character,
        // the keys would collide and one entry would be lost.
        QCOMPARE(read.profiles[0].widgets[0].options.size(), 2);
        QCOMPARE(read.profiles[0].widgets[0].title,
                 QStringLiteral("a") + QChar(0xdc00) + QStringLiteral("b"));
        QCOMPARE(Persistence::encode(read), file);
    }

    // The records write themselves straight into the file; the bytes are those of their JSON
    // objects written by the general writer.
    void encodeWritesTheRecordsObjects()
    {
        DockConfiguration c;
        c.profiles.append(DockProfile { QUuid::createUuid(), "Work / \"late\"", {} });
        DockWidget &widget = c.profiles[0].widgets[0];
        widget.title = QString::fromUtf8("Zürich ☀ 😀 ") + QChar(0xd800);
        // The keys mix upper and lower case so that the sort order shows: by code unit it is A1,
        // B2, Zeta, a, b10, while ignoring case would put "a" first. The values cover a newline, a
        // tab and an empty string.
        widget.options = { { "b10", "x" }, { "B2", "y" }, { "a", "1\n2" }, { "A1", "" }, { "Zeta", "\t" } };
        c.activeProfileID = c.profiles[1].id;
        c.onboardingComplete = true;
        c.scale = 1.25;
        // The sum is 0.30000000000000004 as a double, which needs all 17 digits to be written
        // without loss.
        c.spacing = 0.1 + 0.2;
        // Negative zero equals zero in a comparison, so only the written text could tell the two
        // apart.
        c.edgeGap = -0.0;
        c.tileBorders = true;
        // As text "10" sorts before "2", the reverse of their order as numbers.
        c.floatingPositions = { { "10", { -9999999.5, 3 } }, { "2", { 0, 1e-7 } }, { "B", { 1, 2 } } };
        c.rememberedMediaSource = "spotify";
        c.nativeConnections = QStringList { "mail", "notes" };
        c.temperatureUnit = "auto";
        c.todos = { TodoItem { QUuid::createUuid(), "Call back", true },
                    TodoItem { QUuid::createUuid(), "", false } };
        c.shelf = { "/home/user/a.pdf" };
        c.clipboard = { "copied" };
        c.screenshotFolder = "/tmp/shots";
        DesktopOptions options;
        options.attachedDisplays = { "2", "10" };
        options.displayNames = { { "10", "Wide" }, { "2", "Built-in" } };
        options.customAppIcons = { { "org.example.App", "abc.png" } };
        options.displayProfiles = { { "2", JsonReader::uuidText(c.profiles[0].id) } };
        options.backgroundImage = "def.png";
        options.revealShowDelay = 0.5;
        // The largest value of an unsigned 32-bit number; it would turn negative if it passed
        // through a signed one.
        options.commandBarKey = 4294967295u;
        ProfileRule schedule;
        schedule.profileID = c.profiles[1].id;
        schedule.days = { 2, 6 };
        // The start is larger than the end: read as minutes of a day they are 22:00 and 06:00, a
        // span across midnight.
        schedule.startMinutes = 1320;
        schedule.endMinutes = 360;
        ProfileRule focus;
        focus.trigger = ProfileRule::Trigger::focus;
        focus.enabled = false;
        focus.focusIdentifier = "Work";
        options.profileRules = { schedule, focus };
        c.setDesktopOptions(options);

        DockConfiguration validated = c;
        // encode validates on its own, so the value given to the general writer has to be
        // validated first for the two texts to be comparable.
        validated.validate();
        QCOMPARE(Persistence::encode(c), JsonWriter::write(validated.toJson()));
    }

    void encodingIsStable()
    {
        const DockConfiguration c;
        // One object is encoded twice, so the ids are the same in both texts and a difference
        // could only come from encode itself.
        QCOMPARE(Persistence::encode(c), Persistence::encode(c));
    }
};

QTEST_GUILESS_MAIN(PersistenceTest)
#include "PersistenceTest.moc"
