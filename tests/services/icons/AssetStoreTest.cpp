/*
 * Checks a store that keeps pictures as files named by a content id, beside a JSON index that
 * lists them. The tests add pictures, read them back and collect those no longer referenced into
 * an archive, then compare the returned entries, the files on disk, the index and the number of
 * change signals. They share one temporary folder, renewed before each run, so a second store made
 * in the same test reads what the first one left there. A refusal arrives as a DomainError, whose
 * exact sentence is checked along with the state left behind.
 */
#include "services/icons/AssetStore.h"

#include "model/common/AtomicFile.h"
#include "model/common/DomainError.h"
#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/Pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A well-formed id of 64 lower-case hexadecimal characters, for entries written by hand and for
// lookups that must find nothing.
const QString someId = u"2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824"_s;

// Builds one complete index entry; a test spoils a single value to make it invalid. The byte count
// fills %1 first, then the type and the id fill %2 and %3 in one pass, so text put in for one is
// not searched for the other.
QString entryJson(const QString &id, qint64 bytes, const QString &type = u"public.png"_s)
{
    return uR"({"added": "2024-05-01T10:00:00Z", "bytes": %1, "contentType": "%2", "filename": "a.png", "id": "%3"})"_s
        .arg(bytes)
        .arg(type, id);
}

// Takes a copy because sort() works in place. Expected names need sorting since an id depends on
// the picture's bytes: one starting with "2" comes before "assets.json", one starting with "b"
// after it.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Hidden and System make leftovers such as hidden temporary files and dangling links show up in
// the comparisons. Folders are left out, and a folder that does not exist gives an empty list.
QStringList names(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class AssetStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void addKeepsPictureFileAndIndex();
    void addingStoredPictureAgainChangesNothing();
    void addingListedPictureWhoseFileIsGoneWritesIt();
    void refusals_data();
    void refusals();
    void limits_data();
    void limits();
    void limitMessagesUseFileSizes_data();
    void limitMessagesUseFileSizes();
    void cleanName_data();
    void cleanName();
    void unreadableIndexIsKeptAndRefused_data();
    void unreadableIndexIsKeptAndRefused();
    void failedIndexWriteLeavesNoPicture();
    void dataReportsMissingPictures();
    void hostileFilesAreRefusedAtOnce_data();
    void hostileFilesAreRefusedAtOnce();
    void collectMovesUnreferencedToArchive();
    void collectDropsEntryWhosePictureIsGone();
    void archiveKeepsNewestItems_data();
    void archiveKeepsNewestItems();
    void pictureAddedAgainAfterArchiving();
    void filesAreOwnerOnly();
    void receiverMayCallBackIntoStore();

private:
    // The defaults are 20 MiB for one picture, 200 MiB for the total and 20 archived items. Tests
    // pass smaller values to reach a limit with little data.
    std::unique_ptr<AssetStore> makeStore(qint64 itemLimit = 20'971'520, qint64 totalLimit = 209'715'200,
                                          int archivedLimit = 20);
    QString assetsFolder() const { return m_folder->filePath(u"Assets"_s); }
    void writeIndex(const QString &json);

    // Replaced by init(), which deletes the folder before it. Stores are local to a test and are
    // gone by then.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// QTest calls this before each test function and again before each data row, so no row sees the
// files of another.
void AssetStoreTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

std::unique_ptr<AssetStore> AssetStoreTest::makeStore(qint64 itemLimit, qint64 totalLimit, int archivedLimit)
{
    return std::make_unique<AssetStore>(m_folder->path(), itemLimit, totalLimit, archivedLimit);
}

// Puts an index in place as if an earlier process had left it. The folder is made first because no
// store has created it yet. Call this before the store under test reads its index.
void AssetStoreTest::writeIndex(const QString &json)
{
    AtomicFile::makeFolders(assetsFolder());
    AtomicFile::write(assetsFolder() + u"/assets.json"_s, json.toUtf8());
}

void AssetStoreTest::addKeepsPictureFileAndIndex()
{
    const auto store = makeStore();
    QSignalSpy changed(store.get(), &AssetStore::changed);
    QVERIFY(changed.isValid());
    const QByteArray picture = Pictures::png(Pictures::solid(8, 8, Qt::red));

    // PNG content under a JPEG name is kept as what it is.
    const Asset asset = store->add(picture, u"/home/someone/Pictures/shot.jpg"_s);

    // The id comes from the bytes alone, so the name given to add() has no part in it.
    QCOMPARE(asset.id, AssetStore::identifier(picture));
    QCOMPARE(asset.filename, u"shot.jpg"_s);
    QCOMPARE(asset.contentType, u"public.png"_s);
    QCOMPARE(asset.bytes, picture.size());
    // The index holds whole seconds. If the entry in memory kept milliseconds, it would differ
    // from the one read back at the end of this test.
    QCOMPARE(asset.added.time().msec(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(readFile(assetsFolder() + u'/' + asset.id + u".png"_s), picture);

    const QJsonObject index = QJsonDocument::fromJson(readFile(store->indexPath())).object();
    QCOMPARE(index.value(u"version"_s).toInt(), 1);
    const QJsonArray entries = index.value(u"assets"_s).toArray();
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.at(0).toObject();
    QCOMPARE(entry.value(u"id"_s).toString(), asset.id);
    QCOMPARE(entry.value(u"bytes"_s).toInteger(), asset.bytes);
    QCOMPARE(entry.value(u"contentType"_s).toString(), u"public.png"_s);
    QCOMPARE(entry.value(u"filename"_s).toString(), u"shot.jpg"_s);
    // The text ends in Z, so this holds only when the time of the entry is in UTC.
    QCOMPARE(entry.value(u"added"_s).toString(), asset.added.toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u'Z');

    // A later process reads the same entry back, and the exact bytes.
    const auto reopened = makeStore();
    // Reading data comes first here: it makes the new store load the index, which entries() then
    // shows.
    QCOMPARE(reopened->data(asset.id), picture);
    QCOMPARE(reopened->entries(), QList<Asset>({ asset }));
}

void AssetStoreTest::addingStoredPictureAgainChangesNothing()
{
    const QByteArray picture = Pictures::png(Pictures::solid(8, 8, Qt::red));
    // The store is full with this one picture: finding it again is still allowed.
    const auto store = makeStore(1000, picture.size());
    const Asset first = store->add(picture, u"first.png"_s);
    const QByteArray index = readFile(store->indexPath());
    QSignalSpy changed(store.get(), &AssetStore::changed);

    // The first entry comes back unchanged, so the new name "second.png" is ignored.
    QCOMPARE(store->add(picture, u"second.png"_s), first);

    QCOMPARE(store->entries(), QList<Asset>({ first }));
    QCOMPARE(readFile(store->indexPath()), index);
    QCOMPARE(changed.count(), 0);
}

void AssetStoreTest::addingListedPictureWhoseFileIsGoneWritesIt()
{
    const QByteArray picture = Pictures::png(Pictures::solid(8, 8, Qt::red));
    const auto store = makeStore();
    const Asset first = store->add(picture, u"first.png"_s);
    QVERIFY(QFile::remove(store->filePath(first)));
    QSignalSpy changed(store.get(), &AssetStore::changed);

    // Picking the picture again repairs what shows it: the entry stays, its file comes back.
    QCOMPARE(store->add(picture, u"again.png"_s), first);

    QCOMPARE(store->data(first.id), picture);
    QCOMPARE(store->entries(), QList<Asset>({ first }));
    // The list is the same as before, so no change is signalled although a file was written.
    QCOMPARE(changed.count(), 0);
}

void AssetStoreTest::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QByteArray picture = Pictures::png(Pictures::solid(8, 8, Qt::red));
    QTest::newRow("empty") << QByteArray() << u"That file is empty."_s;
    QTest::newRow("text") << "just some words"_ba << u"That file couldn't be read as an image."_s;
    QTest::newRow("GIF") << "GIF89a\x01\x00\x01\x00\x00\x00\x00;"_ba
                         << u"GIF image isn't a picture format this keeps. Use PNG, JPEG or HEIC."_s;
    QTest::newRow("BMP") << Pictures::encoded(Pictures::solid(8, 8, Qt::red), "BMP")
                         << u"Windows BMP image isn't a picture format this keeps. Use PNG, JPEG or HEIC."_s;
    // The literal is split after \x18 because the f of "ftyp" is a hexadecimal digit and would be
    // read as part of the escape. The _ba suffix keeps the length, so the zero bytes do not end
    // the array.
    QTest::newRow("AVIF") << "\x00\x00\x00\x18"
                             "ftypavif\x00\x00\x00\x00mif1avif"_ba
                          << u"AVIF image isn't a picture format this keeps. Use PNG, JPEG or HEIC."_s;
    // Known as HEIC by its brand, so it is a kept format that fails to decode.
    QTest::newRow("HEIC without picture data") << "\x00\x00\x00\x18"
                                                  "ftypheic\x00\x00\x00\x00mif1heic"_ba
                                               << u"That image couldn't be decoded. It may be damaged."_s;
    // The start of the file is intact, so it counts as a PNG and fails at decoding, not at
    // recognition.
    QTest::newRow("truncated PNG") << picture.left(picture.size() / 2)
                                   << u"That image couldn't be decoded. It may be damaged."_s;
    // The test sets a limit of 1000 bytes. Both 1001 and 1000 are shown as 1 KB, so the sentence
    // names the same size twice. The characters around the name are direction isolates, which keep
    // a right-to-left name from reordering the sentence.
    QTest::newRow("one byte over the picture limit")
        << Pictures::pngOfSize(1001)
        << u"“\u2068/tmp/pic.png\u2069” is 1 KB. The largest picture this keeps is 1 KB."_s;
}

void AssetStoreTest::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    const auto store = makeStore(1000);
    QSignalSpy changed(store.get(), &AssetStore::changed);
    try {
        store->add(bytes, u"/tmp/pic.png"_s);
        QFAIL("the picture was accepted");
    } catch (const DomainError &error) {
        QCOMPARE(error.message(), message);
    }
    QVERIFY(store->entries().isEmpty());
    // Not even the folder exists: a picture is checked in full before anything is created on disk.
    QVERIFY(!QFileInfo::exists(assetsFolder()));
    QCOMPARE(changed.count(), 0);
}

void AssetStoreTest::limits_data()
{
    QTest::addColumn<qint64>("itemLimit");
    QTest::addColumn<qint64>("totalLimit");
    QTest::addColumn<QString>("message");

    // A stored picture of 300 bytes, then one of 400.
    QTest::newRow("exactly the picture limit") << qint64(400) << qint64(1000) << QString();
    // 300 + 400 = 700 bytes: reaching a limit is allowed, and only passing it is refused.
    QTest::newRow("exactly the total") << qint64(400) << qint64(700) << QString();
    QTest::newRow("one byte over the total")
        << qint64(400) << qint64(699)
        << u"Your pictures would come to 700 bytes, over the 699 bytes limit. Remove one first."_s;
}

void AssetStoreTest::limits()
{
    QFETCH(qint64, itemLimit);
    QFETCH(qint64, totalLimit);
    QFETCH(QString, message);

    const auto store = makeStore(itemLimit, totalLimit);
    // The two colours give different bytes and so different ids. With the same id the second
    // picture would count as already stored.
    const Asset stored = store->add(Pictures::pngOfSize(300, Qt::red), u"stored.png"_s);
    try {
        store->add(Pictures::pngOfSize(400, Qt::blue), u"new.png"_s);
        // Fails a row that expects a refusal. In the opposite case the handler below compares the
        // error with an empty message and fails too.
        QVERIFY2(message.isEmpty(), "the picture was accepted");
        QCOMPARE(store->entries().size(), 2);
    } catch (const DomainError &error) {
        QCOMPARE(error.message(), message);
        QCOMPARE(store->entries(), QList<Asset>({ stored }));
        // The refused picture must leave no file behind, not even a temporary one.
        QCOMPARE(names(assetsFolder()), sorted({ stored.id + u".png"_s, u"assets.json"_s }));
    }
}

void AssetStoreTest::limitMessagesUseFileSizes_data()
{
    QTest::addColumn<qint64>("alreadyStored");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");

    // The limit is 20 × 1024 × 1024 bytes, but the messages count in powers of ten: 20,971,520
    // bytes read as 21 MB.
    QTest::newRow("exactly 20 MiB") << qint64(0) << qint64(20'971'520) << QString();
    QTest::newRow("one byte over 20 MiB")
        << qint64(0) << qint64(20'971'521)
        << u"“\u2068big.png\u2069” is 21 MB. The largest picture this keeps is 21 MB."_s;
    // 209,715,000 + 200 = 209,715,200 bytes, exactly the default total. One byte more is refused
    // in the next row, where both sizes still read as 209.7 MB.
    QTest::newRow("total reaches 200 MiB") << qint64(209'715'000) << qint64(200) << QString();
    QTest::newRow("total one byte over 200 MiB")
        << qint64(209'715'000) << qint64(201)
        << u"Your pictures would come to 209.7 MB, over the 209.7 MB limit. Remove one first."_s;
}

void AssetStoreTest::limitMessagesUseFileSizes()
{
    QFETCH(qint64, alreadyStored);
    QFETCH(qint64, size);
    QFETCH(QString, message);

    // The single listed entry is far larger than the limit for one picture and still loads: that
    // limit is applied when a picture is added, not when the index is read.
    if (alreadyStored > 0) {
        // Only the index counts towards the total: the listed picture need not be on disk.
        writeIndex(uR"({"assets": [%1], "version": 1})"_s.arg(entryJson(someId, alreadyStored)));
    }
    const auto store = makeStore();
    try {
        store->add(Pictures::pngOfSize(size), u"big.png"_s);
        QVERIFY2(message.isEmpty(), "the picture was accepted");
    } catch (const DomainError &error) {
        QCOMPARE(error.message(), message);
    }
}

void AssetStoreTest::cleanName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cleaned");

    // Only the part after the last slash counts, and the blanks and the line break around it are
    // removed.
    QTest::newRow("path with blanks and a line break") << u"/tmp/shots/  b.png\n"_s << u"b.png"_s;
    QTest::newRow("NUL characters") << u"a"_s + QChar(0) + u"b.png"_s << u"ab.png"_s;
    // When nothing is left of a name, "Picture" takes its place, so a cleaned name is not empty.
    QTest::newRow("blanks only") << u"   "_s << u"Picture"_s;
    QTest::newRow("folder only") << u"pictures/"_s << u"Picture"_s;
    QTest::newRow("300 characters") << QString(300, u'x') << QString(255, u'x');
    // The 255th character is a letter with a combining accent: it stays whole.
    QTest::newRow("combining character at the cut")
        << QString(254, u'x') + u"e\u0301yz"_s << QString(254, u'x') + u"e\u0301"_s;
}

void AssetStoreTest::cleanName()
{
    QFETCH(QString, name);
    QFETCH(QString, cleaned);
    QCOMPARE(AssetStore::cleanName(name), cleaned);
}

void AssetStoreTest::unreadableIndexIsKeptAndRefused_data()
{
    QTest::addColumn<QString>("index");

    // A second valid id. The row with the upper-case id pairs the two, so it cannot be refused as
    // a repeated id.
    const QString other = QString(someId).replace(u'2', u'3');
    // Wraps entries in a complete index, so a row differs from a valid one only in the point it
    // names.
    const auto with = [](const QString &entries, int version = 1) {
        return uR"({"assets": [%1], "version": %2})"_s.arg(entries).arg(version);
    };
    QTest::newRow("version 2") << with(entryJson(someId, 5), 2);
    QTest::newRow("repeated id") << with(entryJson(someId, 5) + u", "_s + entryJson(someId, 6));
    QTest::newRow("upper-case id") << with(entryJson(other, 5) + u", "_s + entryJson(someId.toUpper(), 6));
    QTest::newRow("63-character id") << with(entryJson(someId.left(63), 5));
    QTest::newRow("zero bytes") << with(entryJson(someId, 0));
    QTest::newRow("GIF type") << with(entryJson(someId, 5, u"public.gif"_s));
    // The filename is the key left out here.
    QTest::newRow("missing key") << uR"({"assets": [{"added": "2024-05-01T10:00:00Z", "bytes": 5,
                                     "contentType": "public.png", "id": "%1"}], "version": 1})"_s.arg(someId);
    // Turns 10:00:00Z into 10:00:00. The id has no capital Z, so nothing else in the text changes.
    QTest::newRow("date without zone") << QString(with(entryJson(someId, 5))).replace(u"00Z"_s, u"00"_s);
    QTest::newRow("malformed JSON") << u"{\"assets\": ["_s;
}

void AssetStoreTest::unreadableIndexIsKeptAndRefused()
{
    QFETCH(QString, index);
    // Written before the store is made, so the store meets the damaged index on its first use.
    writeIndex(index);
    const QByteArray before = readFile(assetsFolder() + u"/assets.json"_s);
    const QByteArray picture = Pictures::png(Pictures::solid(8, 8, Qt::red));
    const auto store = makeStore();

    // Gives the message of the refusal, or an empty string when the operation went through. The
    // empty string then fails the comparison.
    const auto refusal = [](const std::function<void()> &operation) {
        try {
            operation();
        } catch (const DomainError &error) {
            return error.message();
        }
        return QString();
    };
    // The order of these calls matters. The first one tries to read the index, fails and says
    // where the file is kept; the calls after it report that repair is needed, even when the same
    // picture is added again.
    QCOMPARE(refusal([&] { store->add(picture, u"a.png"_s); }),
             u"Your pictures couldn't be read. They have been kept at \u2068"_s + store->indexPath()
                 + u"\u2069."_s);
    const QString repair
        = u"The list of pictures needs repair before it can change. Nothing has been deleted."_s;
    QCOMPARE(refusal([&] { store->collect({}); }), repair);
    QCOMPARE(refusal([&] { store->data(someId); }), repair);
    QCOMPARE(refusal([&] { store->add(picture, u"a.png"_s); }), repair);

    // The damaged index keeps its exact bytes, so it can still be repaired by hand.
    QCOMPARE(readFile(assetsFolder() + u"/assets.json"_s), before);
    QCOMPARE(names(assetsFolder()), QStringList({ u"assets.json"_s }));
}

void AssetStoreTest::failedIndexWriteLeavesNoPicture()
{
    const auto store = makeStore();
    // Loads while the index's place is still empty. Otherwise add() would meet the folder when
    // reading the index and fail before it writes a picture.
    store->load();
    // A folder in the index's place makes the index write fail after the picture was written.
    QVERIFY(QDir().mkpath(assetsFolder() + u"/assets.json/blocker"_s));
    QSignalSpy changed(store.get(), &AssetStore::changed);

    try {
        store->add(Pictures::png(Pictures::solid(8, 8, Qt::red)), u"a.png"_s);
        QFAIL("a picture was kept without its index");
    } catch (const DomainError &error) {
        // A sentence, never the system's error text.
        QCOMPARE(error.message(),
                 u"The picture could not be kept in \u2068"_s + assetsFolder() + u"\u2069. Try again."_s);
    }

    QVERIFY(store->entries().isEmpty());
    // The blocking folder is not counted, as names() lists no folders. A picture left without an
    // index entry would appear here.
    QVERIFY(names(assetsFolder()).isEmpty());
    QCOMPARE(changed.count(), 0);
}

void AssetStoreTest::dataReportsMissingPictures()
{
    const auto store = makeStore();
    const Asset asset = store->add(Pictures::png(Pictures::solid(8, 8, Qt::red)), u"holiday.png"_s);
    QVERIFY(QFile::remove(store->filePath(asset)));

    try {
        // An id that is not listed and a listed picture whose file is gone give different
        // sentences. Only the second can name the picture.
        store->data(someId);
        QFAIL("an unknown id gave bytes");
    } catch (const DomainError &error) {
        QCOMPARE(error.message(), u"That picture is no longer stored."_s);
    }
    try {
        store->data(asset.id);
        QFAIL("a missing file gave bytes");
    } catch (const DomainError &error) {
        QCOMPARE(error.message(), u"“\u2068holiday.png\u2069” is missing from your pictures."_s);
    }
}

void AssetStoreTest::hostileFilesAreRefusedAtOnce_data()
{
    HostileFiles::addRows();
}

// Whatever lies at the place of the index or of a kept picture is refused as opened, never read
// or waited on, and left as it is.
void AssetStoreTest::hostileFilesAreRefusedAtOnce()
{
    // The rows carry the kind in an optional, which is why it is dereferenced before use.
    QFETCH(std::optional<HostileFiles::Kind>, hostile);
    const QByteArray picture = Pictures::png(Pictures::solid(8, 8, Qt::red));
    {
        // The block ends the first store, so the second half starts with one that has not read an
        // index yet.
        const auto store = makeStore();
        const Asset asset = store->add(picture, u"holiday.png"_s);
        QVERIFY(QFile::remove(store->filePath(asset)));
        QVERIFY(HostileFiles::make(*hostile, store->filePath(asset)));
        try {
            store->data(asset.id);
            QFAIL("bytes were read from what is no picture file");
        } catch (const DomainError &error) {
            QCOMPARE(error.message(), u"“\u2068holiday.png\u2069” is missing from your pictures."_s);
        }
        // exists() follows links and is false for a dangling one, so a link is asked for first.
        // Either answer shows that the item was left in place.
        QVERIFY(QFileInfo(store->filePath(asset)).isSymLink() || QFileInfo::exists(store->filePath(asset)));
    }
    // Clears the valid index and the item planted above, so that only the planted index remains.
    QVERIFY(QDir(assetsFolder()).removeRecursively());
    QVERIFY(HostileFiles::make(*hostile, assetsFolder() + u"/assets.json"_s));
    const auto store = makeStore();
    try {
        store->add(picture, u"a.png"_s);
        QFAIL("a picture was added beside an index that was not read");
    } catch (const DomainError &error) {
        QCOMPARE(error.message(),
                 u"Your pictures couldn't be read. They have been kept at \u2068"_s + store->indexPath()
                     + u"\u2069."_s);
    }
}

void AssetStoreTest::collectMovesUnreferencedToArchive()
{
    const auto store = makeStore();
    const Asset a = store->add(Pictures::png(Pictures::solid(8, 8, Qt::red)), u"a.png"_s);
    const Asset b = store->add(Pictures::jpeg(Pictures::solid(8, 8, Qt::green)), u"b.jpg"_s);
    const Asset c = store->add(Pictures::png(Pictures::solid(8, 8, Qt::blue)), u"c.png"_s);
    QSignalSpy changed(store.get(), &AssetStore::changed);

    // The argument lists the ids still in use. The entries taken out come back in the order in
    // which they were added.
    QCOMPARE(store->collect({ b.id }), QList<Asset>({ a, c }));

    QCOMPARE(store->entries(), QList<Asset>({ b }));
    // One signal covers the whole collection, although two pictures moved.
    QCOMPARE(changed.count(), 1);
    // The extension follows the detected type, so a picture added as "b.jpg" is kept as ".jpeg".
    QCOMPARE(names(assetsFolder()), sorted({ b.id + u".jpeg"_s, u"assets.json"_s }));
    QCOMPARE(names(store->archiveFolder()), sorted({ a.id + u".png"_s, c.id + u".png"_s }));
    const auto reopened = makeStore();
    // A new store knows no entries until its index is loaded, so this comes before entries().
    reopened->load();
    QCOMPARE(reopened->entries(), QList<Asset>({ b }));

    // Everything referenced: nothing is written or signalled.
    const QByteArray index = readFile(store->indexPath());
    QVERIFY(store->collect({ b.id }).isEmpty());
    QCOMPARE(readFile(store->indexPath()), index);
    QCOMPARE(changed.count(), 1);
}

void AssetStoreTest::collectDropsEntryWhosePictureIsGone()
{
    const auto store = makeStore();
    const Asset asset = store->add(Pictures::png(Pictures::solid(8, 8, Qt::red)), u"a.png"_s);
    QVERIFY(QFile::remove(store->filePath(asset)));

    // The entry is dropped and reported even though there is no file to move, and a missing file
    // is no error here.
    QCOMPARE(store->collect({}), QList<Asset>({ asset }));

    QVERIFY(store->entries().isEmpty());
    // The archive folder is made only when there is something to put in it.
    QVERIFY(!QFileInfo::exists(store->archiveFolder()));
}

void AssetStoreTest::archiveKeepsNewestItems_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("kept");

    // In the archive before, oldest first: "gone", a link whose target is gone, from 2015;
    // "folder link", a link to a folder outside, from 2016; "link", a link from 2017 to a file
    // outside that is newer than all; ".hidden" from 2018; "older" from 2019; "old", a folder
    // holding a file, from 2020. The picture archived now is the newest.
    const QStringList all { u".hidden"_s, u"folder link"_s, u"gone"_s, u"link"_s,
                            u"new"_s,     u"old"_s,         u"older"_s };
    // The expected names are in alphabetical order, as the test sorts what it finds. "new" stands
    // for the picture archived by the test, whose real name depends on its id.
    QTest::newRow("room for all") << 7 << all;
    // Dated by its target, "link" would belong to 2025 and not to 2017, and a link without a
    // target would have no date at all.
    QTest::newRow("one over: a link goes by its own date")
        << 6 << QStringList { u".hidden"_s, u"folder link"_s, u"link"_s, u"new"_s, u"old"_s, u"older"_s };
    QTest::newRow("links to outside go, their targets stay")
        << 4 << QStringList { u".hidden"_s, u"new"_s, u"old"_s, u"older"_s };
    QTest::newRow("hidden too") << 3 << QStringList { u"new"_s, u"old"_s, u"older"_s };
    // "old" holds a folder with a file in it, so removing it has to work through nested folders.
    QTest::newRow("a folder with what it holds") << 1 << QStringList { u"new"_s };
}

void AssetStoreTest::archiveKeepsNewestItems()
{
    QFETCH(int, limit);
    QFETCH(QStringList, kept);

    const auto store = makeStore(20'971'520, 209'715'200, limit);
    const Asset asset = store->add(Pictures::png(Pictures::solid(8, 8, Qt::red)), u"a.png"_s);
    const QString archive = store->archiveFolder();
    QVERIFY(QDir().mkpath(archive));
    // Dates the item itself, a link and not what it points to.
    const auto date = [](const QString &path, int year) {
        const timespec at { QDateTime(QDate(year, 6, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch(), 0 };
        // The two values are the access time and the modification time.
        const timespec times[2] { at, at };
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    // The date is set after the file is closed, since writing would move the modification time to
    // the present.
    const auto place = [&date](const QString &path, int year) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("kept"), 4);
        file.close();
        date(path, year);
    };
    // What lies outside the archive is never touched, however the links in it go.
    const QString outside = m_folder->filePath(u"outside"_s);
    QVERIFY(QDir().mkpath(outside + u"/folder"_s));
    place(outside + u"/folder/inside"_s, 2025);
    place(outside + u"/file"_s, 2025);

    // The target is never created, which makes this a dangling link.
    QVERIFY(QFile::link(archive + u"/nothing"_s, archive + u"/gone"_s));
    date(archive + u"/gone"_s, 2015);
    QVERIFY(QFile::link(outside + u"/folder"_s, archive + u"/folder link"_s));
    date(archive + u"/folder link"_s, 2016);
    QVERIFY(QFile::link(outside + u"/file"_s, archive + u"/link"_s));
    date(archive + u"/link"_s, 2017);
    place(archive + u"/.hidden"_s, 2018);
    place(archive + u"/older"_s, 2019);
    QVERIFY(QDir().mkpath(archive + u"/old/deeper"_s));
    place(archive + u"/old/deeper/picture"_s, 2021);
    // Dated last: creating "deeper" inside the folder changed the folder's own modification time.
    // The file within keeps 2021, one year later than the folder.
    date(archive + u"/old"_s, 2020);

    // Nothing is referenced, so the picture moves into the archive, and the archive is then cut
    // down to the limit.
    store->collect({});

    // Folders, hidden files and dangling links have to be listed here, because the archive counts
    // them as items too.
    QStringList remaining
        = QDir(archive).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Put in before sorting, so that the position of the picture does not depend on its id.
    remaining.replace(remaining.indexOf(asset.id + u".png"_s), u"new"_s);
    remaining.sort();
    QCOMPARE(remaining, kept);
    // Removing a link must not follow it: the file and the folder it points to keep their content.
    QCOMPARE(readFile(outside + u"/file"_s), QByteArray("kept"));
    QCOMPARE(readFile(outside + u"/folder/inside"_s), QByteArray("kept"));
}

void AssetStoreTest::pictureAddedAgainAfterArchiving()
{
    const auto store = makeStore();
    const QByteArray picture = Pictures::png(Pictures::solid(8, 8, Qt::red));
    const Asset first = store->add(picture, u"a.png"_s);
    store->collect({});

    const Asset again = store->add(picture, u"again.png"_s);

    QCOMPARE(again.id, first.id);
    // Collecting dropped the old entry, so this is a new one with the new name. While a picture is
    // still listed, adding it again keeps the first name.
    QCOMPARE(again.filename, u"again.png"_s);
    QCOMPARE(readFile(store->filePath(again)), picture);
    // Adding the picture writes a fresh file and leaves the archived copy alone, so both exist for
    // a while.
    QCOMPARE(readFile(store->archivePath(first)), picture);

    // Archiving it once more replaces the archived copy.
    QCOMPARE(store->collect({}), QList<Asset>({ again }));
    // Both copies have the same name, as the name is built from the id. The second move must
    // replace the first file and not fail on it.
    QCOMPARE(names(store->archiveFolder()), QStringList({ first.id + u".png"_s }));
    QVERIFY(!QFileInfo::exists(store->filePath(again)));
}

void AssetStoreTest::filesAreOwnerOnly()
{
    const auto store = makeStore();
    const Asset kept = store->add(Pictures::png(Pictures::solid(8, 8, Qt::red)), u"a.png"_s);
    const Asset archived = store->add(Pictures::png(Pictures::solid(8, 8, Qt::blue)), u"b.png"_s);
    // Moves one picture, so that the archive folder and a file in it exist to be checked.
    store->collect({ kept.id });

    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // A folder needs the execute bit to be entered, so folders are expected at 0700 and files at
    // 0600.
    const auto ownerFolder = ownerOnly | QFile::ExeOwner;
    const auto permissions = [](const QString &path) {
        // The user's own bits: Qt also reports them as ReadUser and friends.
        return QFileInfo(path).permissions()
            & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
               | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    };
    QCOMPARE(permissions(assetsFolder()), ownerFolder);
    QCOMPARE(permissions(store->archiveFolder()), ownerFolder);
    QCOMPARE(permissions(store->indexPath()), ownerOnly);
    QCOMPARE(permissions(store->filePath(kept)), ownerOnly);
    QCOMPARE(permissions(store->archivePath(archived)), ownerOnly);
}

void AssetStoreTest::receiverMayCallBackIntoStore()
{
    const auto store = makeStore();
    QByteArray seen;
    // Store and receiver live in one thread, so the slot runs inside add(). Entry, index and
    // picture file must be in place before the signal goes out, and the store must bear being
    // called again at that point.
    connect(store.get(), &AssetStore::changed, this, [&] {
        const QList<Asset> entries = store->entries();
        seen = entries.isEmpty() ? QByteArray() : store->data(entries.last().id);
    });
    const QByteArray picture = Pictures::png(Pictures::solid(8, 8, Qt::red));

    store->add(picture, u"a.png"_s);

    // Filled by the time add() returns, with no event loop in between.
    QCOMPARE(seen, picture);
}

QTEST_GUILESS_MAIN(AssetStoreTest)
#include "AssetStoreTest.moc"
