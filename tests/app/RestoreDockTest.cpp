/*
 * Runs restoreDockAndExit against temporary folders and checks the printed text, which must match
 * to the letter, and the files left behind. A test lays out a recovery file, in some cases with
 * the record beside it, hands a preferences object and a text stream to the call, then reads the
 * results back from disk. The large table crosses the state of the recovery file with failing
 * syncs, a read-only folder and a session without a desktop dock. The other tests cover numbered
 * set-aside names, records of other docks and a folder given by the caller.
 */
#include "app/RestoreDock.h"

#include "services/handover/DesktopDock.h"
#include "support/OrdinaryFileAccess.h"
#include "support/PreferencesProbe.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These texts are compared with the whole output, so a change of wording in the program has to be
// made here too.
const QString restored = "Restored the desktop dock settings saved before Halvorn changed them.";
const QString reset = "No saved settings were available. The desktop dock has been reset to system defaults.";
const QString none = "No desktop dock runs in this session, so there was none to restore.";
const QString resetFailed
    = "The desktop dock preferences could not be changed. Try again from within your desktop session.";
// Only the start of a line: each row appends the reason. The line that follows it then tells how
// the reset went, or that there was no dock.
const QString notReplayed = "Saved settings could not be replayed: ";

// Builds the two keys a recovery file holds here. The arguments are variants so that a row can
// pass the string "__absent__" where a bool or a number would normally stand.
QVariantMap entries(const QVariant &autohide, const QVariant &delay)
{
    return { { "autohide", autohide }, { "autohide-delay", delay } };
}

} // namespace

class RestoreDockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsTheOutcome_data()
    {
        // The desktop dock running, "file" for none.
        QTest::addColumn<QString>("desktopDock");
        // An empty optional means that neither the recovery file nor the record beside it is
        // written, which differs from a file with unreadable content.
        QTest::addColumn<std::optional<QByteArray>>("recoveryFile");
        // How many syncs fail before they work again. With a valid file, 2 uses up both replays
        // and lets the reset through, while 3 makes the reset fail as well. Without a file there
        // is nothing to replay, so 1 already hits the reset.
        QTest::addColumn<int>("failingSyncs");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QVariantMap>("preferencesAfter");
        // The files left in the data folder.
        QTest::addColumn<QStringList>("filesAfter");
        QTest::addColumn<bool>("readOnlyData");

        // The same values the test writes as its starting preferences, so a row that expects them
        // says that nothing was changed. The orientation belongs to neither recovery key and has
        // to survive every outcome.
        const QVariantMap handedOver { { "autohide", true },
                                       { "autohide-delay", 1000.0 },
                                       { "orientation", "left" } };
        // A reset takes the two keys out instead of writing values for them, so only the
        // orientation is left.
        const QVariantMap defaults { { "orientation", "left" } };
        const QByteArray valid = PropertyList::toBinary(entries(false, 0.5));
        const QVariantMap replayed { { "autohide", false },
                                     { "autohide-delay", 0.5 },
                                     { "orientation", "left" } };
        const QString gnome = "gnome";
        // Names are listed alphabetically because the test compares them with a sorted folder
        // listing.
        const QStringList kept { "desktop-dock-recovery.json", "native-dock-recovery.plist" };
        // Set aside with the record beside it.
        const QStringList setAside { "desktop-dock-recovery.json.invalid",
                                     "native-dock-recovery.plist.invalid" };

        QTest::newRow("no recovery file") << gnome << std::optional<QByteArray>() << 0
                                          << QStringList { reset } << defaults << QStringList() << false;
        QTest::newRow("valid file") << gnome << std::optional(valid) << 0 << QStringList { restored }
                                    << replayed << QStringList() << false;
        // A key saved as "__absent__" was not set before the hand-over. Replaying it removes the
        // key, so the result equals that of a reset although the message is the one for a restore.
        QTest::newRow("valid file of unset keys")
            << gnome << std::optional(PropertyList::toBinary(entries("__absent__", "__absent__"))) << 0
            << QStringList { restored } << defaults << QStringList() << false;
        // This is a readable property list, but it lacks "autohide-delay". One key alone is not
        // replayed in part: autohide ends up removed by the reset, not set to false.
        QTest::newRow("invalid file")
            << gnome << std::optional(PropertyList::toBinary(QVariantMap { { "autohide", false } })) << 0
            << QStringList { notReplayed
                                 + "The saved desktop dock recovery file is invalid. It has been preserved.",
                             reset }
            << defaults << setAside << false;
        QTest::newRow("not a property list")
            << gnome << std::optional(QByteArray("garbage")) << 0
            << QStringList { notReplayed + "The saved desktop dock recovery file is not a property list.",
                             reset }
            << defaults << setAside << false;
        // The first replay runs when the state is made, the second is the mode's own.
        const QString restoreFailed
            = "The original desktop dock settings could not be restored. The recovery file "
              "remains available for the next launch.";
        QTest::newRow("replay fails, reset works")
            << gnome << std::optional(valid) << 2 << QStringList { notReplayed + restoreFailed, reset }
            << defaults << kept << false;
        QTest::newRow("replay and reset fail")
            << gnome << std::optional(valid) << 3 << QStringList { notReplayed + restoreFailed, resetFailed }
            << handedOver << kept << false;
        QTest::newRow("no recovery file, reset fails")
            << gnome << std::optional<QByteArray>() << 1 << QStringList { resetFailed } << handedOver
            << QStringList() << false;
        // The values are back, so no reset may wipe them; the file waits for the next start.
        QTest::newRow("valid file in a read-only folder")
            << gnome << std::optional(valid) << 0
            << QStringList { restored,
                             "The desktop dock's settings are back, but their recovery file could not be "
                             "removed, so Halvorn puts them back again when it next starts. Check that "
                             "Halvorn may change “\u2068%data\u2069”." }
            << replayed << kept << true;
        // Where no desktop dock runs there is nothing of the desktop's to reset, and it says so.
        const QString file = "file";
        QTest::newRow("no desktop dock, no recovery file")
            << file << std::optional<QByteArray>() << 0 << QStringList { none } << handedOver << QStringList()
            << false;
        QTest::newRow("no desktop dock, valid file")
            << file << std::optional(valid) << 0 << QStringList { restored } << replayed << QStringList()
            << false;
        // Only one file is set aside here, as the test writes no record when the dock is "file".
        QTest::newRow("no desktop dock, invalid file")
            << file << std::optional(QByteArray("garbage")) << 0
            << QStringList { notReplayed + "The saved desktop dock recovery file is not a property list.",
                             none }
            << handedOver << QStringList { "native-dock-recovery.plist.invalid" } << false;
    }
    void printsTheOutcome()
    {
        QFETCH(QString, desktopDock);
        QFETCH(std::optional<QByteArray>, recoveryFile);
        QFETCH(int, failingSyncs);
        QFETCH(QStringList, lines);
        QFETCH(QVariantMap, preferencesAfter);
        QFETCH(QStringList, filesAfter);
        QFETCH(bool, readOnlyData);

        QTemporaryDir root;
        const QString data = root.filePath("data");
        const QString preferencesFolder = root.filePath("preferences");
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QDir().mkpath(preferencesFolder));
        PlistFile::write(preferencesFolder + "/desktop-dock.plist",
                         PropertyList::toBinary(QVariantMap { { "autohide", true },
                                                              { "autohide-delay", 1000.0 },
                                                              { "orientation", "left" } }));
        // The recovery file holds the values and the record names the dock, so the record is
        // written only where there is a recovery file to go with it.
        if (recoveryFile) {
            PlistFile::write(data + "/native-dock-recovery.plist", *recoveryFile);
            // A desktop dock's hand-over records which dock it went to beside the file.
            if (desktopDock != "file") {
                PlistFile::write(data + "/desktop-dock-recovery.json",
                                 R"({"backend": ")" + desktopDock.toUtf8() + R"(", "values": {}})");
            }
        }
        PreferencesProbe preferences(preferencesFolder, data + "/native-dock-recovery.plist");
        preferences.name = desktopDock;
        preferences.failingSyncs = failingSyncs;
        // A failed check in here marks the test as failed but returns only from the lambda, so the
        // test function itself goes on.
        const auto setMode = [](const QString &path, mode_t mode) {
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
        };
        if (readOnlyData) {
            // QTemporaryDir creates its folder for the owner alone, so the parent is opened for
            // other users and the preferences are made writable for them. The data folder loses
            // its write permission, and without that no file in it can be removed or renamed.
            setMode(root.path(), 0755);
            setMode(preferencesFolder, 0777);
            setMode(data, 0555);
        }

        QString output;
        QTextStream out(&output);
        {
            // Exists only for the read-only row and ends with this block, before the folder's mode
            // is put back and the results are read.
            std::optional<OrdinaryFileAccess> access;
            if (readOnlyData) {
                access.emplace();
            }
            // The result is 0 in every row, also where the reset failed: the printed lines alone
            // tell the outcomes apart.
            QCOMPARE(restoreDockAndExit(std::nullopt, data, preferences, out), 0);
        }
        if (readOnlyData) {
            // Comes before the comparisons, since a failing one returns at once and would leave a
            // folder that the temporary directory cannot empty.
            setMode(data, 0755);
        }

        QCOMPARE(output, lines.join('\n').replace("%data", data) + '\n');
        QCOMPARE(PlistFile::typed(PlistFile::read(preferencesFolder + "/desktop-dock.plist")),
                 PlistFile::typed(preferencesAfter));
        // Hidden files are listed too, so a temporary file left behind by a write would show up as
        // an extra name.
        QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden), filesAfter);
        for (const QString &left : filesAfter) {
            if (left.startsWith("native-dock-recovery.plist")) {
                // Whether it kept its name or was set aside, the file must hold the same bytes as
                // before. Each row that expects such a file also supplies one, so the optional is
                // never empty here.
                QCOMPARE(PlistFile::bytes(data + '/' + left), *recoveryFile);
            }
        }
    }

    void neverSetsAsideOverAnEarlierFile()
    {
        QTemporaryDir root;
        const QString data = root.filePath("data");
        QVERIFY(QDir().mkpath(data));
        // With ".invalid" and ".invalid-2" both taken, the new file has to go to ".invalid-3". The
        // three different contents show that no earlier file was overwritten or moved.
        PlistFile::write(data + "/native-dock-recovery.plist.invalid", "earlier");
        PlistFile::write(data + "/native-dock-recovery.plist.invalid-2", "earlier too");
        PlistFile::write(data + "/native-dock-recovery.plist", "garbage");
        DockPreferences preferences(root.filePath("preferences"));
        QString output;
        QTextStream out(&output);

        restoreDockAndExit(std::nullopt, data, preferences, out);
        QCOMPARE(output.count('\n'), 2);
        QCOMPARE(PlistFile::bytes(data + "/native-dock-recovery.plist.invalid"), QByteArray("earlier"));
        QCOMPARE(PlistFile::bytes(data + "/native-dock-recovery.plist.invalid-2"), QByteArray("earlier too"));
        QCOMPARE(PlistFile::bytes(data + "/native-dock-recovery.plist.invalid-3"), QByteArray("garbage"));
        QVERIFY(!QFile::exists(data + "/native-dock-recovery.plist"));

        // The next run is no longer held up by that file.
        output.clear();
        // With the unreadable file out of the way there is no replay to report, so the output
        // shrinks from two lines to one.
        restoreDockAndExit(std::nullopt, data, preferences, out);
        QCOMPARE(output, none + '\n');
    }

    // The record beside the recovery file names the desktop dock to put back, whichever desktop
    // runs now.
    void aRecordOfAnotherDesktopDock_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("filesAfter");
        // The record is well formed, so the files are not at fault and keep their names. The
        // values can still be replayed in a session where that dock is reachable.
        QTest::newRow("a dock this build cannot reach now: kept for the next launch")
            << QByteArray(R"({"backend": "plasma", "values": {"panels": [{"id": 2, "hiding": "none"}]}})")
            << QStringList { notReplayed
                                 + "The original desktop dock settings could not be restored. The "
                                   "recovery file remains available for the next launch.",
                             none }
            << QStringList { "desktop-dock-recovery.json", "native-dock-recovery.plist" };
        QTest::newRow("a dock of no known kind: set aside with its record")
            << QByteArray(R"({"backend": "cinnamon", "values": {}})")
            << QStringList { notReplayed
                                 + "The saved desktop dock recovery file is invalid. It has been preserved.",
                             none }
            << QStringList { "desktop-dock-recovery.json.invalid", "native-dock-recovery.plist.invalid" };
        QTest::newRow("values the recorded dock never records")
            << QByteArray(R"({"backend": "file", "values": {"autohide": true}})")
            << QStringList { notReplayed
                                 + "The saved desktop dock recovery file is invalid. It has been preserved.",
                             none }
            << QStringList { "desktop-dock-recovery.json.invalid", "native-dock-recovery.plist.invalid" };
        QTest::newRow("the layer of our own") << QByteArray(R"({"backend": "file", "values": {}})")
                                              << QStringList { restored } << QStringList();
    }
    void aRecordOfAnotherDesktopDock()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, filesAfter);
        QTemporaryDir root;
        const QString data = root.filePath("data");
        QVERIFY(QDir().mkpath(data));
        PlistFile::write(data + "/native-dock-recovery.plist", PropertyList::toBinary(entries(false, 0.5)));
        PlistFile::write(data + "/desktop-dock-recovery.json", record);
        // The session has no desktop dock of its own, so whether the replay works depends on the
        // record alone, and each failed replay is followed by the line that there was none to
        // restore.
        DesktopDockPreferences preferences(DesktopDock::Kind::none, root.filePath("preferences"),
                                           QDBusConnection(QString()));
        QString output;
        QTextStream out(&output);

        QCOMPARE(restoreDockAndExit(std::nullopt, data, preferences, out), 0);
        QCOMPARE(output, lines.join('\n') + '\n');
        QCOMPARE(QDir(data).entryList(QDir::Files), filesAfter);
    }

    void theGivenFolderWinsOverTheDataFolder()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("given"));
        QVERIFY(QDir(root.path()).mkpath("data"));
        PlistFile::write(root.filePath("given/native-dock-recovery.plist"),
                         PropertyList::toBinary(entries(false, 0.5)));
        PlistFile::write(root.filePath("data/native-dock-recovery.plist"), "garbage");
        DockPreferences preferences(root.filePath("preferences"));
        QString output;
        QTextStream out(&output);

        // A relative folder counts from the current one.
        const QString previous = QDir::currentPath();
        // The current folder belongs to the whole process. It is put back before the results are
        // checked, so that a failing comparison cannot leave later tests inside a deleted folder.
        QVERIFY(QDir::setCurrent(root.path()));
        restoreDockAndExit(QString("given"), root.filePath("data"), preferences, out);
        QVERIFY(QDir::setCurrent(previous));

        QCOMPARE(output, restored + '\n');
        QVERIFY(!QFile::exists(root.filePath("given/native-dock-recovery.plist")));
        // Had the data folder been read as well, its unreadable content would have been set aside
        // and reported. It stays in place, byte for byte.
        QCOMPARE(PlistFile::bytes(root.filePath("data/native-dock-recovery.plist")), QByteArray("garbage"));
    }
};

QTEST_GUILESS_MAIN(RestoreDockTest)
#include "RestoreDockTest.moc"
