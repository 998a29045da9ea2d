/*
 * Drives an AssetStore through adding, refusing, naming and collecting pictures, and compares its
 * records, its error sentences and its changed signal. Each test builds its own store, but the
 * stores share one temporary folder, so the expected entries hold only if a new store starts
 * without records. Slots ending in _data fill a table, and Qt Test then runs the slot of the same
 * name once per row.
 */
#include "icons/AssetStore.h"

#include "model/DomainError.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class AssetStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addKeepsPictureUnderItsDigest();
    void addOfStoredPictureReturnsFirstRecord();
    void refusals_data();
    void refusals();
    void refusalTellsSizesInFileUnits();
    void cleanName_data();
    void cleanName();
    void collectForgetsUnreferenced();

private:
    // Lives as long as the test object, so files written by one test may still be there in the
    // next.
    QTemporaryDir m_folder;
};

void AssetStoreTest::addKeepsPictureUnderItsDigest()
{
    AssetStore store(m_folder.path(), 100, 1000, 20);
    QSignalSpy changed(&store, &AssetStore::changed);
    QVERIFY(changed.isValid());

    const Asset asset = store.add("hello", "/home/someone/Pictures/hello.png");

    // The id follows from the bytes alone, so it can be a fixed text here; another digest or
    // spelling of it would break this comparison.
    QCOMPARE(asset.id, QStringLiteral("2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824"));
    QCOMPARE(asset.filename, QStringLiteral("hello.png"));
    QCOMPARE(asset.bytes, 5);
    // The time differs from run to run, so only its validity can be checked.
    QVERIFY(asset.added.isValid());
    QCOMPARE(store.entries(), QList<Asset>({ asset }));
    QCOMPARE(changed.count(), 1);
}

void AssetStoreTest::addOfStoredPictureReturnsFirstRecord()
{
    AssetStore store(m_folder.path(), 100, 1000, 20);
    const Asset first = store.add("same bytes", "first.png");
    // Set up after the first add, so the count covers the second one alone.
    QSignalSpy changed(&store, &AssetStore::changed);

    const Asset again = store.add("same bytes", "second.png");

    // Equal to the first record as a whole: the later name "second.png" is dropped.
    QCOMPARE(again, first);
    QCOMPARE(store.entries().size(), 1);
    QCOMPARE(changed.count(), 0);
}

void AssetStoreTest::refusals_data()
{
    QTest::addColumn<QByteArrayList>("stored");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // Limits of these cases: 10 bytes per picture, 15 in all.
    QTest::newRow("empty") << QByteArrayList() << QByteArray() << "That file is empty.";
    QTest::newRow("one byte over the picture limit")
        << QByteArrayList() << QByteArray(11, 'a')
        << "“pic.png” is 11 bytes. The largest picture this keeps is 10 bytes.";
    QTest::newRow("exactly the picture limit") << QByteArrayList() << QByteArray(10, 'a') << QString();
    QTest::newRow("one byte over the total")
        << QByteArrayList({ QByteArray(10, 'a') }) << QByteArray(6, 'b')
        << "Your pictures would come to 16 bytes, over the 15 bytes limit. Remove one first.";
    // 10 stored and 5 new bytes make 15, which is still allowed: the limit itself is inclusive.
    QTest::newRow("exactly the total")
        << QByteArrayList({ QByteArray(10, 'a') }) << QByteArray(5, 'b') << QString();
    // Counted again, the same ten bytes would make 20 and be refused; known bytes add nothing to
    // the total.
    QTest::newRow("a stored picture does not count twice")
        << QByteArrayList({ QByteArray(10, 'a') }) << QByteArray(10, 'a') << QString();
}

// An empty message in a row means the picture must be accepted. Otherwise add() has to throw that
// exact sentence and leave the records as they were.
void AssetStoreTest::refusals()
{
    QFETCH(QByteArrayList, stored);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    AssetStore store(m_folder.path(), 10, 15, 20);
    for (const QByteArray &picture : stored) {
        store.add(picture, "stored.png");
    }
    const QList<Asset> before = store.entries();

    try {
        store.add(bytes, "pic.png");
        QVERIFY2(message.isEmpty(), "the picture was accepted");
    } catch (const DomainError &error) {
        QCOMPARE(error.message(), message);
        QCOMPARE(store.entries(), before);
    }
}

void AssetStoreTest::refusalTellsSizesInFileUnits()
{
    // The picture is one byte over the limit of 20,971,520. In units of 1,000,000 bytes both come
    // to 20.97, so the sentence shows 21 MB twice.
    AssetStore store(m_folder.path(), 20'971'520, 209'715'200, 20);
    try {
        store.add(QByteArray(20'971'521, 'x'), "big.png");
        QFAIL("an over-large picture was accepted");
    } catch (const DomainError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("“big.png” is 21 MB. The largest picture this keeps is 21 MB."));
    }
}

void AssetStoreTest::cleanName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cleaned");

    QTest::newRow("path") << "/tmp/shots/b.png"
                          << "b.png";
    QTest::newRow("spaces and line breaks") << "  x.png \n"
                                            << "x.png";
    QTest::newRow("NUL characters") << QStringLiteral("a") + QChar(0) + QStringLiteral("b.png") << "ab.png";
    QTest::newRow("empty") << ""
                           << "Picture";
    QTest::newRow("folder only") << "pictures/"
                                 << "Picture";
    // The cut is not made by UTF-16 units: in the next row 254 letters, an "e" and its accent are
    // 256 units and all stay, while "yz" goes.
    QTest::newRow("over 255 characters") << QString(300, u'x') << QString(255, u'x');
    // The 255th character is a letter with a combining accent: it stays whole.
    QTest::newRow("combining character at the cut")
        << QString(254, u'x') + QStringLiteral("e\u0301yz") << QString(254, u'x') + QStringLiteral("e\u0301");
}

void AssetStoreTest::cleanName()
{
    QFETCH(QString, name);
    QFETCH(QString, cleaned);
    QCOMPARE(AssetStore::cleanName(name), cleaned);
}

void AssetStoreTest::collectForgetsUnreferenced()
{
    AssetStore store(m_folder.path(), 100, 1000, 20);
    const Asset a = store.add("a", "a.png");
    const Asset b = store.add("b", "b.png");
    const Asset c = store.add("c", "c.png");
    QSignalSpy changed(&store, &AssetStore::changed);

    // collect() is given the ids to keep and returns the records it dropped, in the order they
    // were added. Two records go, yet changed is emitted once.
    QCOMPARE(store.collect({ b.id }), QList<Asset>({ a, c }));
    QCOMPARE(store.entries(), QList<Asset>({ b }));
    QCOMPARE(changed.count(), 1);

    // With nothing left to drop the list is empty and no further signal is sent.
    QVERIFY(store.collect({ b.id }).isEmpty());
    QCOMPARE(changed.count(), 1);
}

QTEST_GUILESS_MAIN(AssetStoreTest)
#include "AssetStoreTest.moc"
