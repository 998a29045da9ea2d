/*
 * Runs NativeDockState against real files in a temporary folder: handing the desktop dock over for
 * a layout, recording two keys first, putting them back later and refusing recovery data it cannot
 * use. Most tests seed the files through Folders, then create a PreferencesProbe and, on top of
 * it, a NativeDockState. That order matters, because the NativeDockState constructor already
 * replays or rejects a recovery file it finds. The probe counts restarts, notes what was on disk
 * at each write and can make syncs fail; the tests check it together with the files themselves.
 * The last tests use the preferences layer without a NativeDockState.
 */
#include "services/handover/NativeDockState.h"

#include "model/common/AtomicFile.h"
#include "model/common/DomainError.h"
#include "support/HostileFiles.h"
#include "support/PreferencesProbe.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Expected where a recovery file parses as a property list but holds the wrong contents, and for
// every unusable JSON record, even one that does not parse.
const QString nativeInvalidSentence
    = "The saved desktop dock recovery file is invalid. It has been preserved.";
// Expected where the bytes do not parse at all, which includes an empty file and one cut short.
const QString notAPlistSentence = "The saved desktop dock recovery file is not a property list.";
// Expected when putting the recorded values back fails, be it in the constructor's replay or when
// a later layout ends the hand-over.
const QString restoreSentence = "The original desktop dock settings could not be restored. The recovery file "
                                "remains available for the next launch.";
// Expected whenever saving the hand-over fails. The text is the same whether or not the old values
// could be put back, so tests tell the two apart by the recovery file.
const QString nativeHandOverSentence
    = "The desktop dock preferences could not be saved. Recovery data was retained if restoration failed.";

// A data folder and a preferences folder side by side in a fresh temporary folder.
struct Folders
{
    // Removes the whole tree when destroyed. The tests declare Folders before the probe and the
    // state, so the files outlive both. Only the root exists at first; data() and preferences()
    // are mere paths until something creates them.
    QTemporaryDir root;
    QString data() const { return root.filePath("data"); }
    QString preferences() const { return root.filePath("preferences"); }
    QString recoveryFile() const { return data() + "/native-dock-recovery.plist"; }
    QString recordFile() const { return data() + "/desktop-dock-recovery.json"; }
    QString preferencesFile() const { return preferences() + "/desktop-dock.plist"; }

    // Writes the file directly and not through the probe, so seeding adds nothing to the writes
    // and restarts that a test checks.
    void setPreferences(const QVariantMap &values) const
    {
        QVERIFY(QDir().mkpath(preferences()));
        PlistFile::write(preferencesFile(), PropertyList::toBinary(values));
    }
    // Takes raw bytes and not a map, so that a test can also seed files that are no property list.
    void setRecoveryFile(const QByteArray &bytes) const
    {
        QVERIFY(QDir().mkpath(data()));
        PlistFile::write(recoveryFile(), bytes);
    }
    // Goes through typed() because comparing QVariants directly converts between numeric types: an
    // integer 2 would then pass for a real 2.0.
    QStringList preferencesOnDisk() const { return PlistFile::typed(PlistFile::read(preferencesFile())); }
};

// Takes QVariants and not a bool and a double, so that rows can also hold integers, the
// "__absent__" marker or types that must be refused.
QVariantMap entries(const QVariant &autohide, const QVariant &delay)
{
    return { { "autohide", autohide }, { "autohide-delay", delay } };
}

// Gives the text of the exception, or an empty string if the action did not throw. Comparing the
// result with an expected sentence therefore also fails when no error came.
QString nativeErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is no test itself: it supplies the rows for the slot of the same name without the ending,
// which then runs once per row.
class NativeDockStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutsWithoutHandOverTouchNothing_data()
    {
        // Name and type must match the QFETCH in the test; a mismatch shows only when the test
        // runs, not when it is compiled.
        QTest::addColumn<DockLayout>("layout");
        QTest::newRow("fixed") << DockLayout::fixed;
        QTest::newRow("revealBottom") << DockLayout::revealBottom;
        QTest::newRow("revealTop") << DockLayout::revealTop;
        QTest::newRow("floating") << DockLayout::floating;
    }
    // The layout is still taken on, as current() shows, but without a recovery file, a preferences
    // file, a write or a restart.
    void layoutsWithoutHandOverTouchNothing()
    {
        QFETCH(DockLayout, layout);
        Folders folders;
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());
        NativeDockState state(folders.data(), preferences);
        state.apply(layout);
        QVERIFY(state.current() == layout);
        QVERIFY(!state.original());
        QVERIFY(!QFile::exists(folders.recoveryFile()));
        QVERIFY(!QFile::exists(folders.preferencesFile()));
        QVERIFY(preferences.recoveryFileAtWrites.isEmpty());
        QCOMPARE(preferences.restarts, 0);
    }

    void handOverRecordsTheKeysBeforeChangingThem_data()
    {
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<QVariantMap>("recorded");
        QTest::addColumn<double>("delay");
        // Stands for a setting the hand-over has no business with: it must be missing from the
        // recorded values, yet still be in the preferences afterwards.
        const QVariant other("left");
        QTest::newRow("swap over set keys")
            << DockLayout::swap
            << QVariantMap { { "autohide", false }, { "autohide-delay", 0.5 }, { "orientation", other } }
            << entries(false, 0.5) << 0.0;
        // Unset keys are recorded with a marker and not left out, since a recovery file lacking
        // one of the two keys is refused on replay.
        QTest::newRow("replace over unset keys")
            << DockLayout::replace << QVariantMap { { "orientation", other } }
            << entries("__absent__", "__absent__") << 1000.0;
        // The delay is an integer 2 here. Recording it as a real 2.0 would give the user back a
        // value of another type.
        QTest::newRow("replaceAutoHide keeps an integer's type")
            << DockLayout::replaceAutoHide << entries(true, qint64(2)) << entries(true, qint64(2)) << 1000.0;
    }
    void handOverRecordsTheKeysBeforeChangingThem()
    {
        QFETCH(DockLayout, layout);
        QFETCH(QVariantMap, before);
        QFETCH(QVariantMap, recorded);
        QFETCH(double, delay);
        Folders folders;
        folders.setPreferences(before);
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());
        NativeDockState state(folders.data(), preferences);

        state.apply(layout);

        // One entry for each of the two keys written. Both must be true: the recovery data has to
        // be on disk before the first change, or a crash between the writes would lose the old
        // values.
        QCOMPARE(preferences.recoveryFileAtWrites, QList<bool>({ true, true }));
        QCOMPARE(preferences.recordAtWrites, QList<bool>({ true, true }));
        // The layer of our own has nothing beyond the two keys to record.
        QCOMPARE(QJsonDocument::fromJson(PlistFile::bytes(folders.recordFile())).object(),
                 QJsonObject({ { "backend", "file" }, { "values", QJsonObject() } }));
        const QByteArray file = PlistFile::bytes(folders.recoveryFile());
        // The header of the binary property list format. Snapshots are written in binary, although
        // a replay accepts XML as well.
        QVERIFY(file.startsWith("bplist00"));
        QCOMPARE(PlistFile::typed(PlistFile::read(folders.recoveryFile())), PlistFile::typed(recorded));
        // The copy in memory must agree with the one on disk.
        QVERIFY(state.original());
        QCOMPARE(PlistFile::typed(*state.original()), PlistFile::typed(recorded));

        // Only the two keys may differ from before. In the row over unset keys, a file with just
        // the orientation ends with three entries: "left", true and 1000.0.
        QVariantMap after = before;
        after.insert("autohide", true);
        after.insert("autohide-delay", delay);
        QCOMPARE(folders.preferencesOnDisk(), PlistFile::typed(after));
        QVERIFY(state.current() == layout);
        // Two keys changed, but the Dock restarts once for the whole hand-over.
        QCOMPARE(preferences.restarts, 1);
    }

    // Restarts add up as follows: swap 1, the same swap again 1, replace 2, replaceAutoHide 3,
    // back to fixed 4, then no more.
    void oneSnapshotServesAWholeHandOver()
    {
        Folders folders;
        const QVariantMap before { { "autohide", false }, { "autohide-delay", 0.25 } };
        folders.setPreferences(before);
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());
        NativeDockState state(folders.data(), preferences);

        state.apply(DockLayout::swap);
        // Kept to prove that later hand-overs leave the file alone. A second snapshot would record
        // true and 0.0, the values of the first hand-over, and the user's false and 0.25 would be
        // gone.
        const QByteArray snapshot = PlistFile::bytes(folders.recoveryFile());
        QCOMPARE(PlistFile::read(folders.preferencesFile()).value("autohide-delay"), QVariant(0.0));
        // Applying the layout already in force does nothing, so there is no second restart.
        state.apply(DockLayout::swap);
        QCOMPARE(preferences.restarts, 1);

        // Moves from one hand-over straight to another: the delay goes from 0.0 to 1000.0 while
        // the snapshot stays as it was.
        state.apply(DockLayout::replace);
        QCOMPARE(PlistFile::read(folders.preferencesFile()).value("autohide-delay"), QVariant(1000.0));
        QCOMPARE(PlistFile::bytes(folders.recoveryFile()), snapshot);
        QCOMPARE(preferences.restarts, 2);

        // The same values, yet the Dock is restarted on every successful hand-over.
        state.apply(DockLayout::replaceAutoHide);
        QCOMPARE(preferences.restarts, 3);

        // The first layout here without a hand-over ends it: the old values return, and the
        // recovery file and the copy in memory both go.
        state.apply(DockLayout::fixed);
        QCOMPARE(folders.preferencesOnDisk(), PlistFile::typed(before));
        QVERIFY(!QFile::exists(folders.recoveryFile()));
        QVERIFY(!state.original());
        QVERIFY(state.current() == DockLayout::fixed);
        QCOMPARE(preferences.restarts, 4);

        // With nothing handed over, restore() has nothing to put back and must not restart the
        // Dock.
        state.apply(DockLayout::revealTop);
        state.restore();
        QCOMPARE(preferences.restarts, 4);
    }

    void keysThatWereUnsetAreRemovedAgain()
    {
        Folders folders;
        const QVariantMap before { { "orientation", "left" } };
        folders.setPreferences(before);
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());
        NativeDockState state(folders.data(), preferences);
        state.apply(DockLayout::swap);
        state.restore();
        // The markers in the recovery file have to turn into removals. Writing them back as text,
        // or writing default values, would leave keys the user never had.
        QCOMPARE(folders.preferencesOnDisk(), PlistFile::typed(before));
        // After restore() no layout is in force, whereas ending the hand-over through apply()
        // leaves the new layout as the current one.
        QVERIFY(!state.current());
        QCOMPARE(preferences.restarts, 2);
    }

    void theNextInstanceRecoversFromACrash()
    {
        Folders folders;
        const QVariantMap before { { "autohide", false }, { "autohide-delay", 0.5 } };
        folders.setPreferences(before);
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());
        {
            // Leaves its scope without a restore. The checks below show that destroying the object
            // keeps the hand-over in place, so the files look as they would after a crash.
            NativeDockState crashed(folders.data(), preferences);
            crashed.apply(DockLayout::replace);
        }
        QVERIFY(QFile::exists(folders.recoveryFile()));
        QCOMPARE(PlistFile::read(folders.preferencesFile()).value("autohide"), QVariant(true));

        // The constructor alone does the recovery. It accounts for the second restart; the first
        // came from the hand-over that was never ended.
        NativeDockState next(folders.data(), preferences);
        QCOMPARE(next.recoveryError(), std::nullopt);
        QVERIFY(!next.original());
        QCOMPARE(folders.preferencesOnDisk(), PlistFile::typed(before));
        QVERIFY(!QFile::exists(folders.recoveryFile()));
        QCOMPARE(preferences.restarts, 2);

        // A recovered instance can hand over again, and its new snapshot holds the user's values
        // and not those the crash left behind.
        next.apply(DockLayout::swap);
        QCOMPARE(PlistFile::typed(PlistFile::read(folders.recoveryFile())), PlistFile::typed(before));
    }

    void replaysRecoveryFilesOfEveryAcceptedKind_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("Boolean and real")
            << PropertyList::toBinary(entries(false, 0.5)) << entries(false, 0.5);
        // Integers count as valid for both keys and come back unchanged: 0 does not become false,
        // and -3 is not raised to zero.
        QTest::newRow("integers") << PropertyList::toBinary(entries(qint64(0), qint64(-3)))
                                  << entries(qint64(0), qint64(-3));
        // Both markers together leave an empty preferences map.
        QTest::newRow("unset keys") << PropertyList::toBinary(entries("__absent__", "__absent__"))
                                    << QVariantMap();
        QTest::newRow("XML format") << QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>autohide</key><true/><key>autohide-delay</key><real>0.1</real></dict></plist>\n")
                                    << entries(true, 0.1);
    }
    void replaysRecoveryFilesOfEveryAcceptedKind()
    {
        QFETCH(QByteArray, file);
        QFETCH(QVariantMap, expected);
        Folders folders;
        // The values a replace hand-over leaves. They differ from the expected ones in every row,
        // so a replay that did nothing would be noticed.
        folders.setPreferences(entries(true, 1000.0));
        folders.setRecoveryFile(file);
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());
        NativeDockState state(folders.data(), preferences);
        QCOMPARE(state.recoveryError(), std::nullopt);
        QCOMPARE(folders.preferencesOnDisk(), PlistFile::typed(expected));
        QVERIFY(!QFile::exists(folders.recoveryFile()));
        QCOMPARE(preferences.restarts, 1);
    }

    void anUnusableRecoveryFileBlocksTheHandOver_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        // The file must hold exactly the two keys: one too many is refused just like one too few
        // in the next row.
        QTest::newRow("third key") << PropertyList::toBinary(
            QVariantMap { { "autohide", true }, { "autohide-delay", 0.0 }, { "version", qint64(1) } })
                                   << nativeInvalidSentence;
        QTest::newRow("missing key") << PropertyList::toBinary(QVariantMap { { "autohide", true } })
                                     << nativeInvalidSentence;
        QTest::newRow("string other than the unset marker")
            << PropertyList::toBinary(entries("yes", 0.0)) << nativeInvalidSentence;
        QTest::newRow("data value") << PropertyList::toBinary(entries(true, QByteArray("\x01")))
                                    << nativeInvalidSentence;
        QTest::newRow("date value") << PropertyList::toBinary(entries(QDateTime::currentDateTimeUtc(), 0.0))
                                    << nativeInvalidSentence;
        QTest::newRow("array value") << PropertyList::toBinary(entries(QVariantList { true }, 0.0))
                                     << nativeInvalidSentence;
        QTest::newRow("array at the top")
            << PropertyList::toBinary(QVariantList { true, 0.0 }) << nativeInvalidSentence;
        QTest::newRow("not a property list") << QByteArray("autohide=true\n") << notAPlistSentence;
        QTest::newRow("empty file") << QByteArray() << notAPlistSentence;
        // The first 20 bytes keep the header but lose the trailer at the end of the file, which a
        // reader needs to find the objects.
        QTest::newRow("truncated binary")
            << PropertyList::toBinary(entries(true, 0.0)).left(20) << notAPlistSentence;
        // Such deep nesting has to end in the ordinary error and must not exhaust the stack.
        QTest::newRow("nested 50,000 levels deep")
            << "<plist>" + QByteArray("<dict><key>autohide</key>").repeated(50000)
                + QByteArray("</dict>").repeated(50000) + "</plist>"
            << notAPlistSentence;
    }
    void anUnusableRecoveryFileBlocksTheHandOver()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        Folders folders;
        folders.setPreferences(entries(true, 1000.0));
        // Kept as bytes, so that even rewriting the same values in another form would show.
        const QByteArray preferencesBefore = PlistFile::bytes(folders.preferencesFile());
        folders.setRecoveryFile(file);
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());

        NativeDockState state(folders.data(), preferences);
        QCOMPARE(state.recoveryError(), std::optional(error));
        QVERIFY(!state.original());
        QCOMPARE(nativeErrorOf([&] { state.apply(DockLayout::swap); }), error);
        // Refused as well, although this layout needs no hand-over: while the recovery file is
        // unusable, the state of the dock is unknown.
        QCOMPARE(nativeErrorOf([&] { state.apply(DockLayout::fixed); }), error);
        // Nothing was replayed, so restoring cannot report success.
        QCOMPARE(nativeErrorOf([&] { state.restore(); }), error);

        // The file stays as it was, since it may be the only trace of the user's settings.
        QCOMPARE(PlistFile::bytes(folders.recoveryFile()), file);
        QCOMPARE(PlistFile::bytes(folders.preferencesFile()), preferencesBefore);
        QVERIFY(preferences.recoveryFileAtWrites.isEmpty());
        QCOMPARE(preferences.restarts, 0);
    }

    void anUnusableRecordBlocksTheHandOver_data()
    {
        QTest::addColumn<QByteArray>("record");
        // This backend's own records have empty values, because its two keys live in the property
        // list.
        QTest::newRow("values our own layer never records")
            << QByteArray(R"({"backend": "file", "values": {"autohide": true}})");
        QTest::newRow("a desktop dock these preferences cannot reach")
            << QByteArray(R"({"backend": "gnome", "values": {}})");
        QTest::newRow("no values") << QByteArray(R"({"backend": "file"})");
        QTest::newRow("a backend that is no name") << QByteArray(R"({"backend": 1, "values": {}})");
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("cut short") << QByteArray("{\"backend\": \"file\", \"val");
    }
    void anUnusableRecordBlocksTheHandOver()
    {
        QFETCH(QByteArray, record);
        Folders folders;
        folders.setPreferences(entries(true, 1000.0));
        const QByteArray preferencesBefore = PlistFile::bytes(folders.preferencesFile());
        // A valid recovery file, which would be replayed on its own. Only the record beside it can
        // cause the refusal.
        folders.setRecoveryFile(PropertyList::toBinary(entries(false, 0.5)));
        PlistFile::write(folders.recordFile(), record);
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());

        NativeDockState state(folders.data(), preferences);
        QCOMPARE(state.recoveryError(), std::optional(nativeInvalidSentence));
        QCOMPARE(nativeErrorOf([&] { state.apply(DockLayout::replace); }), nativeInvalidSentence);
        QCOMPARE(PlistFile::bytes(folders.preferencesFile()), preferencesBefore);
        QCOMPARE(preferences.restarts, 0);

        // Set aside, the file and its record no longer block later launches.
        QVERIFY(state.setAsideInvalidFile());
        // Both files are kept under a new name with their contents, so the next instance finds
        // nothing to replay and starts without an error.
        QCOMPARE(PlistFile::bytes(folders.recordFile() + ".invalid"), record);
        QVERIFY(QFile::exists(folders.recoveryFile() + ".invalid"));
        NativeDockState next(folders.data(), preferences);
        QCOMPARE(next.recoveryError(), std::nullopt);
    }

    // Whatever lies in the file's place is refused as opened, never read or waited on.
    void anUnreadableRecoveryFileBlocksTheHandOver_data() { HostileFiles::addRows(); }
    void anUnreadableRecoveryFileBlocksTheHandOver()
    {
        QFETCH(std::optional<HostileFiles::Kind>, hostile);
        Folders folders;
        QVERIFY(HostileFiles::make(*hostile, folders.recoveryFile()));
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());
        NativeDockState state(folders.data(), preferences);
        QVERIFY(state.recoveryError());
        // Only the start is compared, as the reason after it depends on what lies in the file's
        // place.
        QVERIFY2(
            state.recoveryError()->startsWith("The saved desktop dock recovery file could not be read: "),
            qPrintable(*state.recoveryError()));
        QCOMPARE(nativeErrorOf([&] { state.apply(DockLayout::replace); }), *state.recoveryError());
        // exists() follows links and is false for one that points nowhere, so the link itself is
        // asked for first.
        QVERIFY(QFileInfo(folders.recoveryFile()).isSymLink() || QFileInfo::exists(folders.recoveryFile()));
        QVERIFY(!QFile::exists(folders.preferencesFile()));
    }

    void aFailedReplayKeepsTheFileUntilARestoreWorks()
    {
        Folders folders;
        folders.setPreferences(entries(true, 1000.0));
        folders.setRecoveryFile(PropertyList::toBinary(entries(false, 0.5)));
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());
        // Must be set before the state is created, because the replay happens in its constructor.
        // The single failure is used up there, and the restore() below succeeds.
        preferences.failingSyncs = 1;

        NativeDockState state(folders.data(), preferences);
        QCOMPARE(state.recoveryError(), std::optional(restoreSentence));
        // Unlike with an invalid file, the values were read, so they stay at hand for another try.
        QVERIFY(state.original());
        QVERIFY(QFile::exists(folders.recoveryFile()));
        QCOMPARE(nativeErrorOf([&] { state.apply(DockLayout::swap); }), restoreSentence);
        QCOMPARE(preferences.restarts, 0);

        // A restore that works clears the error too, and only then is a hand-over accepted again.
        state.restore();
        QCOMPARE(state.recoveryError(), std::nullopt);
        QCOMPARE(folders.preferencesOnDisk(), PlistFile::typed(entries(false, 0.5)));
        QVERIFY(!QFile::exists(folders.recoveryFile()));
        QCOMPARE(preferences.restarts, 1);
        state.apply(DockLayout::swap);
        QVERIFY(state.current() == DockLayout::swap);
    }

    void aFailedSaveRestoresWhatItCan_data()
    {
        QTest::addColumn<int>("failingSyncs");
        QTest::addColumn<bool>("recoveryKept");
        // The one failure hits the save, and the restoration after it works. With two, as in the
        // next row, the restoration fails as well.
        QTest::newRow("restored after the failed save") << 1 << false;
        QTest::newRow("restore failed too") << 2 << true;
    }
    void aFailedSaveRestoresWhatItCan()
    {
        QFETCH(int, failingSyncs);
        QFETCH(bool, recoveryKept);
        Folders folders;
        const QVariantMap before = entries(false, 0.5);
        folders.setPreferences(before);
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());
        NativeDockState state(folders.data(), preferences);
        preferences.failingSyncs = failingSyncs;

        QCOMPARE(nativeErrorOf([&] { state.apply(DockLayout::swap); }), nativeHandOverSentence);
        QVERIFY(!state.current());
        QCOMPARE(bool(state.original()), recoveryKept);
        QCOMPARE(QFile::exists(folders.recoveryFile()), recoveryKept);
        // True in both rows: a save that failed must have left the file on disk untouched.
        QCOMPARE(folders.preferencesOnDisk(), PlistFile::typed(before));
        // The Dock restarts only once the old values are back; if the restoration failed too,
        // there is no restart.
        QCOMPARE(preferences.restarts, recoveryKept ? 0 : 1);

        // Whatever happened, the next hand-over starts from the values of before.
        state.apply(DockLayout::replace);
        QCOMPARE(PlistFile::typed(PlistFile::read(folders.recoveryFile())), PlistFile::typed(before));
    }

    void aFailedRestoreKeepsEverything()
    {
        Folders folders;
        const QVariantMap before = entries(false, 0.5);
        folders.setPreferences(before);
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());
        NativeDockState state(folders.data(), preferences);
        state.apply(DockLayout::swap);
        // Set after the hand-over, so that the failure hits the restoration only.
        preferences.failingSyncs = 1;

        QCOMPARE(nativeErrorOf([&] { state.apply(DockLayout::fixed); }), restoreSentence);
        // A failed restoration changes no state: layout, snapshot and file all stay, which lets
        // the same call work when it is repeated below.
        QVERIFY(state.current() == DockLayout::swap);
        QVERIFY(state.original());
        QVERIFY(QFile::exists(folders.recoveryFile()));
        QCOMPARE(preferences.restarts, 1);

        state.apply(DockLayout::fixed);
        QCOMPARE(folders.preferencesOnDisk(), PlistFile::typed(before));
        QVERIFY(!QFile::exists(folders.recoveryFile()));
    }

    void aRefusedSnapshotChangesNothing_data()
    {
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<bool>("blockDataFolder");
        QTest::addColumn<QString>("error");
        // A replay would refuse such values, as the rows for unusable recovery files show, so the
        // hand-over has to stop before it changes anything.
        const QString unrestorable
            = "The desktop dock preferences hold a value that Halvorn could not restore later, "
              "so they were left unchanged.";
        // The error is the system's own text for a path that runs through a regular file.
        QTest::newRow("data folder blocked by a file") << entries(false, 0.5) << true << "Not a directory";
        QTest::newRow("string in the preferences") << entries("yes", 0.5) << false << unrestorable;
        QTest::newRow("array in the preferences")
            << entries(true, QVariantList { 1.0 }) << false << unrestorable;
    }
    void aRefusedSnapshotChangesNothing()
    {
        QFETCH(QVariantMap, before);
        QFETCH(bool, blockDataFolder);
        QFETCH(QString, error);
        Folders folders;
        folders.setPreferences(before);
        const QByteArray preferencesBefore = PlistFile::bytes(folders.preferencesFile());
        if (blockDataFolder) {
            // Puts a file where the data folder belongs, so the recovery file cannot be created
            // beneath it.
            PlistFile::write(folders.data(), "not a folder");
        }
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());
        NativeDockState state(folders.data(), preferences);

        QCOMPARE(nativeErrorOf([&] { state.apply(DockLayout::swap); }), error);
        QVERIFY(!state.original());
        QVERIFY(!state.current());
        QVERIFY(!QFile::exists(folders.recoveryFile()));
        QVERIFY(preferences.recoveryFileAtWrites.isEmpty());
        QCOMPARE(PlistFile::bytes(folders.preferencesFile()), preferencesBefore);
        QCOMPARE(preferences.restarts, 0);
    }

    void resettingRemovesBothKeysAndNothingElse()
    {
        Folders folders;
        folders.setPreferences(
            { { "autohide", true }, { "autohide-delay", 1000.0 }, { "orientation", "left" } });
        // No property list, so a reset that tried to replay the file could not succeed. It must
        // neither need nor remove it.
        folders.setRecoveryFile("left alone");
        PreferencesProbe preferences(folders.preferences(), folders.recoveryFile());
        QVERIFY(NativeDockState::resetToSystemDefaults(preferences));
        QCOMPARE(folders.preferencesOnDisk(), PlistFile::typed({ { "orientation", "left" } }));
        QCOMPARE(PlistFile::bytes(folders.recoveryFile()), QByteArray("left alone"));
        QCOMPARE(preferences.restarts, 1);

        preferences.failingSyncs = 1;
        // A failed sync is reported by the return value, and the Dock is not restarted for it.
        QVERIFY(!NativeDockState::resetToSystemDefaults(preferences));
        QCOMPARE(preferences.restarts, 1);
    }

    // The layer an older build kept under the other platform's name is taken over, values and
    // all, and nothing under that name is written again.
    void theEarlierLayerIsTakenOver()
    {
        Folders folders;
        QVERIFY(QDir().mkpath(folders.preferences()));
        const QString earlier = folders.preferences() + "/com.apple.dock.plist";
        PlistFile::write(earlier, PropertyList::toBinary(entries(true, 1000.0)));
        DockPreferences preferences(folders.preferences());
        QCOMPARE(preferences.read("autohide"), QVariant(true));
        // Changes one key only. The other, true, must be carried over from the earlier file, while
        // 1000.0 gives way to 0.0.
        preferences.write("autohide-delay", 0.0);
        QVERIFY(preferences.synchronize());
        QVERIFY(!QFile::exists(earlier));
        QCOMPARE(folders.preferencesOnDisk(), PlistFile::typed(entries(true, 0.0)));
    }

    void preferencesThatCannotBeReadAreNeverOverwritten()
    {
        Folders folders;
        QVERIFY(QDir().mkpath(folders.preferences()));
        PlistFile::write(folders.preferencesFile(), "damaged");
        DockPreferences preferences(folders.preferences());
        QCOMPARE(preferences.read("autohide"), std::nullopt);
        // The refusal is reported by synchronize(). Saving here would replace the damaged file
        // with a single key and destroy whatever could still be rescued from it.
        preferences.write("autohide", true);
        QVERIFY(!preferences.synchronize());
        QCOMPARE(PlistFile::bytes(folders.preferencesFile()), QByteArray("damaged"));
    }
};

// Sets up a QCoreApplication and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(NativeDockStateTest)
#include "NativeDockStateTest.moc"
