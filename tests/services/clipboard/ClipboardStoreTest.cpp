/*
 * Drives a clipboard history store against a temporary folder and checks what a caller gets back,
 * how the entry list is ordered, how often the change signal fires and what lies on disk. Small
 * helpers build captures, list values and picture files, and turn a thrown DomainError into its
 * text so that refusals can be compared as strings. Tests that need a store build it themselves in
 * the folder made by init(); a second store on the same folder stands for a restart. Where threads
 * matter, the test holds a recording midway, or lets the event loop deliver a signal from another
 * thread, before it looks at the result.
 */
#include "services/clipboard/ClipboardStore.h"

#include "model/common/DomainError.h"
#include "services/clipboard/ClipboardPanelModel.h"
#include "support/Files.h"
#include "support/HeldPages.h"
#include "support/HostileFiles.h"
#include "support/OrdinaryFileAccess.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

// Qt Test keeps table columns by meta type: these three are the column types of classify_data(),
// limits_data() and headline_data().
Q_DECLARE_METATYPE(ClipboardEntry::Kind)
Q_DECLARE_METATYPE(ClipboardCapture)
Q_DECLARE_METATYPE(QList<ClipboardEntry>)

namespace {

// The kind is taken as given, not worked out from the text, so "/home/me/a.txt" can be recorded
// once as a file and once as text.
ClipboardCapture textCapture(const QString &text, ClipboardEntry::Kind kind = ClipboardEntry::Kind::text)
{
    return ClipboardCapture { kind, text, std::nullopt };
}

// The bytes need not be a real PNG: the tests record short strings such as "picture bytes". The
// text stays empty, so a picture shows up as an empty string in values().
ClipboardCapture pictureCapture(const QByteArray &bytes)
{
    return ClipboardCapture { ClipboardEntry::Kind::image, QString(), bytes };
}

// Keeps the order of the list, which the store gives newest first, so comparing the result checks
// order as well as content.
QStringList values(const QList<ClipboardEntry> &entries)
{
    QStringList result;
    for (const ClipboardEntry &entry : entries) {
        result.append(entry.value);
    }
    return result;
}

// The PNG files in the history's folder, by name.
QStringList pictureFiles(const ClipboardStore &store)
{
    // A folder that doesn't exist yet lists as empty, so a refused first copy counts as no
    // pictures rather than as an error.
    QStringList names = QDir(store.folder()).entryList({ "*.png" }, QDir::Files);
    // Sorted so that lists taken before and after an operation can be compared directly.
    names.sort();
    return names;
}

// An empty result means that no DomainError was thrown. An exception of another type is not caught
// here and passes through to the test.
QString failureOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const DomainError &failure) {
        return failure.message();
    }
    return {};
}

// What a store answers after its first failed load(). That first failure names the index's path
// instead; from then on loading, recording and clearing give this sentence.
const QString repair = "Your clipboard history needs repair before it can change. Nothing has been deleted.";

// A valid index of one entry, with one member replaced or removed.
QByteArray indexWith(const QByteArray &version, const QByteArray &entryMembers)
{
    // The version is pasted in as raw JSON, so "2" becomes the number 2, not a string.
    return "{\"entries\": [{" + entryMembers + "}], \"version\": " + version + "}";
}

// The rows of unreadableIndexIsKept_data() spoil this by replacing exact pieces of it, spaces
// included. If the spelling here changes, a replacement finds nothing and silently leaves a sound
// index.
const QByteArray goodMembers = R"("added": "2025-01-31T08:15:00Z", "favourite": false,
    "id": "0F4C1D5E-7A3B-4E2F-9C1A-2B3C4D5E6F70", "imageFile": "", "kind": "text", "value": "hi")";

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, running it once per row.
class ClipboardStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each row of a table, so no history carries over from one to the
    // next. The previous folder is deleted when its pointer is replaced.
    void init() { m_folder = std::make_unique<QTemporaryDir>(); }

    void classify_data();
    void classify();
    void kindNames();
    void freshFolderWritesNothingUntilTheFirstCopy();
    void historySurvivesARestart();
    void migratePutsTextsFirstInOrder();
    void migrateOfNothingChangesNothing();
    void repeatMovesToFrontAndKeepsTheMark();
    void repeatIgnoresNormalizationButNotKind();
    void limits_data();
    void limits();
    void samePictureIsOneFile();
    void fortyFirstPictureDeletesTheOldest();
    void favouriteOutlivesTwoHundredTexts();
    void removeAndFavourite();
    void clearRemovesEverything();
    void unreadableIndexIsKept_data();
    void unreadableIndexIsKept();
    void headlineNeverWaitsForTheDisk_data();
    void headlineNeverWaitsForTheDisk();
    void readersNeverWaitForACopyBeingRecorded_data();
    void readersNeverWaitForACopyBeingRecorded();
    void failedSaveDeletesNoPicture_data();
    void failedSaveDeletesNoPicture();
    void filesAreOwnerOnly();
    void imageURL_data();
    void imageURL();
    void headline_data();
    void headline();

private:
    // The parent of the history's folder, not that folder itself: the store keeps its files in a
    // subfolder, which is why a test can check that it doesn't exist yet.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Space around the text doesn't count when the kind is judged, but space or a line feed inside an
// address makes it plain text.
void ClipboardStoreTest::classify_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ClipboardEntry::Kind>("kind");

    QTest::newRow("short hex") << "#FFF" << ClipboardEntry::Kind::color;
    QTest::newRow("four hex digits") << "#ABCD" << ClipboardEntry::Kind::color;
    QTest::newRow("hex with alpha") << "#ff8800cc" << ClipboardEntry::Kind::color;
    QTest::newRow("rgb in capitals") << "RGB(255, 0, 0)" << ClipboardEntry::Kind::color;
    QTest::newRow("rgba with fraction") << "rgba(0,0,0,0.5)" << ClipboardEntry::Kind::color;
    QTest::newRow("hsl with percent") << "hsl(120, 50%, 50%)" << ClipboardEntry::Kind::color;
    QTest::newRow("colour with surrounding space") << "  #abc\n" << ClipboardEntry::Kind::color;
    // Three, four and eight digits pass above; five fit no form of hex colour and stay text.
    QTest::newRow("five hex digits") << "#ff880" << ClipboardEntry::Kind::text;
    QTest::newRow("not hex") << "#ggg" << ClipboardEntry::Kind::text;
    QTest::newRow("empty rgb") << "rgb()" << ClipboardEntry::Kind::text;
    QTest::newRow("rgb of letters") << "rgb(a,b,c)" << ClipboardEntry::Kind::text;
    // Numbers split by spaces and a slash, or carrying a unit as in the next row, are not taken as
    // colours; the accepted forms above separate plain numbers or percentages with commas.
    QTest::newRow("rgb with slash") << "rgb(255 0 0 / 50%)" << ClipboardEntry::Kind::text;
    QTest::newRow("hsl with unit") << "hsl(120deg, 50%, 50%)" << ClipboardEntry::Kind::text;
    QTest::newRow("https address") << "https://example.com/page?q=1" << ClipboardEntry::Kind::link;
    QTest::newRow("http address, trimmed") << " http://example.org \n" << ClipboardEntry::Kind::link;
    QTest::newRow("bare domain") << "example.com" << ClipboardEntry::Kind::link;
    QTest::newRow("address with space") << "https://exa mple.com" << ClipboardEntry::Kind::text;
    QTest::newRow("address with line feed inside")
        << "example.com\nexample.org" << ClipboardEntry::Kind::text;
    QTest::newRow("other scheme") << "ftp://example.com" << ClipboardEntry::Kind::text;
    // Has a dot between two parts as "example.com" does, so a test for a dot alone would call it a
    // link.
    QTest::newRow("a price") << "2.50" << ClipboardEntry::Kind::text;
    QTest::newRow("blank") << "   " << ClipboardEntry::Kind::text;
}

void ClipboardStoreTest::classify()
{
    QFETCH(QString, text);
    QFETCH(ClipboardEntry::Kind, kind);
    // Compared by name so that a mismatch prints both kinds in words.
    QCOMPARE(toString(ClipboardCapture::classify(text)), toString(kind));
}

void ClipboardStoreTest::kindNames()
{
    // The list is written by hand: a new kind has to be added here to have its name checked both
    // ways.
    for (const auto kind :
         { ClipboardEntry::Kind::text, ClipboardEntry::Kind::link, ClipboardEntry::Kind::color,
           ClipboardEntry::Kind::file, ClipboardEntry::Kind::image }) {
        QVERIFY(clipboardKindFromString(toString(kind)) == kind);
    }
    // These names are written to the index, and an unknown one makes the whole index unreadable,
    // so a changed spelling would lock users out of an existing history. Upper and lower case
    // count too.
    QCOMPARE(toString(ClipboardEntry::Kind::color), QStringLiteral("color"));
    QVERIFY(!clipboardKindFromString("Text"));
    QVERIFY(!clipboardKindFromString("colour"));
}

// Neither building the store nor loading it creates the folder; the first recorded copy does.
void ClipboardStoreTest::freshFolderWritesNothingUntilTheFirstCopy()
{
    ClipboardStore store(m_folder->path());
    store.load();
    QVERIFY(store.items().isEmpty());
    QVERIFY(!QFileInfo::exists(store.folder()));
    QVERIFY(store.record(textCapture("hello")));
    QVERIFY(QFileInfo(store.indexPath()).isFile());
}

void ClipboardStoreTest::historySurvivesARestart()
{
    QList<ClipboardEntry> written;
    {
        // This store is gone before the next one opens the folder, so what the second one shows
        // can come from the disk alone.
        ClipboardStore store(m_folder->path());
        store.record(pictureCapture("picture bytes"));
        const std::optional<ClipboardEntry> text = store.record(textCapture("line one\nline two"));
        store.toggleFavourite(text->id);
        written = store.items();
    }
    ClipboardStore again(m_folder->path());
    again.load();
    QCOMPARE(again.items(), written);
    QVERIFY(again.items().first().favourite);
    // The picture was recorded first and so comes last. Its file name is derived from its bytes,
    // which lets the test work it out without asking the entry.
    QCOMPARE(again.items().last().imageFile, ClipboardStore::pictureName("picture bytes"));
    const QByteArray index = readFile(again.indexPath());
    // The spacing is that of the store's own writer. Reading doesn't depend on it: indexWith()
    // puts no space before the colon and its index still loads.
    QVERIFY(index.contains("\"version\" : 1"));
    QVERIFY(index.contains("\"favourite\" : true"));
}

// Migration adds a list of texts ahead of the present history in one go, with one save and one
// signal for the whole list.
void ClipboardStoreTest::migratePutsTextsFirstInOrder()
{
    ClipboardStore store(m_folder->path());
    QVERIFY(store.record(textCapture("kept")));
    QSignalSpy changed(&store, &ClipboardStore::changed);
    QVERIFY(changed.isValid());

    // Of these five the empty text is dropped and "kept" is skipped as already there; "a", " #fff
    // " and "a" go in front in the order listed, giving four entries with "kept".
    store.migrate({ "a", "", "kept", " #fff ", "a" });

    const QList<ClipboardEntry> items = store.items();
    // A text already in the history is skipped; one listed twice is migrated twice.
    QCOMPARE(values(items), QStringList({ "a", " #fff ", "a", "kept" }));
    // Migrated texts are classified, unlike those made by textCapture(). The spaces are ignored
    // for the kind but stay in the value.
    QCOMPARE(toString(items.at(1).kind), QStringLiteral("color"));
    QCOMPARE(toString(items.at(0).kind), QStringLiteral("text"));
    QVERIFY(items.at(0).id != items.at(2).id);
    QCOMPARE(changed.count(), 1);

    // Texts all present already still save and announce.
    store.migrate({ "kept" });
    QCOMPARE(changed.count(), 2);
    QCOMPARE(store.items().size(), 4);
}

// An empty list returns before saving, unlike a list whose texts are all present already, which
// still saves and signals.
void ClipboardStoreTest::migrateOfNothingChangesNothing()
{
    ClipboardStore store(m_folder->path());
    QSignalSpy changed(&store, &ClipboardStore::changed);
    store.migrate({});
    QVERIFY(store.items().isEmpty());
    QCOMPARE(changed.count(), 0);
    QVERIFY(!QFileInfo::exists(store.indexPath()));
}

void ClipboardStoreTest::repeatMovesToFrontAndKeepsTheMark()
{
    ClipboardStore store(m_folder->path());
    const std::optional<ClipboardEntry> first = store.record(textCapture("hello"));
    QVERIFY(first);
    store.toggleFavourite(first->id);
    // Puts another entry in front, so that the repeat has to move: the order goes from "y",
    // "hello" to "hello", "y".
    QVERIFY(store.record(textCapture("y")));
    QSignalSpy changed(&store, &ClipboardStore::changed);

    const std::optional<ClipboardEntry> repeat = store.record(textCapture("hello"));

    QVERIFY(repeat);
    QCOMPARE(repeat->id, first->id);
    // Not strictly later, as both copies may fall on the same reading of the clock.
    QVERIFY(repeat->added >= first->added);
    QVERIFY(repeat->favourite);
    QCOMPARE(values(store.items()), QStringList({ "hello", "y" }));
    QCOMPARE(store.items().first(), *repeat);
    QCOMPARE(changed.count(), 1);
}

void ClipboardStoreTest::repeatIgnoresNormalizationButNotKind()
{
    ClipboardStore store(m_folder->path());
    // The same word twice, first with é as one character, then as e followed by a combining
    // accent. The strings differ in length but are canonically equal, so the second copy counts as
    // a repeat.
    QVERIFY(store.record(textCapture(QStringLiteral("caf\u00e9"))));
    QVERIFY(store.record(textCapture(QStringLiteral("cafe\u0301"))));
    QCOMPARE(store.items().size(), 1);

    // A file and the same path copied as text are two copies.
    QVERIFY(store.record(textCapture("/home/me/a.txt", ClipboardEntry::Kind::file)));
    QVERIFY(store.record(textCapture("/home/me/a.txt")));
    // One entry for the word in both spellings, one for the file and one for its path as text.
    QCOMPARE(store.items().size(), 3);
}

void ClipboardStoreTest::limits_data()
{
    QTest::addColumn<ClipboardCapture>("capture");
    QTest::addColumn<bool>("recorded");

    QTest::newRow("empty text") << textCapture("") << false;
    // Blank text is still a copy; what is refused is a text of no characters.
    QTest::newRow("only spaces") << textCapture("   ") << true;
    // The limit counts UTF-8 bytes, not characters. Here 100,000 letters take 100,000 bytes and
    // pass; the next row has just 50,001 characters but takes 50,000 × 2 + 1 = 100,001 bytes and
    // is refused.
    QTest::newRow("longest text") << textCapture(QString(100'000, u'a')) << true;
    // Two bytes of UTF-8 per character.
    QTest::newRow("text one byte over") << textCapture(QString(50'000, QChar(0xe9)) + u'a') << false;
    // Exactly 10 × 1024 × 1024 bytes, the largest size accepted; the next row adds one byte.
    QTest::newRow("largest picture") << pictureCapture(QByteArray(10'485'760, 'p')) << true;
    QTest::newRow("picture one byte over") << pictureCapture(QByteArray(10'485'761, 'p')) << false;
}

void ClipboardStoreTest::limits()
{
    QFETCH(ClipboardCapture, capture);
    QFETCH(bool, recorded);

    ClipboardStore store(m_folder->path());
    QSignalSpy changed(&store, &ClipboardStore::changed);
    // A copy over the limit is not an error: record() returns nothing, sends no signal and leaves
    // no picture file behind.
    const std::optional<ClipboardEntry> entry = store.record(capture);
    QCOMPARE(entry.has_value(), recorded);
    QCOMPARE(store.items().size(), recorded ? 1 : 0);
    QCOMPARE(changed.count(), recorded ? 1 : 0);
    QCOMPARE(pictureFiles(store).size(), recorded && capture.imageData ? 1 : 0);
}

void ClipboardStoreTest::samePictureIsOneFile()
{
    ClipboardStore store(m_folder->path());
    const std::optional<ClipboardEntry> first = store.record(pictureCapture("same picture"));
    const QString path = *store.imageURL(*first);
    QCOMPARE(readFile(path), QByteArray("same picture"));
    // Set back, so that a rewrite would show as a later time.
    QFile file(path);
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-3600);
    QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(earlier, QFileDevice::FileModificationTime));
    file.close();
    // Takes the front place, so that the repeated picture must move there and not merely stay.
    QVERIFY(store.record(textCapture("between")));

    const std::optional<ClipboardEntry> repeat = store.record(pictureCapture("same picture"));

    QCOMPARE(repeat->id, first->id);
    QCOMPARE(store.items().size(), 2);
    QCOMPARE(store.items().first().id, first->id);
    QCOMPARE(pictureFiles(store), QStringList { first->imageFile });
    // Compared in whole seconds, since a file system may not keep the finer part of the time that
    // was set.
    QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), earlier.toSecsSinceEpoch());
}

void ClipboardStoreTest::fortyFirstPictureDeletesTheOldest()
{
    ClipboardStore store(m_folder->path());
    QVERIFY(store.record(textCapture("text")));
    // Pictures 0 to 40 are recorded, one more than the 40 that are kept, so picture 0 goes, both
    // its entry and its file.
    for (int index = 0; index < 41; ++index) {
        QVERIFY(store.record(pictureCapture("picture " + QByteArray::number(index))));
    }
    const QList<ClipboardEntry> items = store.items();
    QCOMPARE(items.size(), 41);
    // The text is older than the evicted picture and yet stays: pictures are counted against a
    // limit of their own.
    QCOMPARE(items.last().value, QStringLiteral("text"));
    const QString oldest = ClipboardStore::pictureName("picture 0");
    QVERIFY(std::none_of(items.cbegin(), items.cend(),
                         [&](const ClipboardEntry &e) { return e.imageFile == oldest; }));
    QCOMPARE(pictureFiles(store).size(), 40);
    QVERIFY(!pictureFiles(store).contains(oldest));
}

void ClipboardStoreTest::favouriteOutlivesTwoHundredTexts()
{
    ClipboardStore store(m_folder->path());
    const std::optional<ClipboardEntry> favourite = store.record(textCapture("old favourite"));
    store.toggleFavourite(favourite->id);
    // Texts "0" to "200" are one more than the 200 unmarked ones kept, so "0" goes. The favourite
    // isn't counted, which makes 201 entries: position 0 holds "200", position 199 holds "1", and
    // the favourite is last.
    for (int index = 0; index < 201; ++index) {
        QVERIFY(store.record(textCapture(QString::number(index))));
    }
    QList<ClipboardEntry> items = store.items();
    QCOMPARE(items.size(), 201);
    QCOMPARE(items.last().value, QStringLiteral("old favourite"));
    QCOMPARE(items.at(199).value, QStringLiteral("1"));

    // Taking the mark away evicts nothing until the next copy.
    store.toggleFavourite(favourite->id);
    QCOMPARE(store.items().size(), 201);
    // With the mark gone there are 202 entries that count, so this copy evicts two: the former
    // favourite and "1".
    QVERIFY(store.record(textCapture("next")));
    items = store.items();
    QCOMPARE(items.size(), 200);
    QVERIFY(!values(items).contains("old favourite"));
}

void ClipboardStoreTest::removeAndFavourite()
{
    ClipboardStore store(m_folder->path());
    const std::optional<ClipboardEntry> picture = store.record(pictureCapture("to remove"));
    const std::optional<ClipboardEntry> text = store.record(textCapture("text"));
    QSignalSpy changed(&store, &ClipboardStore::changed);

    // An id that isn't in the history is ignored: nothing is thrown and no change is announced.
    store.remove(QUuid::createUuid());
    store.toggleFavourite(QUuid::createUuid());
    QCOMPARE(changed.count(), 0);

    store.remove(text->id);
    // Removing a text leaves the picture's file alone; the file goes with its own entry.
    QCOMPARE(pictureFiles(store).size(), 1);
    store.remove(picture->id);
    QVERIFY(pictureFiles(store).isEmpty());
    QVERIFY(store.items().isEmpty());
    QCOMPARE(changed.count(), 2);

    ClipboardStore again(m_folder->path());
    again.load();
    QVERIFY(again.items().isEmpty());
}

void ClipboardStoreTest::clearRemovesEverything()
{
    ClipboardStore store(m_folder->path());
    const std::optional<ClipboardEntry> favourite = store.record(pictureCapture("a picture"));
    store.toggleFavourite(favourite->id);
    // No entry refers to this file. Clearing must remove it too, so it can't go by the entries
    // alone.
    QVERIFY(writeFile(store.folder() + "/stray.png", "stray"));
    QSignalSpy changed(&store, &ClipboardStore::changed);

    store.clear();

    QVERIFY(store.items().isEmpty());
    // The index is rewritten with no entries rather than deleted, and a favourite is cleared like
    // the rest.
    QCOMPARE(QDir(store.folder()).entryList(QDir::Files), QStringList { "index.json" });
    QCOMPARE(changed.count(), 1);
    const QByteArray index = readFile(store.indexPath());
    QVERIFY(index.contains("\"entries\" : [\n"));
    QVERIFY(index.contains("\"version\" : 1"));
}

void ClipboardStoreTest::unreadableIndexIsKept_data()
{
    using HostileFiles::Kind;
    QTest::addColumn<QByteArray>("content");
    // Says what to put in the index's place; where it is empty, the content column is written as
    // an ordinary file instead.
    QTest::addColumn<std::optional<Kind>>("hostile");
    const std::optional<Kind> none;

    QTest::newRow("version 2") << indexWith("2", goodMembers) << none;
    QByteArray unknownKind = goodMembers;
    unknownKind.replace("\"text\"", "\"sound\"");
    QTest::newRow("unknown kind") << indexWith("1", unknownKind) << none;
    QByteArray noFavourite = goodMembers;
    noFavourite.replace("\"favourite\": false,", "");
    QTest::newRow("no favourite") << indexWith("1", noFavourite) << none;
    // The time becomes 08:15:00.250Z. The index takes whole seconds only, so even this valid ISO
    // time makes it unreadable.
    QByteArray fractional = goodMembers;
    fractional.replace("08:15:00Z", "08:15:00.250Z");
    QTest::newRow("fractional seconds") << indexWith("1", fractional) << none;
    QTest::newRow("not json") << QByteArray("{\"entries\": [") << none;
    // Sound but past the limit: never read, however it ends.
    QTest::newRow("a sound index past the limit")
        << indexWith("1", goodMembers) + QByteArray(ClipboardStore::maximumIndexBytes, ' ') << none;
    // Opening a FIFO that has no writer blocks, and /dev/zero never ends, so a store that simply
    // opened and read its index would hang on these rows instead of failing the comparison.
    QTest::newRow("a FIFO") << QByteArray() << std::optional(Kind::fifo);
    QTest::newRow("a link to /dev/zero") << QByteArray() << std::optional(Kind::linkToZeroDevice);
    QTest::newRow("a 2 GB sparse file") << QByteArray() << std::optional(Kind::sparse2GB);
    QTest::newRow("a folder") << QByteArray() << std::optional(Kind::folder);
}

void ClipboardStoreTest::unreadableIndexIsKept()
{
    QFETCH(QByteArray, content);
    QFETCH(std::optional<HostileFiles::Kind>, hostile);

    ClipboardStore store(m_folder->path());
    // The store creates its folder only when it records, and here the index has to be there before
    // that.
    QDir().mkpath(store.folder());
    if (hostile) {
        QVERIFY(HostileFiles::make(*hostile, store.indexPath()));
    } else {
        QVERIFY(writeFile(store.indexPath(), content));
    }
    QSignalSpy changed(&store, &ClipboardStore::changed);

    // The first failure says where the index was kept. The two characters around the path are
    // Unicode isolates, which keep a path's writing direction from disturbing the sentence.
    QCOMPARE(failureOf([&] { store.load(); }),
             "Your clipboard history couldn't be read. It has been kept at \u2068" + store.indexPath()
                 + "\u2069.");
    QCOMPARE(failureOf([&] { store.load(); }), repair);
    QCOMPARE(failureOf([&] { store.record(textCapture("new copy")); }), repair);
    // Refused before anything is written: the listing below would show a picture file left behind.
    QCOMPARE(failureOf([&] { store.record(pictureCapture("new picture")); }), repair);
    QCOMPARE(failureOf([&] { store.clear(); }), repair);

    QVERIFY(store.items().isEmpty());
    QCOMPARE(changed.count(), 0);
    // QDir::System is needed for the FIFO and the link to a device to be listed at all.
    QCOMPARE(QDir(store.folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList { "index.json" });
    // The special files are not read back, as reading them could block or never end.
    if (!hostile) {
        QCOMPARE(readFile(store.indexPath()), content);
    }
}

void ClipboardStoreTest::headlineNeverWaitsForTheDisk_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("firstFailure");
    QTest::newRow("sound") << indexWith("1", goodMembers) << "hi" << QString();
    // The place for the path stays open as %1, because this function runs before init() makes the
    // folder for the row.
    QTest::newRow("version 2")
        << indexWith("2", goodMembers) << "Clipboard is empty"
        << "Your clipboard history couldn't be read. It has been kept at \u2068%1\u2069.";
}

void ClipboardStoreTest::headlineNeverWaitsForTheDisk()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, headline);
    QFETCH(QString, firstFailure);
    ClipboardStore store(m_folder->path());
    QVERIFY(writeFile(store.indexPath(), content));
    // Heard here, on the main thread, as the tile hears it.
    int heard = 0;
    // Lives on the main thread, so a signal sent from the reading thread is queued and the counter
    // changes on the main thread alone. As the connection's context it also ends the connection
    // when it goes.
    const QObject tile;
    connect(&store, &ClipboardStore::changed, &tile, [&heard] { ++heard; });

    // The tile asks while it paints: the history is read on another thread, and the tile hears
    // when it has been.
    QCOMPARE(store.headline(), "Clipboard");
    // Runs the event loop while it waits, without which the queued signal would never arrive.
    QTRY_COMPARE(heard, 1);
    QVERIFY(store.isLoaded());
    QCOMPARE(store.headline(), headline);
    // A failure there is still told to the next caller of load(), as a first reading would.
    QCOMPARE(failureOf([&] { store.load(); }),
             firstFailure.isEmpty() ? QString() : firstFailure.arg(store.indexPath()));
    // The failure with the path is told once; the next call gets the repair sentence. A sound
    // index gives no failure either time.
    QCOMPARE(failureOf([&] { store.load(); }), firstFailure.isEmpty() ? QString() : repair);
    // Neither call of load() announces the history a second time.
    QCOMPARE(heard, 1);
}

void ClipboardStoreTest::readersNeverWaitForACopyBeingRecorded_data()
{
    // What the main thread reads while the clipboard's reading thread records a copy.
    QTest::addColumn<std::function<QString(ClipboardStore &)>>("read");
    // What the recorder waits for: a large picture's bytes, as from a slow disk, or a text's,
    // while it holds the history to add it and write the index.
    QTest::addColumn<bool>("picture");
    // Wrapped in std::function because the column has that type, and a bare lambda would not match
    // it.
    const std::function tile = [](ClipboardStore &store) { return store.headline(); };
    const std::function panel = [](ClipboardStore &store) {
        // Given no pasteboard, as the model is only read here and never asked to use an entry.
        const ClipboardPanelModel model(store, nullptr);
        // A message, if the panel has one, wins over the newest entry. value(0) gives an empty
        // entry for an empty list, so that case fails the comparison instead of crashing.
        return model.message().value_or(model.shown().value(0).value);
    };
    QTest::newRow("tile drawn, picture") << tile << true;
    QTest::newRow("panel opened, picture") << panel << true;
    QTest::newRow("tile drawn, text") << tile << false;
    QTest::newRow("panel opened, text") << panel << false;
}

void ClipboardStoreTest::readersNeverWaitForACopyBeingRecorded()
{
    QFETCH(std::function<QString(ClipboardStore &)>, read);
    QFETCH(bool, picture);
    // The copy's bytes reach the recorder only when the test lets them: a picture of 780 KB, or
    // a text of 20,000 characters.
    const QString text(20'000, u'p');
    // Both sizes are within the store's limits. The text is laid out as UTF-16, two bytes a
    // character, so its 20,000 characters fill 40,000 bytes.
    HeldPages held(picture ? QByteArray(780 * 1024, 'p')
                           : QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    if (!held.isReady()) {
        QSKIP("This kernel does not let a test hold memory pages (userfaultfd).");
    }
    ClipboardStore store(m_folder->path());
    // Gives the readers something to show: while the next copy is held up they must still answer
    // with this one.
    store.record(textCapture("copied before"));

    std::future<std::optional<ClipboardEntry>> recording;
    std::future<QString> reading;
    // A future from std::async waits for its task when destroyed. A check that fails returns
    // early, so the bytes must be let go first or the test would hang. The guard is declared after
    // the futures and therefore runs before they are destroyed.
    const auto finish = qScopeGuard([&] {
        held.release();
        if (recording.valid()) {
            recording.wait();
        }
        if (reading.valid()) {
            reading.wait();
        }
    });
    // std::launch::async forces a thread of its own; without it the call might be put off until
    // get().
    recording = std::async(std::launch::async, [&] {
        return store.record(picture ? pictureCapture(held.bytes()) : textCapture(held.text()));
    });
    // The reader starts once the recorder has reached the held bytes. Started sooner, it could
    // finish before the recording began and prove nothing.
    QVERIFY(held.waitForReader(10'000));

    // The reader runs on a thread of its own, so that a reader that waits for the recorder fails
    // the test rather than hanging it.
    reading = std::async(std::launch::async, [&] { return read(store); });
    QVERIFY2(reading.wait_for(std::chrono::seconds(10)) == std::future_status::ready,
             "The history could not be read while a copy was being recorded.");
    QCOMPARE(reading.get(), "copied before");

    held.release();
    // get() would also rethrow an exception from the recording thread. It leaves the future
    // invalid, which is why the guard asks valid() before waiting.
    const std::optional<ClipboardEntry> recorded = recording.get();
    QVERIFY(recorded);
    QCOMPARE(values(store.items()), QStringList({ picture ? QString() : text, "copied before" }));
    QCOMPARE(pictureFiles(store), picture ? QStringList { recorded->imageFile } : QStringList());
}

void ClipboardStoreTest::failedSaveDeletesNoPicture_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    // What the user reads: a sentence, never the system's error text.
    QTest::addColumn<QString>("sentence");
    QTest::newRow("read-only folder")
        << true
        << QStringLiteral("Your clipboard history couldn't be saved because Halvorn "
                          "may not write to \u2068%1\u2069. Check that folder's permissions.");
    // Deleting would still work here, so deleting before saving would show.
    QTest::newRow("a folder in place of the index")
        << false << QStringLiteral("Your clipboard history couldn't be saved. Try again.");
}

void ClipboardStoreTest::failedSaveDeletesNoPicture()
{
    QFETCH(bool, readOnlyFolder);
    QFETCH(QString, sentence);

    ClipboardStore store(m_folder->path());
    const std::optional<ClipboardEntry> picture = store.record(pictureCapture("kept picture"));
    // With the first picture this makes 40, the most that are kept, so recording one more would
    // evict "kept picture" and delete its file if the save went through.
    for (int index = 1; index < 40; ++index) {
        store.record(pictureCapture("picture " + QByteArray::number(index)));
    }
    // The next picture's file is there already, so recording it writes nothing but the index.
    const QByteArray next = "the forty-first";
    QVERIFY(writeFile(store.folder() + '/' + ClipboardStore::pictureName(next), next));
    // Taken after the next picture's file was added, so it names 41 files for 40 entries.
    const QStringList before = pictureFiles(store);

    std::optional<OrdinaryFileAccess> ordinary;
    if (readOnlyFolder) {
        QVERIFY(QFile::setPermissions(m_folder->path(), QFileDevice::Permissions(0x7555)));
        // Qt's permission flags use one hex digit each for owner, user, group and others. 0x5555
        // is read and enter without write, so files in the folder can be read but not created or
        // deleted.
        QVERIFY(QFile::setPermissions(store.folder(), QFileDevice::Permissions(0x5555)));
        ordinary.emplace();
    } else {
        // A folder under the index's name can't be replaced by a file, so saving fails although
        // the history's folder itself stays writable.
        QVERIFY(QFile::remove(store.indexPath()));
        QVERIFY(QDir().mkdir(store.indexPath()));
    }

    QCOMPARE(failureOf([&] { store.record(pictureCapture(next)); }), sentence.arg(store.folder()));
    // Removing an entry has to save first too: on failure it gives the same sentence and the
    // entry's picture file stays.
    QCOMPARE(failureOf([&] { store.remove(store.items().at(1).id); }), sentence.arg(store.folder()));

    ordinary.reset();
    // Gives the owner full access again, without which the temporary folder could not be emptied
    // when it is deleted.
    QFile::setPermissions(store.folder(), QFileDevice::Permissions(0x7000));
    QCOMPARE(pictureFiles(store), before);
    QVERIFY(QFileInfo::exists(*store.imageURL(*picture)));
}

void ClipboardStoreTest::filesAreOwnerOnly()
{
    // Under this mask new folders would by default get 0755 and files 0644, so 0700 and 0600 below
    // show that the store sets the modes itself. The mask belongs to the whole process and is put
    // back before the checks.
    const mode_t previous = ::umask(022);
    ClipboardStore store(m_folder->path());
    store.record(textCapture("text"));
    store.record(pictureCapture("picture"));
    ::umask(previous);

    const auto mode = [](const QString &path) {
        // The word struct is needed because a function has the same name.
        struct stat status
        { };
        // -1 equals none of the expected modes, so a path that can't be examined fails the
        // comparison. The mask drops the bits for the file's type.
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
    };
    QCOMPARE(mode(store.folder()), 0700);
    QCOMPARE(mode(store.indexPath()), 0600);
    QCOMPARE(mode(*store.imageURL(store.items().first())), 0600);
}

void ClipboardStoreTest::imageURL_data()
{
    QTest::addColumn<QString>("imageFile");
    QTest::addColumn<bool>("path");
    // A full file name: 64 lower-case hex digits and ".png". The rows below bend one part of it at
    // a time.
    const QString digest = ClipboardStore::pictureName("bytes");
    QTest::newRow("a picture") << digest << true;
    QTest::newRow("none") << QString() << false;
    QTest::newRow("the index") << "index.json" << false;
    QTest::newRow("climbs out") << "../x.png" << false;
    // Two characters are swapped for "a/", so the length is still right and the slash alone gives
    // it away.
    QTest::newRow("a folder inside") << "a/" + digest.mid(2) << false;
    QTest::newRow("upper-case digits") << digest.left(64).toUpper() + ".png" << false;
    QTest::newRow("another extension") << digest.left(64) + ".jpg" << false;
}

void ClipboardStoreTest::imageURL()
{
    QFETCH(QString, imageFile);
    QFETCH(bool, path);
    ClipboardStore store(m_folder->path());
    ClipboardEntry entry;
    entry.kind = ClipboardEntry::Kind::image;
    entry.imageFile = imageFile;
    // Judged by the name alone: no file was written here, and a well-formed name still gets its
    // path.
    const std::optional<QString> url = store.imageURL(entry);
    QCOMPARE(url.has_value(), path);
    if (path) {
        QCOMPARE(*url, m_folder->path() + "/Clipboard/" + imageFile);
    }
}

void ClipboardStoreTest::headline_data()
{
    QTest::addColumn<QList<ClipboardEntry>>("entries");
    QTest::addColumn<QString>("headline");
    const auto entry = [](ClipboardEntry::Kind kind, const QString &value) {
        // The empty string is the entry's image file and the empty time its time of copying; the
        // rows' headlines come from kind and value.
        return ClipboardEntry { QUuid::createUuid(), kind, value, QString(), QDateTime(), false };
    };
    QTest::newRow("nothing") << QList<ClipboardEntry> {} << "Clipboard is empty";
    // The headline is a single line, so the line feed becomes a space.
    QTest::newRow("text of two lines")
        << QList { entry(ClipboardEntry::Kind::text, "first\nsecond") } << "first second";
    QTest::newRow("newest first") << QList { entry(ClipboardEntry::Kind::link, "https://example.org"),
                                             entry(ClipboardEntry::Kind::text, "older") }
                                  << "https://example.org";
    // A file shows its name without the folders. A picture, in the next row, has no text to show
    // and gets a fixed word.
    QTest::newRow("file") << QList { entry(ClipboardEntry::Kind::file, "/home/me/Report.pdf") }
                          << "Report.pdf";
    QTest::newRow("picture") << QList { entry(ClipboardEntry::Kind::image, QString()) } << "Image";
}

void ClipboardStoreTest::headline()
{
    QFETCH(QList<ClipboardEntry>, entries);
    QFETCH(QString, headline);
    // The static form works on a list already in hand, so it needs no store and never gives the
    // "Clipboard" shown while a history is still being read.
    QCOMPARE(ClipboardStore::headline(entries), headline);
}

// Makes an application without a GUI, so the tests need no display but still have the event loop
// that queued signals rely on.
QTEST_GUILESS_MAIN(ClipboardStoreTest)
#include "ClipboardStoreTest.moc"
