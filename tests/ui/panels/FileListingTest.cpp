/*
 * Loads folders into a FileListing and checks what it publishes through files(), error() and its
 * changed signal. A load marks the listing as busy at once and delivers later from the event loop,
 * so the tests count signals: one when a load starts and one when its answer is taken. A newer
 * load, a cancel or the listing's destruction makes an outstanding answer void.
 */
#include "ui/panels/sections/FileListing.h"

#include "support/Files.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

DockWidget folderWidget(const QString &path)
{
    // Each call makes a new id, so the repeated load in newestLoadWins also shows that the
    // widget's id does not count as a change.
    return DockWidget { QUuid::createUuid(), "folderLauncher", {}, { { "path", path } } };
}

QStringList listingNames(const QList<QUrl> &urls)
{
    QStringList list;
    for (const QUrl &url : urls) {
        list.append(url.fileName());
    }
    return list;
}

} // namespace

class FileListingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keySeparatesItsParts()
    {
        // Joined without separators these two would read the same.
        const FileLoadKey first { "/a", { "b|c" }, "", 1 };
        const FileLoadKey second { "/a", { "b", "c" }, "", 1 };
        QVERIFY(first != second);
        // Path, text and number run together give "/a11" on both sides here, and again in the next
        // check.
        QVERIFY((FileLoadKey { "/a1", {}, "", 1 }) != (FileLoadKey { "/a", {}, "1", 1 }));
        QVERIFY((FileLoadKey { "/a", {}, "", 11 }) != (FileLoadKey { "/a1", {}, "", 1 }));
    }

    void newestLoadWins()
    {
        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath("one/first.txt"), "x"));
        QVERIFY(writeFile(folder.filePath("two/second.txt"), "x"));
        FileListing listing(FileGallery::UserFolders {});
        QSignalSpy changed(&listing, &FileListing::changed);

        listing.load(folderWidget(folder.filePath("one")), {}, {}, 0);
        QVERIFY(listing.isLoading());
        // A second Refresh before the first answer: only the second one is shown.
        listing.load(folderWidget(folder.filePath("two")), {}, {}, 1);
        QTRY_VERIFY(!listing.isLoading());
        // Leaves time for the overtaken first load to end, in case it would still replace the
        // list.
        QTest::qWait(200);
        QCOMPARE(listingNames(listing.files()), QStringList { "second.txt" });
        // Two starts and one answer; the first load's answer is never announced.
        QCOMPARE(changed.count(), 3);

        // The same key does not read again.
        listing.load(folderWidget(folder.filePath("two")), {}, {}, 1);
        QVERIFY(!listing.isLoading());
        QCOMPARE(changed.count(), 3);
    }

    void keepsListWhileLoadingAndReportsErrors()
    {
        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath("one/first.txt"), "x"));
        FileListing listing(FileGallery::UserFolders {});
        listing.load(folderWidget(folder.filePath("one")), {}, {}, 0);
        QTRY_VERIFY(!listing.isLoading());
        listing.load(folderWidget(folder.filePath("missing")), {}, {}, 0);
        QVERIFY(listing.isLoading());
        // The old names stay until the new answer is in, which avoids an empty list in between;
        // the failure then clears them.
        QCOMPARE(listingNames(listing.files()), QStringList { "first.txt" });
        QTRY_VERIFY(!listing.isLoading());
        QCOMPARE(listing.files(), QList<QUrl>());
        QCOMPARE(listing.error(),
                 "This folder is unavailable: it is not there any more. Choose another in the widget's settings.");
    }

    void cancelledLoadPublishesNothing()
    {
        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath("one/first.txt"), "x"));
        auto listing = std::make_unique<FileListing>(FileGallery::UserFolders {});
        QSignalSpy changed(listing.get(), &FileListing::changed);
        listing->load(folderWidget(folder.filePath("one")), {}, {}, 0);
        listing->cancel();
        QTest::qWait(300);
        // The one signal is from the start of the load; cancel() adds none.
        QCOMPARE(changed.count(), 1);
        QVERIFY(listing->files().isEmpty());

        // A closed panel: the listing goes while its load runs.
        listing->load(folderWidget(folder.filePath("one")), {}, {}, 0);
        listing.reset();
        // Nothing is compared: work that still touched the destroyed listing would show as a crash
        // during this wait.
        QTest::qWait(300);
    }
};

QTEST_GUILESS_MAIN(FileListingTest)
#include "FileListingTest.moc"
