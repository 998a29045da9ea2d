/*
 * Tests the folder listing of LocalLibrary against real files in a temporary folder.
 * touchLibraryFile() gives each file a chosen modification time, so the newest-first order does
 * not depend on how fast the test runs. One test covers order, filtering and the fields of an
 * item; the other covers the inputs that must give an empty list.
 */
#include "model/tools/LocalLibrary.h"

#include "support/Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Extensions are given in lower case and without a dot. A file name's own case does not matter:
// B.M4A is found by m4a.
const QSet<QString> memoExtensions { "m4a", "wav", "caf" };

// The time is set after writing, because writing would replace it. A failed QVERIFY leaves only
// this helper, and the calling test runs on.
void touchLibraryFile(const QString &path, const QDateTime &modified, const QByteArray &content = "memo")
{
    QVERIFY(writeFile(path, content));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QStringList libraryNames(const QList<LocalLibraryItem> &items)
{
    QStringList list;
    for (const LocalLibraryItem &item : items) {
        list.append(item.url.fileName());
    }
    return list;
}

} // namespace

class LocalLibraryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsMemosNewestFirst()
    {
        QTemporaryDir folder;
        const QDateTime day = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        touchLibraryFile(folder.filePath("a.m4a"), day);
        touchLibraryFile(folder.filePath("B.M4A"), day, "longer memo");
        // By code point U+FF21 (a full-width A) comes before U+1F3B5 (a note), which UTF-16
        // writes with a unit below it.
        touchLibraryFile(folder.filePath(u"\U0001F3B5.m4a"_s), day);
        touchLibraryFile(folder.filePath(u"\uFF21.m4a"_s), day);
        touchLibraryFile(folder.filePath("new.wav"), day.addSecs(60));
        // This file and the next two are newer than new.wav and would head the list if they were
        // let in: one has a foreign extension, one is hidden, and one lies inside a folder that is
        // itself named like a memo.
        touchLibraryFile(folder.filePath("c.txt"), day.addSecs(120));
        touchLibraryFile(folder.filePath(".hidden.m4a"), day.addSecs(120));
        touchLibraryFile(folder.filePath("d.m4a/inside.m4a"), day.addSecs(120));

        const QList<LocalLibraryItem> items = LocalLibrary::list(folder.path(), memoExtensions);
        // Equal dates by code point: upper case first.
        QCOMPARE(libraryNames(items),
                 (QStringList { "new.wav", "B.M4A", "a.m4a", u"\uFF21.m4a"_s, u"\U0001F3B5.m4a"_s }));
        // Item 1 is B.M4A, whose content "longer memo" is 11 bytes long.
        QCOMPARE(items.at(1).bytes, 11);
        QCOMPARE(items.at(1).modified, day);
        QCOMPARE(items.at(0).id(), folder.filePath("new.wav"));
    }

    void givesNothingForUnlistableFolder()
    {
        QTemporaryDir folder;
        touchLibraryFile(folder.filePath("plain.m4a"), QDateTime::currentDateTimeUtc());
        // A missing folder and a path that is a plain file both give an empty list.
        QCOMPARE(LocalLibrary::list(folder.filePath("missing"), memoExtensions), QList<LocalLibraryItem>());
        QCOMPARE(LocalLibrary::list(folder.filePath("plain.m4a"), memoExtensions), QList<LocalLibraryItem>());
        // The folder does hold a memo, so here the extensions alone empty the list: none given, or
        // one in upper case, which matches nothing.
        QCOMPARE(LocalLibrary::list(folder.path(), {}), QList<LocalLibraryItem>());
        QCOMPARE(LocalLibrary::list(folder.path(), { "M4A" }), QList<LocalLibraryItem>());
    }
};

QTEST_GUILESS_MAIN(LocalLibraryTest)
#include "LocalLibraryTest.moc"
