/*
 * Runs FileGallery::load on folders built for each test and compares the names, their order and
 * the error sentence. A widget's kind chooses the folder, a path among its options takes
 * precedence over that choice, and the shelf kind uses the list passed in instead of a folder.
 * Modification times are set explicitly because the order depends on them. An empty result without
 * an error stands both for a widget with no folder set and for a cancelled load.
 */
#include "model/tools/FileGallery.h"

#include "support/Files.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A past instant, so anything created while the test runs is newer than files dated close to it.
const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// A failed QVERIFY here marks the test as failed but returns only from this helper, so the caller
// carries on. Callers also pass paths in folders they have not made, relying on writeFile to make
// them.
void touchGalleryFile(const QString &path, const QDateTime &modified)
{
    QVERIFY(writeFile(path, "x"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// A null path leaves the option out altogether, so the kind decides the folder; an empty but
// non-null path would still be inserted.
DockWidget galleryWidget(const QString &kind, const QString &path = {})
{
    DockWidget w { QUuid::createUuid(), kind, {}, {} };
    if (!path.isNull()) {
        w.options.insert("path", path);
    }
    return w;
}

QStringList galleryNames(const FileGalleryResult &result)
{
    QStringList list;
    for (const QUrl &url : result.urls) {
        list.append(url.fileName());
    }
    return list;
}

} // namespace

class FileGalleryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test. Replacing the temporary folder destroys the previous one and removes
    // its files, so no test sees those of another. The trash folder is not made here.
    void init()
    {
        m_folder.emplace();
        m_folders = { m_folder->filePath("home/Downloads"), m_folder->filePath("home/Desktop"),
                      m_folder->filePath("home/.local/share/Trash/files") };
        QDir().mkpath(m_folders.downloads);
        QDir().mkpath(m_folders.desktop);
    }

    void listsNewestHundredInFileManagerOrder()
    {
        const QString folder = m_folder->filePath("many");
        for (int i = 0; i < 150; ++i) {
            touchGalleryFile(folder + QString("/old%1.txt").arg(i), base.addSecs(i));
        }
        // The newest two share their date: file2 before file10 by number, not by text.
        touchGalleryFile(folder + "/file10", base.addDays(1));
        touchGalleryFile(folder + "/file2", base.addDays(1));
        // The latest date of all the files, so it would come near the top if hidden entries were
        // listed.
        touchGalleryFile(folder + "/.hidden", base.addDays(2));
        // Made now, so newer than every file: a folder is an entry like the others.
        QDir().mkpath(folder + "/sub");

        const FileGalleryResult result
            = FileGallery::load(galleryWidget("folderLauncher", folder), {}, {}, m_folders);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.urls.size(), 100);
        QCOMPARE(galleryNames(result).mid(0, 4), (QStringList { "sub", "file2", "file10", "old149.txt" }));
        // Three of the hundred places go to sub, file2 and file10, which leaves 97 for the old
        // files: 149 down to 53.
        QCOMPARE(galleryNames(result).constLast(), "old53.txt");
        QVERIFY(!galleryNames(result).contains(".hidden"));
    }

    void reportsUnreadableFolder()
    {
        // The path option wins over the downloads folder, which does exist.
        const FileGalleryResult missing
            = FileGallery::load(galleryWidget("downloads", m_folder->filePath("nowhere")), {}, {}, m_folders);
        QCOMPARE(missing.urls, QList<QUrl>());
        // A sentence that says what to do, never the system's error text.
        QCOMPARE(
            missing.error,
            "This folder is unavailable: it is not there any more. Choose another in the widget's settings.");

        touchGalleryFile(m_folder->filePath("plain"), base);
        QCOMPARE(
            FileGallery::load(galleryWidget("trash", m_folder->filePath("plain")), {}, {}, m_folders).error,
            "This folder is unavailable: it is a file, not a folder. Choose a folder in the widget's "
            "settings.");
    }

    void choosesFolderByKind()
    {
        touchGalleryFile(m_folders.downloads + "/report.pdf", base);
        touchGalleryFile(m_folders.desktop + "/Screenshot 2024-05-01 at 10.00.00.png", base.addSecs(2));
        touchGalleryFile(m_folders.desktop + "/My Screen Shot.png", base.addSecs(1));
        touchGalleryFile(m_folders.desktop + "/screen-shot.png", base);
        touchGalleryFile(m_folders.desktop + "/photo.png", base);
        touchGalleryFile(m_folders.trash + "/old.txt", base);

        QCOMPARE(galleryNames(FileGallery::load(galleryWidget("downloads"), {}, {}, m_folders)),
                 QStringList { "report.pdf" });
        // Both spellings count as screenshots, newest first. The hyphenated name and the photo lie
        // in the same folder and are left out.
        QCOMPARE(galleryNames(FileGallery::load(galleryWidget("screenshots"), {}, {}, m_folders)),
                 (QStringList { "Screenshot 2024-05-01 at 10.00.00.png", "My Screen Shot.png" }));
        // The third argument replaces the desktop as the place to look for screenshots. The
        // downloads folder holds only report.pdf, so nothing matches.
        QCOMPARE(
            galleryNames(FileGallery::load(galleryWidget("screenshots"), {}, m_folders.downloads, m_folders)),
            QStringList());
        QCOMPARE(galleryNames(FileGallery::load(galleryWidget("trash"), {}, {}, m_folders)),
                 QStringList { "old.txt" });
        // This kind has no folder of its own: without a path the result is empty and carries no
        // error.
        const FileGalleryResult unset = FileGallery::load(galleryWidget("recentFiles"), {}, {}, m_folders);
        QCOMPARE(unset, FileGalleryResult());
    }

    void trashIsTheDesktopsHomeTrash()
    {
        // The trash as the desktop keeps it: $XDG_DATA_HOME/Trash/files, beside its info files.
        const QString dataHome = m_folder->filePath("data");
        // A null array means the variable was unset and an empty one that it was set to nothing;
        // the restoring line below needs that difference.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        const FileGallery::UserFolders folders = FileGallery::UserFolders::standard();
        // Put back before the first check, because a failing QCOMPARE returns at once and would
        // leave the changed variable to later tests.
        saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved);
        QCOMPARE(folders.trash, dataHome + "/Trash/files");
        for (int i = 0; i < 150; ++i) {
            touchGalleryFile(folders.trash + QString("/deleted%1.txt").arg(i), base.addSecs(i));
            // Were these listed as well, names ending in .trashinfo would appear in the result.
            touchGalleryFile(dataHome + QString("/Trash/info/deleted%1.txt.trashinfo").arg(i), base);
        }

        const FileGalleryResult result = FileGallery::load(galleryWidget("trash"), {}, {}, folders);

        QCOMPARE(result.error, QString());
        QCOMPARE(result.urls.size(), 100);
        QCOMPARE(galleryNames(result).constFirst(), "deleted149.txt");
        // The newest hundred of 0 to 149 are 149 down to 50.
        QCOMPARE(galleryNames(result).constLast(), "deleted50.txt");
    }

    void listsShelfAsItStands()
    {
        QStringList shelf;
        // More than the hundred a folder is cut to, and none of the files needs to exist: the
        // shelf is passed on whole and in its own order.
        for (int i = 0; i < 120; ++i) {
            shelf.append(QString("/gone/file%1.txt").arg(i));
        }
        const FileGalleryResult result
            = FileGallery::load(galleryWidget("fileShelf", "/ignored"), shelf, {}, m_folders);
        QCOMPARE(result.urls.size(), 120);
        QCOMPARE(result.urls.constFirst(), QUrl::fromLocalFile("/gone/file0.txt"));
    }

    void stopsWhenCancelled()
    {
        touchGalleryFile(m_folders.downloads + "/report.pdf", base);
        // Set before the call, so the load has to notice it without any help from timing.
        const std::atomic<bool> cancelled { true };
        QCOMPARE(FileGallery::load(galleryWidget("downloads"), {}, {}, m_folders, &cancelled),
                 FileGalleryResult());
    }

private:
    // An optional, so that init can build a new folder in place for each test.
    std::optional<QTemporaryDir> m_folder;
    FileGallery::UserFolders m_folders;
};

QTEST_GUILESS_MAIN(FileGalleryTest)
#include "FileGalleryTest.moc"
