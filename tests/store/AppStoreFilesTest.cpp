/*
 * Runs an AppStore against real files in a temporary folder and checks where dropped, chosen and
 * copied things end up. A drop goes by its horizontal position to a folder tile, to the sharing
 * app or to the shelf, and the tests then compare the shelf, the target folder and the store's
 * last error with what a data row expects. Copies into folders end through the event loop, so a
 * test must wait for them before it looks at the folder, while shelf changes can be checked at
 * once. The store is rebuilt before each row, but the temporary folder stays the same for the
 * whole run. The last tests cover the clipboard's headline and a history kept while its disk is
 * full.
 */
#include "model/common/DomainError.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/FilePicker.h"
#include "services/clipboard/ClipboardPanelModel.h"
#include "services/clipboard/ClipboardStore.h"
#include "store/FileShelf.h"
#include "store/FolderCopies.h"
#include "support/Files.h"
#include "support/MetaTypes.h"
#include "support/Pictures.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Lets a list of captures be a column of a data table, as sumsUpTheClipboard_data() needs.
Q_DECLARE_METATYPE(QList<ClipboardCapture>)

namespace {

// An open panel that the test answers: it keeps the last request and its chooser.
class ScriptedPicker : public FilePicker
{
public:
    // Only records the call and returns, as a real panel would while it is open. The test decides
    // when the answer comes, or whether the store still exists by then.
    void pick(const Request &request, std::function<void(const QStringList &)> answer) override
    {
        requests.append(request);
        chosen = std::move(answer);
    }

    // Grows with each request, so a test can also check that the panel was opened just once;
    // init() empties it.
    QList<Request> requests;
    // Empty until pick() has run, and calling it then would throw. A further request replaces the
    // chooser of the one before.
    std::function<void(const QStringList &)> chosen;
};

// Hidden and System are included so that half-made copies under dot names, pipes and dangling
// links show up as well. Sorting by name gives a fixed order to compare with. A folder that does
// not exist also gives an empty list, so an empty result alone doesn't prove that the folder is
// there.
QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QList<QUrl> fileUrls(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    return urls;
}

// Each call makes a new id, so two tiles of the same kind stay distinct.
DockWidget filesWidget(const QString &kind, QMap<QString, QString> options = {})
{
    return DockWidget { QUuid::createUuid(), kind, QString(), std::move(options) };
}

// Replaces the tiles of the active profile and leaves the other settings as they were. Tests that
// count configChanged create their spy after this call, so that only the action under test is
// counted.
void useWidgets(AppStore &store, const QList<DockWidget> &widgets)
{
    DockConfiguration configuration = store.config();
    configuration.profiles[configuration.activeIndex()].widgets = widgets;
    store.setConfig(configuration);
}

// Copies into folders run off the main thread; their outcome arrives through its event loop.
bool copiesEnded(const AppStore &store)
{
    // Handles events while it waits, without which the outcome would not arrive. Returns at once
    // if nothing is being copied, and false after 60 seconds.
    return QTest::qWaitFor([&store] { return !store.folderCopies().isBusy(); }, 60'000);
}

// A file of that many bytes that takes no room until it is copied.
bool makeSparseFile(const QString &path, qint64 size)
{
    // NewOnly makes this fail if the path is already taken, so a leftover file can't pass for the
    // new one.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.resize(size);
}

} // namespace

class AppStoreFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row, not just once per test function, so
    // rows can't see each other's store.
    void init();
    void cleanup();

    void routesDrops_data();
    void routesDrops();
    void dropsOnADeletedFolderGoToTheShelf();
    void dropsOnNearbySharingGoToTheSharingApp_data();
    void dropsOnNearbySharingGoToTheSharingApp();
    void routingLooksUpFamilyAndWidthApart();
    void copiesUnderFreeNames_data();
    void copiesUnderFreeNames();
    void makesUpANameWhenNumbersRunOut();
    void copiesFoldersWithTheirLinks();
    void reportsEachFailedCopy();
    void copiesWhileTheDockKeepsTurning();
    void failedCopyLeavesNothing_data();
    void failedCopyLeavesNothing();
    void copyStoppedAtQuitLeavesNothing();
    void keepsEachShelfPathOnce();
    void refusesBeyondTheShelfLimit();
    void choosesFiles_data();
    void choosesFiles();
    void fillsTheShelfFromThePanel();
    void sumsUpTheClipboard_data();
    void sumsUpTheClipboard();
    void keepsCopiesMadeWhileTheDiskIsFull_data();
    void keepsCopiesMadeWhileTheDiskIsFull();

private:
    // Both folders sit side by side in the temporary folder. The name "nowhere" next to them must
    // stay unused: the dangling link and the missing target folder in the tests below rely on it.
    QString sources() const { return m_files.filePath(u"sources"_s); }
    QString target() const { return m_files.filePath(u"target"_s); }

    // Held by pointer so that a test can end the store halfway, as
    // copyStoppedAtQuitLeavesNothing() does to stand for quitting.
    std::unique_ptr<TestStore> m_test;
    // Shared by the whole run. init() clears only the sources and target folders in it, so
    // anything else a test puts here is still there for the next one.
    QTemporaryDir m_files;
    ScriptedPicker m_picker;
};

void AppStoreFilesTest::init()
{
    QVERIFY(m_files.isValid());
    // Removing a folder that doesn't exist counts as success, so this also passes on the first
    // run, before either folder was made.
    QVERIFY(QDir(sources()).removeRecursively() && QDir(target()).removeRecursively());
    QVERIFY(QDir().mkpath(sources()) && QDir().mkpath(target()));
    m_picker.requests.clear();
    m_picker.chosen = {};
    m_test = std::make_unique<TestStore>();
    // The picker has to be in the environment before create() builds the store from it.
    m_test->environment.filePicker = &m_picker;
    m_test->create();
}

void AppStoreFilesTest::cleanup()
{
    // Members are destroyed in reverse order, so m_picker would go before m_test. Ending the store
    // here makes sure it is gone while the picker it was given still exists.
    m_test.reset();
}

// The columns x, dropped and withLink describe the drop; shelf, copied and error are what must
// come of it. Names stand for files in the sources folder.
void AppStoreFilesTest::routesDrops_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<bool>("withLink");
    QTest::addColumn<QStringList>("shelf");
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<QString>("error");

    // Tiles: a folder [0, 100), Nearby Sharing [107, 183), CPU [190, 260); spacing 7.
    const QStringList two { u"a.txt"_s, u"b.txt"_s };
    // The positions add up from the tile widths 100, 76 and 70: 100 + 7 = 107, 107 + 76 = 183, 183
    // + 7 = 190, 190 + 70 = 260. So 103 falls into the first gap, 150 on the second tile and 200
    // on the third.
    const QString noError;
    const QString noSharingApp = u"No app for sharing with nearby devices is installed. Install Warpinator, "
                                 "KDE Connect or GSConnect, then try again."_s;
    QTest::newRow("on the folder tile") << 50.0 << two << false << QStringList() << two << noError;
    QTest::newRow("between two tiles") << 103.0 << two << false << two << QStringList() << noError;
    // The tile takes the drop even though it can't pass it on: the files don't fall back to the
    // shelf, and the error says what to install.
    QTest::newRow("on Nearby Sharing without its app")
        << 150.0 << two << false << QStringList() << QStringList() << noSharingApp;
    QTest::newRow("on a tile that takes no files")
        << 200.0 << two << false << two << QStringList() << noError;
    QTest::newRow("beyond the last tile") << 900.0 << two << false << two << QStringList() << noError;
    QTest::newRow("left of the first tile") << -1.0 << two << false << two << QStringList() << noError;
    // Nothing is left to place once the link is skipped, and that is no error.
    QTest::newRow("web links only") << 103.0 << QStringList() << true << QStringList() << QStringList()
                                    << noError;
    QTest::newRow("web link among files") << 50.0 << two << true << QStringList() << two << noError;
    QTest::newRow("the same file twice") << 103.0 << QStringList { u"a.txt"_s, u"a.txt"_s } << false
                                         << QStringList { u"a.txt"_s } << QStringList() << noError;
}

void AppStoreFilesTest::routesDrops()
{
    QFETCH(double, x);
    QFETCH(QStringList, dropped);
    QFETCH(bool, withLink);
    QFETCH(QStringList, shelf);
    QFETCH(QStringList, copied);
    QFETCH(QString, error);

    AppStore &store = *m_test->store;
    useWidgets(store,
               { filesWidget(u"folderLauncher"_s, { { u"path"_s, target() } }), filesWidget(u"airdrop"_s),
                 filesWidget(u"cpu"_s) });
    QList<QUrl> urls;
    for (const QString &name : dropped) {
        // Each file holds its own name, so the content of a copy later shows which file it came
        // from.
        QVERIFY(writeFile(QDir(sources()).filePath(name), name.toUtf8()));
        urls.append(QUrl::fromLocalFile(QDir(sources()).filePath(name)));
    }
    if (withLink) {
        // The link goes first, so a drop that gave up at the first unusable address would lose the
        // files behind it.
        urls.prepend(QUrl(u"https://example.com/a.txt"_s));
    }
    QSignalSpy changes(&store, &AppStore::configChanged);
    QVERIFY(changes.isValid());

    store.routeDroppedFiles(urls, x, std::nullopt);
    // Rows that copy nothing pass straight through here.
    QVERIFY(copiesEnded(store));

    QStringList expectedShelf;
    for (const QString &name : shelf) {
        expectedShelf.append(QDir(sources()).filePath(name));
    }
    QCOMPARE(store.config().shelf, expectedShelf);
    // The signal comes once for each path added: two files give 2, the same file twice gives 1,
    // and a drop on the folder tile gives 0.
    QCOMPARE(changes.count(), expectedShelf.size());
    QCOMPARE(listing(target()), copied);
    for (const QString &name : copied) {
        QCOMPARE(readFile(QDir(target()).filePath(name)), name.toUtf8());
    }
    // No error and an empty message compare alike here, which lets a row state "no error" as an
    // empty string.
    QCOMPARE(store.error().value_or(QString()), error);
}

// Drops the same file at the same place twice, before and after the tile's folder is deleted. The
// first drop proves that the position hits the tile, so the second one reaches the shelf only
// because the folder is gone.
void AppStoreFilesTest::dropsOnADeletedFolderGoToTheShelf()
{
    AppStore &store = *m_test->store;
    const QString gone = m_files.filePath(u"gone"_s);
    QVERIFY(QDir().mkpath(gone));
    useWidgets(store, { filesWidget(u"folderLauncher"_s, { { u"path"_s, gone } }) });
    const QString file = QDir(sources()).filePath(u"a.txt"_s);
    QVERIFY(writeFile(file, "a"));

    store.routeDroppedFiles(fileUrls({ file }), 10, std::nullopt);
    QVERIFY(copiesEnded(store));
    QCOMPARE(listing(gone), QStringList { u"a.txt"_s });
    QVERIFY(store.config().shelf.isEmpty());

    QVERIFY(QDir(gone).removeRecursively());
    store.routeDroppedFiles(fileUrls({ file }), 10, std::nullopt);
    QCOMPARE(store.config().shelf, QStringList { file });
    // The drop must not bring the deleted folder back.
    QVERIFY(!QFileInfo::exists(gone));
}

void AppStoreFilesTest::dropsOnNearbySharingGoToTheSharingApp_data()
{
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("error");
    QTest::newRow("the app starts") << true << QString();
    QTest::newRow("the app fails to start")
        << false << u"The app for sharing with nearby devices could not be opened."_s;
}

// Places a made-up desktop entry where the store looks for applications and records what would be
// launched. The launch is requested in both rows; they differ only in whether the opener reports
// success.
void AppStoreFilesTest::dropsOnNearbySharingGoToTheSharingApp()
{
    QFETCH(bool, starts);
    QFETCH(QString, error);
    const QString applications = m_files.filePath(u"data/applications"_s);
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_files.filePath(u"data"_s)));
    // Points the system-wide folders at a place that isn't there, so that sharing apps installed
    // on the machine running the test don't count.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_files.filePath(u"none"_s)));
    // A failed check returns from the function early, so a guard puts the variables back for the
    // tests that follow.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", home);
        qputenv("XDG_DATA_DIRS", dirs);
    });
    const QString entry = QDir(applications).filePath(u"org.kde.kdeconnect.app.desktop"_s);
    QVERIFY(writeFile(entry, "[Desktop Entry]\nType=Application\nName=Share\nExec=share %U\n"));
    // Declared before the store's environment that points to it, so it is destroyed after the
    // store. The shared m_test can't be used here, because its store was created without this
    // opener.
    RecordingOpener opener;
    opener.succeeds = starts;
    TestStore test;
    test.environment.opener = &opener;
    AppStore &store = test.create();
    useWidgets(store, { filesWidget(u"cpu"_s), filesWidget(u"airdrop"_s) });
    const QString a = QDir(sources()).filePath(u"a.txt"_s);
    const QString b = QDir(sources()).filePath(u"b c.txt"_s);
    QVERIFY(writeFile(a, "a") && writeFile(b, "b"));

    // The CPU tile spans [0, 70), the sharing tile [77, 153).
    store.routeDroppedFiles(
        { QUrl::fromLocalFile(a), QUrl(u"https://example.com/x"_s), QUrl::fromLocalFile(b) }, 100,
        std::nullopt);
    // One launch carries both files in the order dropped, the web link between them is left out,
    // and the name with a space stays whole.
    QCOMPARE(opener.requests, QStringList { u"launchEntry "_s + entry + u' ' + a + u' ' + b });
    // A failed start is reported but doesn't send the files to the shelf instead.
    QVERIFY(store.config().shelf.isEmpty());
    QCOMPARE(store.error().value_or(QString()), error);
}

// The benchmark counts catalog lookups: a drop looks up each shown tile's family and its width
// apart, an unknown kind as well.
void AppStoreFilesTest::routingLooksUpFamilyAndWidthApart()
{
    const QString key = toString(Probe::catalogLookup);
    const QList<DockWidget> shown { filesWidget(u"folderLauncher"_s, { { u"path"_s, target() } }),
                                    filesWidget(u"airdrop"_s), filesWidget(u"noSuchWidget"_s) };
    ProbeCounters::setEnabled(true);
    // The counters are shared by the whole process, so they are switched off again even if a check
    // fails.
    const auto off = qScopeGuard([] { ProbeCounters::setEnabled(false); });
    ProbeCounters::shared().reset();

    const DropRouting::Target target = FileShelf::route(150, shown, 7);

    // Three tiles with two lookups each make 6. The drop at 150 hits the second tile, at [107,
    // 183), yet the third is looked up too.
    QCOMPARE(ProbeCounters::shared().snapshot().value(key), 6);
    QVERIFY(target.kind == DropRouting::Target::Kind::airDrop);
}

// Numbers start at 2 and the lowest free one is taken, placed before the last extension. With
// "Report.pdf" and "Report 3.pdf" taken, the copy becomes "Report 2.pdf".
void AppStoreFilesTest::copiesUnderFreeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("created");

    QTest::newRow("free name") << u"Report.pdf"_s << false << QStringList() << u"Report.pdf"_s;
    QTest::newRow("next free number")
        << u"Report.pdf"_s << false << QStringList { u"Report.pdf"_s, u"Report 2.pdf"_s }
        << u"Report 3.pdf"_s;
    QTest::newRow("a gap is used") << u"Report.pdf"_s << false
                                   << QStringList { u"Report.pdf"_s, u"Report 3.pdf"_s } << u"Report 2.pdf"_s;
    QTest::newRow("last extension only")
        << u"archive.tar.gz"_s << false << QStringList { u"archive.tar.gz"_s } << u"archive.tar 2.gz"_s;
    QTest::newRow("no extension") << u"README"_s << false << QStringList { u"README"_s } << u"README 2"_s;
    QTest::newRow("leading dot is no extension")
        << u".profile"_s << false << QStringList { u".profile"_s } << u".profile 2"_s;
    QTest::newRow("taken by a folder")
        << u"Notes.txt"_s << false << QStringList { u"Notes.txt/"_s } << u"Notes 2.txt"_s;
    // A check that follows links would see nothing at the link's end and take the name for free.
    QTest::newRow("taken by a dangling link")
        << u"Notes.txt"_s << false << QStringList { u"Notes.txt@"_s } << u"Notes 2.txt"_s;
    QTest::newRow("folder next to a folder")
        << u"Notes"_s << true << QStringList { u"Notes/"_s } << u"Notes 2"_s;
}

void AppStoreFilesTest::copiesUnderFreeNames()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(QStringList, taken);
    QFETCH(QString, created);

    // "name/" is a folder, "name@" a link to nowhere, anything else a file.
    for (const QString &entry : taken) {
        // Cuts off the one-character marker, which is not part of the name.
        const QString path
            = QDir(target()).filePath(entry.chopped(entry.endsWith(u'/') || entry.endsWith(u'@') ? 1 : 0));
        if (entry.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(path));
        } else if (entry.endsWith(u'@')) {
            QVERIFY(QFile::link(m_files.filePath(u"nowhere"_s), path));
        } else {
            // The old files differ in content from the new one, so reading the copy shows that it
            // is not just a file that was there before.
            QVERIFY(writeFile(path, "old"));
        }
    }
    const QString source = QDir(sources()).filePath(name);
    if (folder) {
        QVERIFY(QDir().mkpath(source + u"/inner"_s));
        QVERIFY(writeFile(source + u"/inner/page.txt"_s, "page"));
    } else {
        QVERIFY(writeFile(source, "new"));
    }

    AppStore &store = *m_test->store;
    store.copyIntoFolder(fileUrls({ source }), QUrl::fromLocalFile(target()));
    QVERIFY(copiesEnded(store));

    QVERIFY(!store.error());
    const QString copy = QDir(target()).filePath(created);
    if (folder) {
        QCOMPARE(readFile(copy + u"/inner/page.txt"_s), "page"_ba);
    } else {
        QCOMPARE(readFile(copy), "new"_ba);
    }
    // Exactly one entry more: what was there is still there, and no temporary file is left beside
    // the copy.
    QCOMPARE(listing(target()).size(), taken.size() + 1);
    // Writing through the dangling link would have created the file it points to.
    QVERIFY(!QFileInfo::exists(m_files.filePath(u"nowhere"_s)));
}

// Fills "a.txt" and "a 2.txt" to "a 999.txt", the whole range of numbers tried. The copy must
// still succeed, under a random id put before the name.
void AppStoreFilesTest::makesUpANameWhenNumbersRunOut()
{
    QVERIFY(writeFile(QDir(target()).filePath(u"a.txt"_s), "old"));
    for (int n = 2; n <= 999; ++n) {
        QVERIFY(writeFile(QDir(target()).filePath(u"a %1.txt"_s.arg(n)), "old"));
    }
    const QString source = QDir(sources()).filePath(u"a.txt"_s);
    QVERIFY(writeFile(source, "new"));

    m_test->store->copyIntoFolder(fileUrls({ source }), QUrl::fromLocalFile(target()));
    QVERIFY(copiesEnded(*m_test->store));

    const QStringList made = QDir(target()).entryList({ u"*-a.txt"_s }, QDir::Files);
    QCOMPARE(made.size(), 1);
    // "-a.txt" has six characters; what is left after cutting them off must read as a valid id.
    QVERIFY(!QUuid::fromString(made.first().chopped(6)).isNull());
    QCOMPARE(readFile(QDir(target()).filePath(made.first())), "new"_ba);
}

// The link is to be copied as a link with its relative text, neither followed nor fixed to its old
// place.
void AppStoreFilesTest::copiesFoldersWithTheirLinks()
{
    // A link back up the tree would make a copy that follows links run forever.
    const QString source = QDir(sources()).filePath(u"Project"_s);
    QVERIFY(QDir().mkpath(source));
    QVERIFY(writeFile(source + u"/plan.txt"_s, "plan"));
    QVERIFY(QFile::link(u".."_s, source + u"/up"_s));

    m_test->store->copyIntoFolder(fileUrls({ source }), QUrl::fromLocalFile(target()));
    QVERIFY(copiesEnded(*m_test->store));

    QVERIFY(!m_test->store->error());
    const QString copy = QDir(target()).filePath(u"Project"_s);
    QCOMPARE(readFile(copy + u"/plan.txt"_s), "plan"_ba);
    QVERIFY(QFileInfo(copy + u"/up"_s).isSymLink());
    // The text ".." now counts from the copy: in sources/Project it led to sources, in
    // target/Project it leads to target.
    QCOMPARE(QFile::symLinkTarget(copy + u"/up"_s), QFileInfo(target()).canonicalFilePath());
}

// Goes through the reasons for failure one after another on the same store. Each new failure
// replaces the message before it, so the order of the steps matters, down to the last check.
void AppStoreFilesTest::reportsEachFailedCopy()
{
    AppStore &store = *m_test->store;
    const QString missing = QDir(sources()).filePath(u"gone.txt"_s);
    const QString good = QDir(sources()).filePath(u"good.txt"_s);
    QVERIFY(writeFile(good, "good"));

    // The message names the failed file; the others are still copied.
    store.copyIntoFolder(fileUrls({ missing, good }), QUrl::fromLocalFile(target()));
    QVERIFY(copiesEnded(store));
    // The invisible characters around each name isolate its writing direction, so a right-to-left
    // file name can't reorder the rest of the sentence. They are part of the text compared.
    QCOMPARE(
        store.error().value_or(QString()),
        u"Couldn't copy \u201c\u2068gone.txt\u2069\u201d into \u201c\u2068target\u2069\u201d. The file isn't there any more."_s);
    QCOMPARE(listing(target()), QStringList { u"good.txt"_s });

    // A folder into itself, or into a folder of its own, would copy its own copy forever.
    store.copyIntoFolder(fileUrls({ target() }), QUrl::fromLocalFile(target()));
    QVERIFY(copiesEnded(store));
    QCOMPARE(
        store.error().value_or(QString()),
        u"Couldn't copy \u201c\u2068target\u2069\u201d into \u201c\u2068target\u2069\u201d. A folder can't be copied into itself."_s);
    const QString inner = QDir(sources()).filePath(u"inner"_s);
    QVERIFY(QDir().mkpath(inner));
    store.copyIntoFolder(fileUrls({ sources() }), QUrl::fromLocalFile(inner));
    QVERIFY(copiesEnded(store));
    QCOMPARE(
        store.error().value_or(QString()),
        u"Couldn't copy \u201c\u2068sources\u2069\u201d into \u201c\u2068inner\u2069\u201d. A folder can't be copied into itself."_s);
    // The refusal comes before anything is made in the inner folder.
    QVERIFY(listing(inner).isEmpty());

    // A read the disk refuses is told in words, not in the system's own text.
    store.copyIntoFolder(fileUrls({ u"/proc/self/mem"_s }), QUrl::fromLocalFile(target()));
    QVERIFY(copiesEnded(store));
    QCOMPARE(
        store.error().value_or(QString()),
        u"Couldn't copy \u201c\u2068mem\u2069\u201d into \u201c\u2068target\u2069\u201d. It couldn't be read from its disk."_s);
    QCOMPARE(listing(target()), QStringList { u"good.txt"_s });

    store.copyIntoFolder(fileUrls({ good }), QUrl::fromLocalFile(m_files.filePath(u"nowhere"_s)));
    QVERIFY(copiesEnded(store));
    QCOMPARE(
        store.error().value_or(QString()),
        u"Couldn't copy \u201c\u2068good.txt\u2069\u201d into \u201c\u2068nowhere\u2069\u201d. The folder isn't there any more."_s);

    // A later success leaves the last message in place.
    store.copyIntoFolder(fileUrls({ good }), QUrl::fromLocalFile(target()));
    QVERIFY(copiesEnded(store));
    QVERIFY(store.error()->contains(u"nowhere"_s));
    // The first copy still holds the plain name, so this one gets number 2. It sorts first because
    // a space comes before a dot.
    QCOMPARE(listing(target()), (QStringList { u"good 2.txt"_s, u"good.txt"_s }));
}

// Counts the ticks of a 1 ms timer while a file of 536,870,912 bytes is copied. If the copy ran on
// the main thread, the timer could not fire before it ended.
void AppStoreFilesTest::copiesWhileTheDockKeepsTurning()
{
    // Large enough that copying it takes a good while on any disk.
    const QString large = QDir(sources()).filePath(u"disk image.iso"_s);
    QVERIFY(makeSparseFile(large, qint64(512) << 20));
    AppStore &store = *m_test->store;
    FolderCopies &copies = store.folderCopies();
    QSignalSpy finished(&copies, &FolderCopies::finished);
    QVERIFY(finished.isValid());
    int turns = 0;
    QTimer turning;
    connect(&turning, &QTimer::timeout, this, [&turns] { ++turns; });
    turning.start(1);
    // Taken at the moment the signal arrives, so that later ticks don't count. It stays at -1 if
    // the signal never came.
    int turnsWhenDone = -1;
    connect(&copies, &FolderCopies::finished, this, [&] { turnsWhenDone = turns; });

    store.copyIntoFolder(fileUrls({ large }), QUrl::fromLocalFile(target()));

    // The call returns at once, with the copy under way.
    QVERIFY(copies.isBusy());
    // The end is announced through the event loop, so it can't slip past between the call above
    // and this wait.
    QVERIFY(finished.wait(120'000));
    // The main thread kept handling its events while the bytes were written.
    QVERIFY(turnsWhenDone > 0);
    // The signal carries the target folder and a list, which is empty after a copy without
    // failures.
    QCOMPARE(finished.first().at(0).toString(), target());
    QCOMPARE(finished.first().at(1).toStringList(), QStringList());
    QVERIFY(!copies.isBusy());
    QCOMPARE(listing(target()), QStringList { u"disk image.iso"_s });
    QCOMPARE(QFileInfo(QDir(target()).filePath(u"disk image.iso"_s)).size(), qint64(512) << 20);
    QVERIFY(!store.error());
}

void AppStoreFilesTest::failedCopyLeavesNothing_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("reason");

    // The folder copied holds files before and after something that cannot be copied (a
    // pipe, which even the administrator cannot copy as a file).
    const QString special = u"Only files and folders can be copied."_s;
    QTest::newRow("free name") << QStringList() << special;
    // Here the target already holds a folder of that name, so the copy would have become "Project
    // 2".
    QTest::newRow("name already taken") << QStringList { u"Project"_s } << special;
}

void AppStoreFilesTest::failedCopyLeavesNothing()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, reason);

    const QString source = QDir(sources()).filePath(u"Project"_s);
    QVERIFY(writeFile(source + u"/a plan.txt"_s, "plan"));
    QVERIFY(writeFile(source + u"/b read-only/notes.txt"_s, "notes"));
    // Files can't be removed from a folder without write permission, except by the administrator.
    // A half-made copy that had taken over this permission has to be cleared away all the same.
    QVERIFY(QFile::setPermissions(source + u"/b read-only"_s, QFile::ReadOwner | QFile::ExeOwner));
    QCOMPARE(::mkfifo(QFile::encodeName(source + u"/c pipe"_s).constData(), 0600), 0);
    QVERIFY(writeFile(source + u"/d later.txt"_s, "later"));
    for (const QString &name : taken) {
        QVERIFY(writeFile(QDir(target()).filePath(name) + u"/old.txt"_s, "old"));
    }

    AppStore &store = *m_test->store;
    store.copyIntoFolder(fileUrls({ source }), QUrl::fromLocalFile(target()));
    QVERIFY(copiesEnded(store));

    QCOMPARE(store.error().value_or(QString()),
             u"Couldn't copy \u201c\u2068Project\u2069\u201d into \u201c\u2068target\u2069\u201d. "_s
                 + reason);
    // Nothing half-made under the final name or any other, hidden ones included; what had
    // the name before is untouched.
    QCOMPARE(listing(target()), taken);
    for (const QString &name : taken) {
        QCOMPARE(listing(QDir(target()).filePath(name)), QStringList { u"old.txt"_s });
    }
    // Gives the write permission back, or init() could not empty the sources folder for the next
    // row.
    QVERIFY(QFile::setPermissions(source + u"/b read-only"_s,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Ending the store has to stop the copy and clear its remains before it returns: the folder is
// listed right afterwards, with no waiting in between.
void AppStoreFilesTest::copyStoppedAtQuitLeavesNothing()
{
    const QString large = QDir(sources()).filePath(u"disk image.iso"_s);
    QVERIFY(makeSparseFile(large, qint64(512) << 20));
    m_test->store->copyIntoFolder(fileUrls({ large }), QUrl::fromLocalFile(target()));
    QVERIFY(m_test->store->folderCopies().isBusy());

    // Quitting stops the copy at once; what it had written goes with it.
    m_test.reset();
    QCOMPARE(listing(target()), QStringList());
}

void AppStoreFilesTest::keepsEachShelfPathOnce()
{
    AppStore &store = *m_test->store;
    const QString a = QDir(sources()).filePath(u"a b.txt"_s);
    const QString b = QDir(sources()).filePath(u"b.txt"_s);
    QSignalSpy changes(&store, &AppStore::configChanged);
    QVERIFY(changes.isValid());

    // Of these five only a and b are kept. Qt counts an address with another host as a local file
    // too and would turn it into "//otherhost/b.txt", so the host has to be looked at separately.
    store.appendFiles({ QUrl::fromLocalFile(a), QUrl(u"https://example.com/b.txt"_s), QUrl::fromLocalFile(a),
                        QUrl(u"file://otherhost/b.txt"_s), QUrl::fromLocalFile(b) });
    store.appendFiles(fileUrls({ b, a }));

    // Paths are kept as dropped, whether the file is there or not.
    QCOMPARE(store.config().shelf, (QStringList { a, b }));
    // Two paths were added by the first call. The second call brought nothing new and so signals
    // nothing.
    QCOMPARE(changes.count(), 2);
    QVERIFY(!store.error());
}

// Starts with 499 items, one below the limit. "/shelf/0" is already there and takes no room,
// "/new/last" becomes item 500, and the two after it are refused with a single message.
void AppStoreFilesTest::refusesBeyondTheShelfLimit()
{
    AppStore &store = *m_test->store;
    DockConfiguration configuration = store.config();
    for (int i = 0; i < 499; ++i) {
        configuration.shelf.append(u"/shelf/%1"_s.arg(i));
    }
    store.setConfig(configuration);

    store.appendFiles(fileUrls({ u"/shelf/0"_s, u"/new/last"_s, u"/new/one-too-many"_s, u"/new/another"_s }));

    QCOMPARE(store.config().shelf.size(), 500);
    QCOMPARE(store.config().shelf.last(), u"/new/last"_s);
    QCOMPARE(store.error().value_or(QString()),
             u"The shelf holds up to 500 items. Remove some to make room."_s);

    // What the shelf shows is what the saved file keeps.
    store.save();
    // Asks again until the file can be read, since the saving may still be under way when save()
    // returns.
    QTRY_VERIFY(m_test->saved());
    QCOMPARE(m_test->saved()->shelf, store.config().shelf);
}

// In the columns path and paths, no value means that the option is absent, while an empty string
// means that it is there but empty.
void AppStoreFilesTest::choosesFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("apps");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<std::optional<QString>>("path");
    QTest::addColumn<std::optional<QString>>("paths");

    const QStringList three { u"/usr/share/applications/a.desktop"_s, u"/opt/b.desktop"_s,
                              u"/opt/c.desktop"_s };
    // An app folder keeps the whole choice in "paths", one per line, and the first of them in
    // "path" as well.
    QTest::newRow("app folder takes several")
        << u"appFolder"_s << false << true << three << true << std::optional(three.first())
        << std::optional(three.join(u'\n'));
    QTest::newRow("folder tile takes one folder")
        << u"folderLauncher"_s << true << false << QStringList { u"/srv/share"_s } << false
        << std::optional(u"/srv/share"_s) << std::optional<QString>();
    QTest::newRow("nothing chosen removes the path")
        << u"appLauncher"_s << false << true << QStringList() << false << std::optional<QString>()
        << std::optional<QString>();
    // Unlike the launcher above, an app folder keeps "paths" as an empty entry when nothing is
    // chosen, while "path" is removed.
    QTest::newRow("app folder with nothing chosen")
        << u"appFolder"_s << false << true << QStringList() << true << std::optional<QString>()
        << std::optional(QString());
}

// The tile starts with an old path and a label. The path must stay until the panel is answered,
// and the label must outlast the answer.
void AppStoreFilesTest::choosesFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, directory);
    QFETCH(bool, apps);
    QFETCH(QStringList, chosen);
    QFETCH(bool, multiple);
    QFETCH(std::optional<QString>, path);
    QFETCH(std::optional<QString>, paths);

    AppStore &store = *m_test->store;
    const DockWidget tile = filesWidget(kind, { { u"path"_s, u"/old"_s }, { u"label"_s, u"kept"_s } });
    useWidgets(store, { tile });

    store.chooseFiles(tile, directory, apps);
    QCOMPARE(m_picker.requests.size(), 1);
    QCOMPARE(m_picker.requests.first().directories, directory);
    QCOMPARE(m_picker.requests.first().applications, apps);
    QCOMPARE(m_picker.requests.first().multiple, multiple);
    QCOMPARE(store.widgets().first().options.value(u"path"_s), u"/old"_s);

    m_picker.chosen(chosen);
    const QMap<QString, QString> options = store.widgets().first().options;
    // value() alone would give an empty string for an absent option too, so contains() is asked
    // first to tell the two apart.
    QCOMPARE(options.contains(u"path"_s) ? std::optional(options.value(u"path"_s)) : std::nullopt, path);
    QCOMPARE(options.contains(u"paths"_s) ? std::optional(options.value(u"paths"_s)) : std::nullopt, paths);
    QCOMPARE(options.value(u"label"_s), u"kept"_s);
    QVERIFY(store.config().shelf.isEmpty());
}

void AppStoreFilesTest::fillsTheShelfFromThePanel()
{
    // Without a widget the panel fills the shelf, several items at once.
    m_test->store->chooseFiles(std::nullopt, false, false);
    QVERIFY(m_picker.requests.first().multiple);
    m_picker.chosen({ u"/a"_s, u"/b"_s, u"/a"_s });
    QCOMPARE(m_test->store->config().shelf, (QStringList { u"/a"_s, u"/b"_s }));

    m_test->store->chooseFiles(std::nullopt, false, false);
    // The panel is answered after its store is gone. There is nothing left to compare: the test
    // passes if the late answer does no harm.
    m_test->store.reset();
    m_picker.chosen({ u"/c"_s });
}

// The tile shows the newest copy on one line: each line feed becomes one space, and a file is
// shown by its name without the folder.
void AppStoreFilesTest::sumsUpTheClipboard_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QList<ClipboardCapture>>("copies");
    QTest::addColumn<QString>("headline");

    using Kind = ClipboardEntry::Kind;
    QTest::newRow("switched off") << false << QList<ClipboardCapture> { { Kind::text, u"hello"_s, {} } }
                                  << u"Enable Clipboard"_s;
    QTest::newRow("empty") << true << QList<ClipboardCapture>() << u"Clipboard is empty"_s;
    QTest::newRow("two lines") << true << QList<ClipboardCapture> { { Kind::text, u"first\nsecond"_s, {} } }
                               << u"first second"_s;
    // The two line feeds turn into two spaces, while the carriage return is left as it is.
    QTest::newRow("carriage returns stay")
        << true << QList<ClipboardCapture> { { Kind::text, u"a\r\n\nb"_s, {} } } << u"a\r  b"_s;
    QTest::newRow("newest decides") << true
                                    << QList<ClipboardCapture> { { Kind::text, u"older"_s, {} },
                                                                 { Kind::link,
                                                                   u"https://example.com"_s,
                                                                   {} } }
                                    << u"https://example.com"_s;
    QTest::newRow("file by its name")
        << true << QList<ClipboardCapture> { { Kind::file, u"/home/u/Report.pdf"_s, {} } } << u"Report.pdf"_s;
    QTest::newRow("colour") << true << QList<ClipboardCapture> { { Kind::color, u"#ff8800"_s, {} } }
                            << u"#ff8800"_s;
}

void AppStoreFilesTest::sumsUpTheClipboard()
{
    QFETCH(bool, enabled);
    QFETCH(QList<ClipboardCapture>, copies);
    QFETCH(QString, headline);

    AppStore &store = *m_test->store;
    DockConfiguration configuration = store.config();
    configuration.clipboardEnabled = enabled;
    store.setConfig(configuration);
    for (const ClipboardCapture &copy : copies) {
        // The history takes the copy even in the row where the clipboard is switched off, so there
        // the headline follows from the setting and not from an empty history.
        QVERIFY(store.clipboard().record(copy));
    }
    // A history not read yet is read off the main thread: the tile hears when it has been.
    QTRY_COMPARE(store.clipboardHeadline(), headline);
}

void AppStoreFilesTest::keepsCopiesMadeWhileTheDiskIsFull_data()
{
    // Whether the program quits once there is room again, or a copy comes first.
    QTest::addColumn<bool>("quits");
    QTest::newRow("written at quit") << true;
    QTest::newRow("written with the next copy") << false;
}

// A copy made while the disk is full is shown in the history, by its panel and its tile alike,
// and written once there is room; a picture, which cannot be kept without its file, is told.
void AppStoreFilesTest::keepsCopiesMadeWhileTheDiskIsFull()
{
    QFETCH(bool, quits);
    TestStore full;
    const QByteArray folder = QFile::encodeName(full.folder.path());
    // Gives the process its own table of mounts and cuts it off from the system's, so the mount
    // that follows is seen by this process only. The order matters: mounted first, the file system
    // would show up for everyone. The size of 512 KiB lets the disk fill up quickly.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=512k") != 0) {
        QSKIP("no memory file system of the test's own can be mounted here (needs root)");
    }
    // The panel, spy and filler below are declared later and so are gone before this runs. The
    // store must end before the unmount, while its folder is still in place; the detaching unmount
    // works even if a file is still open.
    const auto unmount = qScopeGuard([&] {
        full.store.reset();
        ::umount2(folder.constData(), MNT_DETACH);
    });
    // Created only after the mount, so that its files lie on the small disk.
    AppStore &store = full.create();
    DockConfiguration configuration = store.config();
    configuration.clipboardEnabled = true;
    store.setConfig(configuration);
    // Recorded while there is room. It shows later that the rewritten history doesn't lose what it
    // held before.
    QVERIFY(store.clipboard().record({ ClipboardEntry::Kind::text, u"before"_s, {} }));

    // The disk filled by another program.
    QFile filler(full.folder.filePath(u"filler"_s));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    // The flush matters: QFile buffers what it is given, so write() alone could succeed with the
    // disk already full. The loop ends at the first block that doesn't fit.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    // record() throws when it can't save. This turns the exception into its message, with an empty
    // string for success.
    const auto recording = [&store](const ClipboardCapture &copy) {
        try {
            store.clipboard().record(copy);
        } catch (const DomainError &error) {
            return error.message();
        }
        return QString();
    };
    // What the clipboard panel shows, and the tile, which draws again when the history says so.
    const ClipboardPanelModel panel(store.clipboard(), nullptr);
    QSignalSpy changed(&store.clipboard(), &ClipboardStore::changed);

    const QByteArray picture = Pictures::png(Pictures::solid(64, 48, Qt::darkCyan));
    const QString unkept = recording({ ClipboardEntry::Kind::image, QString(), picture });
    QCOMPARE(
        unkept,
        u"The picture you copied couldn't be saved because the disk is full. Make room and try again."_s);
    // The picture was not added, so the older text is still the newest entry.
    QCOMPARE(store.clipboard().items().first().value, u"before"_s);

    // For text the failure is reported as well, but the entry stays in the history, in memory for
    // now.
    const QString failure = recording({ ClipboardEntry::Kind::text, u"copied while full"_s, {} });
    QVERIFY2(failure.contains(u"the disk is full"_s), qPrintable(failure));
    QCOMPARE(store.clipboard().items().first().value, u"copied while full"_s);
    // Only the text counts: the refused picture changed nothing and so sent no signal.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(panel.entries().first().value, u"copied while full"_s);
    QCOMPARE(store.clipboardHeadline(), u"copied while full"_s);

    // Deleting the filler makes room again.
    QVERIFY(filler.remove());
    if (quits) {
        // Quitting has to write what is still waiting; in the other row, recording the next copy
        // has to do it.
        store.shutdown();
    } else {
        QVERIFY(store.clipboard().record({ ClipboardEntry::Kind::text, u"after"_s, {} }));
    }
    // A second store reads the folder anew, so the checks below see what is on the disk and not
    // what the first store remembers.
    ClipboardStore written(full.folder.path());
    written.load();
    QStringList values;
    for (const ClipboardEntry &entry : written.items()) {
        values.append(entry.value);
    }
    QVERIFY2(values.contains(u"copied while full"_s), qPrintable(values.join(u", "_s)));
    QVERIFY(values.contains(u"before"_s));
}

// Runs without a graphical session, as the tests need only files, events and images in memory.
QTEST_GUILESS_MAIN(AppStoreFilesTest)
#include "AppStoreFilesTest.moc"
