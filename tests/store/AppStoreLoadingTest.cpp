/*
 * Starts a store on a configuration file that is absent, sound, unusable or unreadable, and checks
 * what it then holds, reports and leaves on disk. Each test prepares the folder and environment of
 * a TestStore first and calls create() afterwards, because the load happens there and its outcome
 * can be read at once. Unusable content is copied aside and replaced by defaults, while a file
 * that cannot be read or preserved leaves the store not ready, so that nothing overwrites it. The
 * later tests cover the removal of temporary files that interrupted writes left behind, both
 * beside the configuration and in the data folders.
 */
#include "model/common/JsonWriter.h"
#include "model/configuration/Persistence.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <sys/stat.h>

using namespace std::chrono_literals;

class AppStoreLoadingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noFileGivesDefaultsAndWritesNothing()
    {
        TestStore t;
        AppStore &store = t.create();
        QVERIFY(store.isReady());
        QVERIFY(!store.error());
        QCOMPARE(store.config().profiles.first().name, QStringLiteral("Everyday"));
        QVERIFY(store.config().desktop);
        // Moving the clock on gives a delayed save the chance to run, so the missing file shows
        // that starting on defaults schedules none.
        t.clock.advance(60s);
        QVERIFY(!QFile::exists(t.configPath()));
    }

    void readsAValidFile()
    {
        TestStore t;
        DockConfiguration saved;
        saved.profiles.first().name = "Work";
        saved.scale = 3; // repaired on load
        writeFile(t.configPath(), JsonWriter::write(saved.toJson()));
        AppStore &store = t.create();
        QVERIFY(!store.error());
        QCOMPARE(store.config().profiles.first().name, QStringLiteral("Work"));
        // A scale out of range does not make the file unusable: 3 comes back as 1.6, and the rest
        // of the file, such as the profile name, is kept.
        QCOMPARE(store.config().scale, 1.6);
    }

    void unusableFileIsCopiedAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        DockConfiguration tooMany;
        // Every added widget gets an id of its own, so the count of 151 is what the load objects
        // to and not a repeated id.
        while (tooMany.profiles[0].widgets.size() < 151) {
            tooMany.profiles[0].widgets.append(DockWidget { QUuid::createUuid(), "cpu", {}, {} });
        }
        // The object stops after a comma, which is why the expected reason speaks of data that
        // breaks off.
        QTest::newRow("invalid JSON") << QByteArray("{\"schema\": 1,")
                                      << "The data is not valid JSON: it breaks off before its end.";
        QTest::newRow("fails validation")
            << JsonWriter::write(tooMany.toJson()) << "Invalid profile name or too many widgets.";
    }

    void unusableFileIsCopiedAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        TestStore t;
        writeFile(t.configPath(), bytes);
        AppStore &store = t.create();

        // The name carries the second of the test's clock, which stands still, so it can be worked
        // out here after the load.
        const QString copyName
            = QStringLiteral("config-recovery-%1.json").arg(t.clock.now().toSecsSinceEpoch());
        const QString copy = QDir(t.folder.path()).filePath(copyName);
        QCOMPARE(readFile(copy), bytes);
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &info), 0);
        // The mask drops the file type bits of st_mode. What remains must be 0600: the settings
        // stay readable by their owner alone, in the copy as well.
        QCOMPARE(info.st_mode & 0777, 0600u);

        QVERIFY(store.isReady());
        QVERIFY(store.error());
        const QString prefix
            = "Could not load settings. The original file was preserved as " + copyName + ". ";
        QVERIFY2(store.error()->startsWith(prefix), qPrintable(*store.error()));
        // A row with an empty reason would have only the prefix checked; both present rows give
        // the full sentence.
        if (!reason.isEmpty()) {
            QCOMPARE(*store.error(), prefix + reason);
        }
        QCOMPARE(store.config().profiles.first().name, QStringLiteral("Everyday"));
        // The next save replaces the unusable file.
        store.save();
        // The write may still be under way when save() returns, hence the polling.
        QTRY_VERIFY(readFile(t.configPath()) != bytes);
    }

    void secondCopyInTheSameSecondKeepsTheFirst()
    {
        TestStore t;
        // Neither text is valid JSON, so both starts make a copy. The clock is not moved between
        // them, so both want the same name, and the second has to step aside to "-2" instead of
        // overwriting "first".
        writeFile(t.configPath(), "first");
        t.create();
        writeFile(t.configPath(), "second");
        t.create();
        const QString base = QStringLiteral("config-recovery-%1").arg(t.clock.now().toSecsSinceEpoch());
        QCOMPARE(readFile(QDir(t.folder.path()).filePath(base + ".json")), QByteArray("first"));
        QCOMPARE(readFile(QDir(t.folder.path()).filePath(base + "-2.json")), QByteArray("second"));
    }

    void copyThatCannotBeWrittenLeavesTheStoreNotReady()
    {
        // A readable file in a folder where nothing can be created.
        TestStore t;
        // The process's own command line can be read but is not JSON, so the load goes on to make
        // a copy, and /proc/self lets no file be created beside it.
        t.environment.paths.configFile = "/proc/self/cmdline";
        AppStore &store = t.create();
        QVERIFY(!store.isReady());
        QVERIFY(store.error()->startsWith("Settings recovery could not preserve the original file. "));
        QVERIFY(store.activeFamilies().isEmpty());
        // While the store is not ready, neither a changed configuration nor an explicit save may
        // leave a timer behind, since a later write would destroy the original that could not be
        // preserved.
        DockConfiguration c = store.config();
        c.scale = 0.8;
        store.setConfig(c);
        store.save();
        QCOMPARE(t.clock.pendingCount(), 0);
        QVERIFY(store.error()->startsWith("Settings recovery"));
    }

    // A file that is there but cannot be read is never replaced by the defaults.
    void unreadableFileLeavesTheStoreNotReady_data()
    {
        using HostileFiles::Kind;
        // A row gives either a kind of hostile file, made at the usual path, or a path of its own.
        // The path "large" is a marker that the test replaces with a file it writes itself.
        QTest::addColumn<std::optional<Kind>>("hostile");
        QTest::addColumn<QString>("path");
        QTest::newRow("FIFO") << std::optional(Kind::fifo) << QString();
        QTest::newRow("link to /dev/zero") << std::optional(Kind::linkToZeroDevice) << QString();
        QTest::newRow("2 GB sparse file") << std::optional(Kind::sparse2GB) << QString();
        QTest::newRow("a folder in its place") << std::optional(Kind::folder) << QString();
        // Opening this file works, but reading from its start fails because address zero is not
        // mapped, so the failure comes from the read and not from the open.
        QTest::newRow("read error") << std::optional<Kind>() << "/proc/self/mem";
        // Sound but past the limit: never read, however it ends.
        QTest::newRow("a sound file past the limit") << std::optional<Kind>() << "large";
    }

    void unreadableFileLeavesTheStoreNotReady()
    {
        QFETCH(std::optional<HostileFiles::Kind>, hostile);
        QFETCH(QString, path);
        TestStore t;
        if (hostile) {
            QVERIFY(HostileFiles::make(*hostile, t.configPath()));
            path = t.configPath();
        } else if (path == "large") {
            // Trailing spaces keep the JSON valid, so size is its one defect: the encoded defaults
            // plus maximumFileBytes spaces exceed the limit by the length of the encoding.
            QVERIFY(writeFile(t.configPath(),
                              Persistence::encode(DockConfiguration())
                                  + QByteArray(DockConfiguration::maximumFileBytes, ' ')));
            path = t.configPath();
        }
        // QDir::System brings in entries such as a FIFO, which the other filters leave out. The
        // list is taken after the hostile file is made, so it must be the same at the end.
        const QStringList before = QDir(t.folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        t.environment.paths.configFile = path;
        AppStore &store = t.create();
        QVERIFY(!store.isReady());
        QVERIFY2(store.error()->startsWith("Settings could not be read"), qPrintable(*store.error()));
        DockConfiguration c = store.config();
        c.scale = 0.8;
        store.setConfig(c);
        store.save();
        // start() is called too, as the work it sets going must not schedule a write either.
        store.start();
        QCOMPARE(t.clock.pendingCount(), 0);
        // Nothing written, nothing replaced.
        QCOMPARE(QDir(t.folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
        // A folder is not in the lists compared above, and a link could dangle, so the path itself
        // is checked here. Paths in /proc are not the test's to check.
        QVERIFY(path.startsWith("/proc") || QFileInfo(path).isSymLink() || QFileInfo(path).exists());
    }

    void leftoversOfInterruptedWritesAreRemoved()
    {
        TestStore t;
        // Each name is a dot, the name of a file the store writes, another dot and six random
        // characters. In the list below, ".hidden.q1w2e3" has the same shape but belongs to no
        // such file, so it must stay.
        const QStringList leftovers { ".config.json.a1B2c3", ".window-recovery.json.Zz9Yy8",
                                      ".native-dock-recovery.plist.Qq1Ww2", ".desktop-dock-recovery.json.Ab3Cd4",
                                      ".app-volume-recovery.json.Ef5Gh6" };
        const QStringList kept { "notes.txt", ".hidden.q1w2e3" };
        for (const QString &name : leftovers + kept) {
            QVERIFY(writeFile(t.folder.filePath(name), "x"));
        }

        // A diagnostic start removes nothing: the five leftovers and the two other files make
        // seven.
        t.environment.diagnostic = true;
        t.create();
        QCOMPARE(QDir(t.folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 7);

        t.environment.diagnostic = false;
        t.create();
        QCOMPARE(QDir(t.folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({ ".hidden.q1w2e3", "notes.txt" }));
    }

    // The data folder's history, pictures and icons are swept of their writer's leftovers off
    // the main thread: only its own names, only files of earlier runs, never through a link.
    void leftoversInTheDataFoldersAreRemoved()
    {
        TestStore t;
        QTemporaryDir outside;
        // Stands for the 64-character name of a stored picture.
        const QString hash = QString(64, u'a');
        const QStringList leftovers { "Clipboard/." + hash + ".png.a1B2c3", "Clipboard/.index.json.Zz9Yy8",
                                      "Assets/.assets.json.Qq1Ww2", "Assets/." + hash + ".jpeg.Rr3Tt4",
                                      "Assets/Archive/." + hash + ".heic.Uu5Ii6", ".command-usage.json.Vv7Bb8",
                                      ".customized-folders.json.Nn9Mm0" };
        const QStringList kept { "Clipboard/" + hash + ".png", "Clipboard/.notes.txt.q1w2e3",
                                 "Clipboard/." + QString(64, u'c') + ".png.Mm1Nn2", "command-usage.json" };
        // An hour back puts the files before this start; without that they would count as being
        // written now and would stay.
        const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-3600);
        for (const QString &name : leftovers + kept) {
            QVERIFY(writeFile(t.folder.filePath(name), "x"));
            QFile file(t.folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(earlier, QFileDevice::FileModificationTime));
        }
        // One being written now.
        QFile now(t.folder.filePath(kept.at(2)));
        QVERIFY(now.open(QIODevice::ReadWrite));
        // This replaces the earlier time the loop gave the file. Its name fits the sweep exactly,
        // so its age alone protects it.
        QVERIFY(now.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600), QFileDevice::FileModificationTime));
        now.close();
        // A link named as a leftover, and a folder of icons that is a link to one holding a leftover.
        const QString target = outside.filePath("picture.png");
        QVERIFY(writeFile(target, "x"));
        const QString link = t.folder.filePath("Clipboard/." + QString(64, u'b') + ".png.Ll9Kk8");
        QVERIFY(QFile::link(target, link));
        QVERIFY(writeFile(outside.filePath("Icons/." + hash + ".png.Ee4Rr5"), "x"));
        // The file behind this link has a fitting name and is old enough, so it survives only if
        // the sweep does not enter a linked folder.
        QVERIFY(QFile::link(outside.filePath("Icons"), t.folder.filePath("FolderIcons")));
        const QString behindLink = outside.filePath("Icons/." + hash + ".png.Ee4Rr5");
        QFile behind(behindLink);
        QVERIFY(behind.open(QIODevice::ReadWrite) && behind.setFileTime(earlier, QFileDevice::FileModificationTime));
        behind.close();

        t.create();
        // Returns the names still there instead of a flag, so that a failed comparison shows which
        // leftover stayed.
        const auto left = [&] {
            QStringList found;
            for (const QString &name : leftovers) {
                if (QFileInfo::exists(t.folder.filePath(name))) {
                    found.append(name);
                }
            }
            return found;
        };
        QTRY_COMPARE(left(), QStringList());
        // Checked after the wait, since before the sweep has run these files would be there in any
        // case.
        for (const QString &name : kept) {
            QVERIFY2(QFileInfo::exists(t.folder.filePath(name)), qPrintable(name));
        }
        // isSymLink() looks at the link itself, whereas exists() follows it, so link and target
        // are checked apart.
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(target));
        QVERIFY(QFileInfo::exists(behindLink));
    }

    void missingFileStartsOnTheDefaults()
    {
        TestStore t;
        AppStore &store = t.create();
        QVERIFY(store.isReady());
        QVERIFY(!store.error());
        QCOMPARE(store.config().profiles.first().name, QStringLiteral("Everyday"));
    }

    void diagnosticStoreReadsNoFile()
    {
        TestStore t;
        DockConfiguration saved;
        saved.profiles.first().name = "Work";
        // A sound file with another profile name lies ready, so finding "Everyday" shows that it
        // was not read.
        writeFile(t.configPath(), JsonWriter::write(saved.toJson()));
        t.environment.diagnostic = true;
        AppStore &store = t.create();
        QCOMPARE(store.config().profiles.first().name, QStringLiteral("Everyday"));
        QVERIFY(store.isReady());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file below must come
// after the class, whose meta-object code it holds.
QTEST_GUILESS_MAIN(AppStoreLoadingTest)
#include "AppStoreLoadingTest.moc"
