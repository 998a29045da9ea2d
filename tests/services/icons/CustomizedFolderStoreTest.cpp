/*
 * Runs CustomizedFolderStore against real files and folders in a temporary directory. A test
 * remembers, forgets or resolves folders through the store, then compares the entries in memory
 * with the file on disk, often by loading a second store from the same root. Other tests place a
 * damaged or blocked file at the store's path and check the sentence thrown and that nothing was
 * changed. The last ones cover the identities by which a folder is recognised after a rename.
 */
#include "services/icons/CustomizedFolderStore.h"

#include "model/common/DomainError.h"
#include "services/icons/FolderIdentities.h"
#include "support/Files.h"
#include "support/HostileFiles.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Lets the identities be columns of the table that matches_data() builds.
Q_DECLARE_METATYPE(SavedFolderIdentity)

namespace {

// The sentence the call throws, or empty when it throws nothing.
template<typename Call>
QString thrown(Call call)
{
    // Only DomainError is turned into text; another exception passes through and fails the test.
    try {
        call();
    } catch (const DomainError &failure) {
        return failure.message();
    }
    return {};
}

// Comparing hashes taken before and after a call shows whether the file's content changed by even
// one byte.
QByteArray sha256(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

// A file of one record with this folder object text.
QByteArray oneRecord(const QByteArray &folder, int version = 1)
{
    return "{\"folders\": [" + folder + "], \"version\": " + QByteArray::number(version) + "}";
}

// A sound record that the rows below spoil in one place each, by replacing a piece of its text. It
// has no icon or bookmark, so those keys aren't needed for a record to load.
const QByteArray validFolder = R"({"id": "6F1C3C59-9E2A-4B8D-8D3E-2B4F6A7C9D10", "path": "/home/a/Projects",
    "identity": {"device": 2049, "inode": 131075}, "updated": 700000000.5})";

} // namespace

// The record of customized folders: its file, kept exact, never overwritten when unreadable, and
// finding a folder again after a rename in place.
class CustomizedFolderStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // The store's directory and the customized folders lie side by side under the temporary
    // directory, so blocking the one leaves the other usable.
    QString root() const { return m_folder.filePath(u"data/Halvorn"_s); }
    QString folder(const QString &name) const { return m_folder.filePath(u"home/"_s + name); }
    // Returns the path so that a folder can be made within the call that needs it. Making one that
    // already exists does no harm.
    QString makeFolder(const QString &name) const
    {
        QDir().mkpath(folder(name));
        return folder(name);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no list or folder is left
    // over from the one before.
    void init()
    {
        QDir(m_folder.path()).removeRecursively();
        QDir().mkpath(m_folder.path());
    }

    void firstRememberWritesAnOwnerOnlyFile()
    {
        CustomizedFolderStore store(root());
        // Loading with no file present is an empty list, not an error, and doesn't create the
        // file.
        store.load();
        QVERIFY(store.entries().isEmpty());
        QVERIFY(!QFileInfo::exists(store.filePath()));

        QSignalSpy changed(&store, &CustomizedFolderStore::didChange);
        store.remember(makeFolder(u"Projects"_s), u"sunset"_s, u"Sunset"_s);
        const QJsonObject file = QJsonDocument::fromJson(readFile(store.filePath())).object();
        QCOMPARE(file.value(u"version"_s).toInt(), 1);
        QCOMPARE(file.value(u"folders"_s).toArray().size(), 1);
        const QJsonObject record = file.value(u"folders"_s).toArray().first().toObject();
        QCOMPARE(record.value(u"path"_s).toString(), folder(u"Projects"_s));
        QCOMPARE(record.value(u"iconName"_s).toString(), u"Sunset"_s);
        // The id is written in upper case: the text has to equal its own upper-cased form.
        QCOMPARE(record.value(u"id"_s).toString(), record.value(u"id"_s).toString().toUpper());
        // A missing bookmark leaves its key out instead of writing null or empty text.
        QVERIFY(!record.contains(u"bookmark"_s));
        struct stat info
        { };
        QCOMPARE(::stat(QFile::encodeName(store.filePath()).constData(), &info), 0);
        // The mask drops the file type bits of st_mode and leaves the permissions: read and write
        // for the owner, nothing for others.
        QCOMPARE(info.st_mode & 0777, 0600u);
        // Told after the call, on the store's thread.
        QCOMPARE(changed.count(), 0);
        // Waiting runs the event loop, which delivers the deferred signal.
        QVERIFY(changed.wait());
    }

    void unreadableFileIsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("version 2") << oneRecord(validFolder, 2);
        // Each record is sound by itself; the shared id alone makes the list unreadable.
        QTest::newRow("repeated id") << "{\"folders\": [" + validFolder + ", " + validFolder
                + "], \"version\": 1}";
        // Ids are compared by value, so the same digits in lower case still count as a repeat.
        QTest::newRow("repeated id in other case") << "{\"folders\": [" + validFolder + ", "
                + QByteArray(validFolder).replace("6F1C3C59-9E2A", "6f1c3c59-9e2a") + "], \"version\": 1}";
        QTest::newRow("relative path")
            << oneRecord(QByteArray(validFolder).replace("\"/home/a/Projects\"", "\"a/Projects\""));
        QTest::newRow("NUL in path") << oneRecord(
            QByteArray(validFolder).replace("/home/a/Projects", "/home/a\\u0000b"));
        QTest::newRow("negative device") << oneRecord(QByteArray(validFolder).replace("2049", "-1"));
        // Identity numbers must be whole; rounding 131075.5 could point to another folder's inode.
        QTest::newRow("fractional inode") << oneRecord(QByteArray(validFolder).replace("131075", "131075.5"));
        // One more than the largest unsigned 64-bit number, so it must be refused instead of
        // wrapped to 0 or clamped.
        QTest::newRow("inode 2^64") << oneRecord(
            QByteArray(validFolder).replace("131075", "18446744073709551616"));
        QTest::newRow("device as text") << oneRecord(QByteArray(validFolder).replace("2049", "\"2049\""));
        // Takes out the hyphens on both sides of the second group, leaving the id without its
        // usual grouping.
        QTest::newRow("malformed id") << oneRecord(QByteArray(validFolder).replace("-9E2A-", "9E2A"));
        QTest::newRow("no identity") << oneRecord(
            R"({"id": "6F1C3C59-9E2A-4B8D-8D3E-2B4F6A7C9D10", "path": "/a", "updated": 1})");
        QTest::newRow("not JSON") << "{\"folders\": ["_ba;
    }

    void unreadableFileIsKept()
    {
        QFETCH(QByteArray, bytes);
        CustomizedFolderStore store(root());
        QVERIFY(writeFile(store.filePath(), bytes));
        const QByteArray before = sha256(store.filePath());

        QCOMPARE(thrown([&] { store.load(); }),
                 u"The list of customized folders couldn't be read. It has been kept at \u2068"_s
                     + store.filePath() + u"\u2069."_s);
        const QString repair = u"The list of customized folders needs repair. It has been kept."_s;
        // After a failed load the store stays in a state that needs repair: further loads and
        // remembers give the shorter sentence, and an attempt to save can't replace the kept file
        // with a new list.
        QCOMPARE(thrown([&] { store.load(); }), repair);
        QCOMPARE(thrown([&] { store.remember(makeFolder(u"Projects"_s), u"sunset"_s, u"Sunset"_s); }),
                 repair);
        QSignalSpy changed(&store, &CustomizedFolderStore::didChange);
        CustomizedFolder record;
        record.id = QUuid(u"6F1C3C59-9E2A-4B8D-8D3E-2B4F6A7C9D10"_s);
        // Forgetting doesn't throw in this state. The record carries the very id that stands in
        // most of the spoiled files, yet the list is empty in memory and the file must stay as it
        // was.
        QCOMPARE(thrown([&] { store.forget(record); }), QString());
        QVERIFY(store.entries().isEmpty());
        QCOMPARE(sha256(store.filePath()), before);
        // True only if 100 milliseconds pass without a signal.
        QVERIFY(!changed.wait(100));
    }

    // Whatever lies at the list's place is refused as opened, never read or waited on, and
    // kept as it is.
    void hostileFileIsRefusedAtOnce_data()
    {
        HostileFiles::addRows();
        // An empty optional stands for the one row that isn't made by HostileFiles.
        QTest::newRow("a sound list past the limit") << std::optional<HostileFiles::Kind>();
    }
    void hostileFileIsRefusedAtOnce()
    {
        QFETCH(std::optional<HostileFiles::Kind>, hostile);
        CustomizedFolderStore store(root());
        if (hostile) {
            QVERIFY(HostileFiles::make(*hostile, store.filePath()));
        } else {
            // Spaces after the closing brace are valid JSON, so only the size, the record's length
            // above maximumBytes, can be the ground for refusing it.
            QVERIFY(writeFile(store.filePath(),
                              oneRecord(validFolder) + QByteArray(CustomizedFolderFile::maximumBytes, ' ')));
        }
        QCOMPARE(thrown([&] { store.load(); }),
                 u"The list of customized folders couldn't be read. It has been kept at \u2068"_s
                     + store.filePath() + u"\u2069."_s);
        QVERIFY(store.entries().isEmpty());
        QVERIFY(QFileInfo::exists(store.filePath()));
    }

    void numbersRoundTripExactly()
    {
        // Overlay file systems hand out inodes above 2^63; birth times carry nanoseconds.
        const QByteArray kept = R"({"id": "6F1C3C59-9E2A-4B8D-8D3E-2B4F6A7C9D10", "path": "/home/a/Projects",
            "bookmark": "Ym9vaw==", "identity": {"device": 9223372036854775813, "inode": 18446744073709551615,
            "created": 786432000.123456789, "volume": "1d2e-77"}, "updated": 700000000.25, "extra": true})";
        {
            CustomizedFolderStore store(root());
            QVERIFY(writeFile(store.filePath(), oneRecord(kept)));
            store.load();
            QCOMPARE(store.entries().size(), 1);
            const CustomizedFolder record = store.entries().first();
            QCOMPARE(record.identity.inode, std::numeric_limits<quint64>::max());
            QCOMPARE(record.identity.device, 9223372036854775813ull);
            QCOMPARE(record.identity.created, std::optional(786432000.123456789));
            QCOMPARE(record.bookmark, std::optional("book"_ba));
            // Rewrites the file with the old record behind the new one.
            store.remember(makeFolder(u"Other"_s), std::nullopt, std::nullopt);
        }
        // A second store sees only what was written, so these checks cover both the writing and
        // the reading of the numbers.
        CustomizedFolderStore again(root());
        again.load();
        QCOMPARE(again.entries().size(), 2);
        // New records go to the front, so the old one has moved to index 1.
        const CustomizedFolder old = again.entries().at(1);
        QCOMPARE(old.identity.inode, std::numeric_limits<quint64>::max());
        QCOMPARE(old.identity.device, 9223372036854775813ull);
        QCOMPARE(old.identity.created, std::optional(786432000.123456789));
        QCOMPARE(old.identity.volume, std::optional(u"1d2e-77"_s));
        QCOMPARE(old.updated, 700000000.25);
        QCOMPARE(old.bookmark, std::optional("book"_ba));
        // The new record's birth time matches the folder's after the round trip.
        const CustomizedFolder fresh = again.entries().first();
        QVERIFY(fresh.identity.matches(FolderIdentities::readSaved(folder(u"Other"_s), QString())));
        // A folder remembered without an icon id or name comes back without them, not with empty
        // texts.
        QVERIFY(!fresh.iconID && !fresh.iconName);
    }

    void rememberReplacesTheSameFolder()
    {
        CustomizedFolderStore store(root());
        const QString projects = makeFolder(u"Projects"_s);
        // A second folder shows that replacing one record leaves the others in the list.
        store.remember(makeFolder(u"Earlier"_s), u"ocean"_s, u"Ocean"_s);
        store.remember(projects, u"sunset"_s, u"Sunset"_s);
        const QUuid first = store.entries().first().id;
        store.remember(projects, u"forest"_s, u"Forest"_s);
        QCOMPARE(store.entries().size(), 2);
        QCOMPARE(store.entries().first().path, projects);
        QCOMPARE(store.entries().first().iconID, std::optional(u"forest"_s));
        // The replacement is a new record with an id of its own, so a copy held from before has an
        // id that is no longer listed.
        QVERIFY(store.entries().first().id != first);

        // Renamed, then given an icon at its new name: still one record, with the new path.
        const QString renamed = folder(u"Renamed"_s);
        QVERIFY(QDir().rename(projects, renamed));
        // The path is new but device and inode are the same, so the record is found by identity.
        // Matching by path would leave three records here.
        store.remember(renamed, u"slate"_s, u"Slate"_s);
        QCOMPARE(store.entries().size(), 2);
        QCOMPARE(store.entries().first().path, renamed);
    }

    void replacedFolderKeepsTheOldRecord()
    {
        CustomizedFolderStore store(root());
        const QString projects = makeFolder(u"Projects"_s);
        store.remember(projects, u"sunset"_s, u"Sunset"_s);
        const CustomizedFolder old = store.entries().first();
        // Moving the old folder aside instead of deleting it keeps its inode in use, so the new
        // folder can't be given the same number and pass for the old one.
        QVERIFY(QDir().rename(projects, folder(u"Projects aside"_s)));
        makeFolder(u"Projects"_s);
        store.remember(projects, u"ocean"_s, u"Ocean"_s);
        // Both records now have the same path, so a path alone doesn't tell two entries apart.
        QCOMPARE(store.entries().size(), 2);
        QCOMPARE(store.entries().at(0).path, projects);
        QCOMPARE(store.entries().at(1), old);
        // Moved aside within its parent, the old folder is still found for a reset.
        QCOMPARE(store.resolve(old), folder(u"Projects aside"_s));
    }

    void resolveFindsRenamesInPlaceOnly()
    {
        CustomizedFolderStore store(root());
        const QString projects = makeFolder(u"Projects"_s);
        store.remember(projects, u"sunset"_s, u"Sunset"_s);
        const CustomizedFolder record = store.entries().first();
        QCOMPARE(store.resolve(record), projects);

        QVERIFY(QDir().rename(projects, folder(u"Work"_s)));
        // The record still holds the old path; the folder is found under its new name in the same
        // parent.
        QCOMPARE(store.resolve(record), folder(u"Work"_s));

        makeFolder(u"elsewhere"_s);
        // Now the folder lies one level deeper, and the search doesn't go down into subfolders.
        QVERIFY(QDir().rename(folder(u"Work"_s), folder(u"elsewhere/Work"_s)));
        // A new folder at the old path is another folder.
        makeFolder(u"Projects"_s);
        // Returning the new folder at the old path would let a reset change a folder the record
        // never belonged to.
        QCOMPARE(thrown([&] { store.resolve(record); }),
                 u"“\u2068Projects\u2069” has moved. Find it again to reset it."_s);
    }

    void forgetWritesOnlyWhatChanged()
    {
        CustomizedFolderStore store(root());
        store.remember(makeFolder(u"Projects"_s), u"sunset"_s, u"Sunset"_s);
        store.remember(makeFolder(u"Music"_s), u"ocean"_s, u"Ocean"_s);
        QSignalSpy changed(&store, &CustomizedFolderStore::didChange);
        // Takes in the signals still due from the two calls above, which would otherwise break the
        // later check for silence.
        QVERIFY(changed.wait());
        const QByteArray before = sha256(store.filePath());

        CustomizedFolder stranger;
        stranger.id = QUuid::createUuid();
        // An id that isn't in the list causes no write and no signal.
        store.forget(stranger);
        QCOMPARE(sha256(store.filePath()), before);
        QVERIFY(!changed.wait(100));

        // Music was remembered last and stands first, so index 1 is Projects.
        const CustomizedFolder projects = store.entries().at(1);
        store.forget(projects);
        QCOMPARE(store.entries().size(), 1);
        CustomizedFolderStore again(root());
        again.load();
        // The list in memory and the one read back from disk must agree after a removal.
        QCOMPARE(again.entries(), store.entries());
    }

    void failedWriteChangesNothing()
    {
        CustomizedFolderStore store(root());
        store.remember(makeFolder(u"Projects"_s), u"sunset"_s, u"Sunset"_s);
        const QList<CustomizedFolder> before = store.entries();
        // The file's name taken by a folder: the rename over it fails.
        QVERIFY(QFile::remove(store.filePath()));
        // The folder inside makes the blocking folder non-empty, so it can't be replaced as an
        // empty one might be.
        QVERIFY(QDir().mkpath(store.filePath() + u"/blocked"_s));
        // Said in words, never as the system's error text.
        const QString unsaved
            = u"The list of customized folders couldn't be saved. Check that the disk has room "
              u"and that you may write to "_s
            + u"“\u2068"_s + root() + u"\u2069”, then try again."_s;
        QCOMPARE(thrown([&] { store.remember(makeFolder(u"Music"_s), std::nullopt, std::nullopt); }),
                 unsaved);
        // Forgetting has to write as well, so it fails with the same sentence.
        QCOMPARE(thrown([&] { store.forget(before.first()); }), unsaved);
        // The entries change only once the file is saved. If they changed first, memory would show
        // a list that the disk doesn't have.
        QCOMPARE(store.entries(), before);
    }

    void matches_data()
    {
        QTest::addColumn<SavedFolderIdentity>("a");
        QTest::addColumn<SavedFolderIdentity>("b");
        QTest::addColumn<bool>("same");
        // The values stand in the order device, inode, volume, birth time. The inode must be
        // equal. The volume decides when both sides have one, otherwise the device does. Birth
        // times count only when both are known. So device 11 against 10 still matches under the
        // shared volume uuid-a, but not when one side lacks its volume.
        const SavedFolderIdentity base { 10, 77, u"uuid-a"_s, 5.5 };
        QTest::newRow("equal") << base << base << true;
        QTest::newRow("same volume, other device")
            << base << SavedFolderIdentity { 11, 77, u"uuid-a"_s, 5.5 } << true;
        QTest::newRow("other volume, same device")
            << base << SavedFolderIdentity { 10, 77, u"uuid-b"_s, 5.5 } << false;
        QTest::newRow("one without volume, same device")
            << base << SavedFolderIdentity { 10, 77, std::nullopt, 5.5 } << true;
        QTest::newRow("one without volume, other device")
            << base << SavedFolderIdentity { 11, 77, std::nullopt, 5.5 } << false;
        QTest::newRow("other inode") << base << SavedFolderIdentity { 10, 78, u"uuid-a"_s, 5.5 } << false;
        QTest::newRow("one without birth time")
            << base << SavedFolderIdentity { 10, 77, u"uuid-a"_s, std::nullopt } << true;
        // Birth times are compared exactly, with no tolerance: 5.5 and 5.500000001 are two
        // folders.
        QTest::newRow("birth times a nanosecond apart")
            << base << SavedFolderIdentity { 10, 77, u"uuid-a"_s, 5.500000001 } << false;
    }

    void matches()
    {
        QFETCH(SavedFolderIdentity, a);
        QFETCH(SavedFolderIdentity, b);
        QFETCH(bool, same);
        QCOMPARE(a.matches(b), same);
        // The answer mustn't depend on which side is the saved one, so each row is tried both ways
        // round.
        QCOMPARE(b.matches(a), same);
    }

    void volumeIsTheLinkThatNamesTheDevice()
    {
        // A stand-in for /dev/disk/by-uuid: links to device nodes; only the one of the folder's
        // file system names it. A temporary folder's file system has no node here.
        const QString volumes = m_folder.filePath(u"by-uuid"_s);
        QVERIFY(QDir().mkpath(volumes));
        // /dev/null is a device node, but not that of the folder's file system, so the link's name
        // mustn't be taken as the volume.
        QVERIFY(QFile::link(u"/dev/null"_s, volumes + u"/not-a-disk"_s));
        const SavedFolderIdentity identity = FolderIdentities::readSaved(makeFolder(u"Projects"_s), volumes);
        QVERIFY(!identity.volume);
        const FolderIdentity fresh = FolderIdentities::read(folder(u"Projects"_s));
        // Without a volume the device is what identity falls back on, so the saved form must carry
        // the same numbers as a direct reading.
        QCOMPARE(identity.device, fresh.device);
        QCOMPARE(identity.inode, fresh.inode);
        // A folder that doesn't exist gives an error, not an identity of zeros that could be
        // compared with others.
        QCOMPARE(thrown([&] { FolderIdentities::read(folder(u"Gone"_s)); }),
                 u"This folder could not be identified. Choose it again."_s);
    }
};

QTEST_MAIN(CustomizedFolderStoreTest)
#include "CustomizedFolderStoreTest.moc"
