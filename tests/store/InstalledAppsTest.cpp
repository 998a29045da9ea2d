/*
 * Runs desktop entry parsing and the list of installed apps against files written into a temporary
 * folder. The parsing, listing and default folder tests call static functions and compare what
 * they return. The watching tests build an InstalledApps on a ManualClock and share one rhythm:
 * note the clock's scheduled count, change a file, wait until the count rises, advance the clock
 * by the 1.5 s delay, then wait for appsChanged. File events and scan results arrive in real time
 * through the event loop, while the delay passes only when a test advances the clock. Scans are
 * counted in a shared probe counter, so tests compare differences from a value read beforehand.
 */
#include "store/InstalledApps.h"

#include "model/common/BackgroundPool.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/files/DesktopEntry.h"
#include "support/ManualClock.h"
#include "support/TakenSharedPool.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The counter is shared by the whole process and keeps growing from test to test, so only the
// difference between two readings means anything. It stands still while counting is switched off.
qint64 scans()
{
    return ProbeCounters::shared().snapshot().value(u"installedAppScan"_s);
}

// The extra text lands in the same group after the Exec line, so it has to bring its own line
// ends, as in "Hidden=true\n".
QByteArray application(const QByteArray &name, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

// Replaces the file if it exists. The checks below return from this helper, not from the calling
// test, though a failure still marks that test as failed. The file is closed on return, so the
// content is on disk before the caller goes on.
void write(const QString &path, const QByteArray &content)
{
    // Section 0 to -2 is everything before the last slash: "/r/wine/Games/Third.desktop" makes
    // "/r/wine/Games". Tests rely on this to create missing folders and the entry in one call.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

QStringList names(const QList<InstalledApp> &apps)
{
    QStringList result;
    for (const InstalledApp &app : apps) {
        result << app.name;
    }
    return result;
}

// A change the folder watcher saw reschedules the rescan on the clock.
bool sawChange(const ManualClock &clock, int scheduledBefore)
{
    // The wait runs the event loop, without which no watcher event would arrive. The count to
    // compare with has to be read before the file is changed, and afresh for each change, since
    // every postponed rescan is scheduled anew.
    return QTest::qWaitFor([&] { return clock.scheduledCount() > scheduledBefore; }, 10000);
}

} // namespace

using namespace std::chrono_literals;

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data first
// to supply the rows of its namesake.
class InstalledAppsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void parsesEntryGroup_data();
    void parsesEntryGroup();
    void refusesTextWithoutEntryGroup();

    void listsApplicationsByNameOverFolders();
    void userEntriesReplaceSystemEntries();
    void listsEntriesOfSubfolders();
    void defaultFoldersFollowXdg_data();
    void defaultFoldersFollowXdg();

    void watchesExistingFoldersOnce();
    void scansWhileQtsSharedPoolIsTaken();
    void findsAFolderMadeWhileWatching_data();
    void findsAFolderMadeWhileWatching();
    void scansOnceAfterABurstOfChanges();
    void followsEntriesOfSubfolders();
    void unchangedScanPublishesNothing();
    void stopCancelsRescanAndActivateResumes();
    void survivesDestructionDuringScan();

private:
    // Shared by all tests and deleted with its content at the end. Each test works below a
    // subfolder name of its own, so files of one never show up in the list of another.
    QTemporaryDir m_root;
};

void InstalledAppsTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    // The scan comparisons in the later tests need counting on. The one test that switches it off
    // switches it on again.
    ProbeCounters::setEnabled(true);
}

// Each row names one key to look up in the text. Rows with present set to false also expect an
// empty value, so contains() is what tells a missing key from the "empty value" row.
void InstalledAppsTest::parsesEntryGroup_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");

    const QByteArray head = "[Desktop Entry]\n";
    // The raw string keeps its backslashes, so the parser sees them as written. Blank, newline,
    // tab, carriage return and backslash are decoded, while the unknown \; stays as two
    // characters: E\\F\;G becomes E\F\;G.
    QTest::newRow("escapes") << head + R"(Name=A\sB\nC\tD\rE\\F\;G)"
                             << "Name" << true << "A B\nC\tD\rE\\F\\;G";
    // The text ends in a single backslash with nothing after it to escape, so the parser must
    // neither drop it nor read past the end.
    QTest::newRow("trailing backslash stays") << head + "Name=End\\"
                                              << "Name" << true << "End\\";
    QTest::newRow("blanks around the equals sign") << head + "Name =  Viewer  "
                                                   << "Name" << true << "Viewer";
    QTest::newRow("CRLF line ends") << head + "Type=Application\r\nName=Viewer\r\n"
                                    << "Name" << true << "Viewer";
    QTest::newRow("UTF-8") << head + "Name=Caf\xc3\xa9"
                           << "Name" << true << u"Caf\u00e9"_s;
    QTest::newRow("empty value") << head + "Icon="
                                 << "Icon" << true << "";
    QTest::newRow("first of repeated keys") << head + "Name=First\nName=Second"
                                            << "Name" << true << "First";
    QTest::newRow("localized key is not the key") << head + "Name[de]=Betrachter\nName=Viewer"
                                                  << "Name" << true << "Viewer";
    QTest::newRow("localized key is left out") << head + "Name[de]=Betrachter"
                                               << "Name[de]" << false << "";
    QTest::newRow("comment") << head + "# Name=Commented\n  #Icon=x"
                             << "Name" << false << "";
    QTest::newRow("key before the group") << "Name=Outside\n" + head + "Type=Application"
                                          << "Name" << false << "";
    QTest::newRow("group after another group") << "[Other]\nName=Other\n" + head + "Name=Inside"
                                               << "Name" << true << "Inside";
    // Icon stands only in the action group. Finding it would mean that the parser read on past the
    // end of the entry group.
    QTest::newRow("action group after the entry")
        << head + "Name=Viewer\n[Desktop Action new]\nName=New Window\nIcon=new"
        << "Icon" << false << "";
    // A malformed line is skipped on its own: the text as a whole still has to parse, which the
    // test checks before it looks at the key.
    QTest::newRow("line without equals sign") << head + "Name\nIcon=x"
                                              << "Name" << false << "";
}

void InstalledAppsTest::parsesEntryGroup()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    QFETCH(bool, present);
    QFETCH(QString, value);

    const std::optional<DesktopEntry> entry = DesktopEntry::parse(text);
    // Returns from the test when parsing failed, so the lookups below never dereference an empty
    // optional.
    QVERIFY(entry);
    QCOMPARE(entry->contains(key), present);
    QCOMPARE(entry->value(key), value);
}

void InstalledAppsTest::refusesTextWithoutEntryGroup()
{
    QVERIFY(!DesktopEntry::parse("Type=Application\nName=Loose\n"));
    QVERIFY(!DesktopEntry::parse("[Desktop Action new]\nName=New\n"));
    QVERIFY(!DesktopEntry::parse(""));
}

// Ten entries are expected from the two folders: eight of the user's, among them a dotted file
// name and one in a subfolder, and two of the system's.
void InstalledAppsTest::listsApplicationsByNameOverFolders()
{
    const QString user = m_root.filePath(u"order/user"_s);
    const QString system = m_root.filePath(u"order/system"_s);
    // File names deliberately sort differently from the names shown.
    write(user + u"/zed.desktop"_s, application("Zed"));
    write(user + u"/a.desktop"_s, application("alpha"));
    write(user + u"/app-ten.desktop"_s, application("App 10"));
    write(user + u"/app-nine.desktop"_s, application("App 9"));
    write(user + u"/twin-user.desktop"_s, application("Twin"));
    write(user + u"/.dotted.desktop"_s, application("Dotted"));
    // Without a Name key the entry is still listed, under its file name without the extension:
    // "unnamed".
    write(user + u"/unnamed.desktop"_s, "[Desktop Entry]\nType=Application\nExec=true\n");
    write(user + u"/sub/inner.desktop"_s, application("Inner"));
    // Not listed: other extensions, hidden, undisplayed and non-app entries, text without the
    // group, a folder, a pipe and an oversized file carrying the extension.
    write(user + u"/notes.txt"_s, application("Notes"));
    write(user + u"/Upper.DESKTOP"_s, application("Upper"));
    write(user + u"/gone.desktop"_s, application("Gone", "Hidden=true\n"));
    write(user + u"/quiet.desktop"_s, application("Quiet", "NoDisplay=true\n"));
    write(user + u"/site.desktop"_s, "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
    write(user + u"/broken.desktop"_s, "Type=Application\nName=Broken\n");
    QVERIFY(QDir().mkpath(user + u"/folder.desktop"_s));
    // Opening a pipe for reading blocks until something opens it for writing. A scan that tried to
    // read this one would hang, not just list a wrong entry.
    QCOMPARE(::mkfifo(QFile::encodeName(user + u"/pipe.desktop"_s).constData(), 0600), 0);
    // The padding alone is as long as the limit, so with the lines before it the file is just too
    // large. The padding is one comment line, so nothing but the size speaks against the entry.
    write(user + u"/huge.desktop"_s, application("Huge", QByteArray(DesktopEntry::maximumFileSize, '#')));

    write(system + u"/books.desktop"_s, application("Books"));
    write(system + u"/twin-system.desktop"_s, application("twin"));

    // The third folder does not exist; it must add nothing and leave the other two unaffected.
    const QList<InstalledApp> apps
        = InstalledApps::enumerate({ user, system, m_root.filePath(u"order/missing"_s) });

    // One order by name over all folders: case ignored, numbers by value, equal names in
    // folder order.
    QCOMPARE(
        names(apps),
        QStringList({ "alpha", "App 9", "App 10", "Books", "Dotted", "Inner", "Twin", "twin", "unnamed", "Zed" }));
    // The two names differ only in case and so compare as equal. The paths prove that the folder
    // passed first comes first.
    QCOMPARE(apps.at(6).path, user + u"/twin-user.desktop"_s);
    QCOMPARE(apps.at(7).path, system + u"/twin-system.desktop"_s);
    // The fields are path, name, icon and id. The icon is empty because the entry has no Icon key.
    QCOMPARE(apps.at(3), (InstalledApp { system + u"/books.desktop"_s, u"Books"_s, {}, u"books"_s }));
}

// Entries are matched by id, and the folder passed first wins. Hidden and NoDisplay entries are
// not listed themselves but still claim their id, so the system's editor and player vanish as
// well.
void InstalledAppsTest::userEntriesReplaceSystemEntries()
{
    // Ends with a separator, unlike the system folder, so file names are appended without a slash.
    const QString user = m_root.filePath(u"shadow/user/"_s);
    const QString system = m_root.filePath(u"shadow/system"_s);
    write(user + u"viewer.desktop"_s, application("My Viewer", "Icon=my-viewer\n"));
    write(user + u"editor.desktop"_s, application("Editor", "Hidden=true\n"));
    write(user + u"player.desktop"_s, application("Player", "NoDisplay=true\n"));
    // Unreadable as an entry, so it hides nothing.
    write(user + u"terminal.desktop"_s, "Name=Terminal\n");
    write(system + u"/viewer.desktop"_s, application("Viewer"));
    write(system + u"/editor.desktop"_s, application("Editor"));
    write(system + u"/player.desktop"_s, application("Player"));
    write(system + u"/terminal.desktop"_s, application("Terminal"));

    const QList<InstalledApp> apps = InstalledApps::enumerate({ user, system });

    // Of the four ids only viewer and terminal remain. Checking the size first keeps the indexes
    // below in range.
    QCOMPARE(apps.size(), 2);
    // The folder's trailing separator does not reach the path.
    QCOMPARE(apps.at(0),
             (InstalledApp { user + u"viewer.desktop"_s, u"My Viewer"_s, u"my-viewer"_s, u"viewer"_s }));
    QCOMPARE(apps.at(1).path, system + u"/terminal.desktop"_s);
}

// Entries in subfolders (as Wine and some installers write them) have the path below the folder
// as their id, and replace or hide the entries of that id further down as any entry does.
void InstalledAppsTest::listsEntriesOfSubfolders()
{
    // An id joins the subfolder names and the file name with hyphens. The system's flat
    // wine-Programs-Notepad.desktop therefore has the same id as the user's
    // wine/Programs/Notepad.desktop and gives way to it.
    const QString user = m_root.filePath(u"nested/user"_s);
    const QString system = m_root.filePath(u"nested/system"_s);
    const QString elsewhere = m_root.filePath(u"nested/elsewhere"_s);
    write(user + u"/wine/Programs/Notepad.desktop"_s, application("Notepad"));
    write(user + u"/many/tool.desktop"_s, application("Tool"));
    write(user + u"/many/gone.desktop"_s, application("Gone", "Hidden=true\n"));
    write(system + u"/wine-Programs-Notepad.desktop"_s, application("System Notepad"));
    // Hidden by the user's many/gone.desktop, whose id is also many-gone.
    write(system + u"/many-gone.desktop"_s, application("Gone"));
    write(system + u"/many-kept.desktop"_s, application("Kept"));
    // Deepest read, and one folder deeper.
    QString deepest = user;
    for (int depth = 0; depth < DesktopEntry::maximumFolderDepth; ++depth) {
        deepest += u"/d"_s;
    }
    write(deepest + u"/deep.desktop"_s, application("Deep"));
    write(deepest + u"/d/deeper.desktop"_s, application("Deeper"));
    // A linked folder is not followed, wherever it leads.
    write(elsewhere + u"/linked.desktop"_s, application("Linked"));
    QVERIFY(QFile::link(elsewhere, user + u"/link"_s));
    // Leads back to the folder being scanned. Following it would find the same entries again under
    // longer ids.
    QVERIFY(QFile::link(user, user + u"/wine/loop"_s));

    const QList<InstalledApp> apps = InstalledApps::enumerate({ user, system });

    QCOMPARE(names(apps), QStringList({ "Deep", "Kept", "Notepad", "Tool" }));
    // Spells out eight levels, so this text has to change along with maximumFolderDepth.
    QCOMPARE(apps.at(0).desktopId, u"d-d-d-d-d-d-d-d-deep"_s);
    QCOMPARE(apps.at(2),
             (InstalledApp { user + u"/wine/Programs/Notepad.desktop"_s, u"Notepad"_s, {}, u"wine-Programs-Notepad"_s }));
    QCOMPARE(apps.at(3).desktopId, u"many-tool"_s);
}

// The expected lists have the user's folder first, then the system folders in the order of the
// variable. That order matters, because the earlier folder wins when ids repeat.
void InstalledAppsTest::defaultFoldersFollowXdg_data()
{
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QByteArray>("dataDirs");
    QTest::addColumn<QStringList>("folders");

    const QString home = QDir::homePath();
    // The empty arrays leave both variables set but empty on Unix, and empty must lead to the same
    // fallback folders as unset.
    QTest::newRow("unset") << QByteArray() << QByteArray()
                           << QStringList({ home + u"/.local/share/applications"_s,
                                            u"/usr/local/share/applications"_s,
                                            u"/usr/share/applications"_s });
    QTest::newRow("set") << "/data/home"_ba
                         << "/opt/share:/usr/share/"_ba
                         << QStringList({ u"/data/home/applications"_s, u"/opt/share/applications"_s,
                                          u"/usr/share/applications"_s });
    // A relative data home falls back to the one below the home folder. Of the data dirs, "share"
    // is relative, one part is empty, and /usr/share/ repeats /usr/share but for the slash, so one
    // folder is left. As one is left, the system fallbacks are not added.
    QTest::newRow("relative and repeated paths dropped")
        << "relative/home"_ba
        << "share:/usr/share::/usr/share/"_ba
        << QStringList({ home + u"/.local/share/applications"_s, u"/usr/share/applications"_s });
}

void InstalledAppsTest::defaultFoldersFollowXdg()
{
    QFETCH(QByteArray, dataHome);
    QFETCH(QByteArray, dataDirs);
    QFETCH(QStringList, folders);

    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", dataHome);
    qputenv("XDG_DATA_DIRS", dataDirs);
    const QStringList result = InstalledApps::defaultFolders();
    // Put back before the comparison, since a failing QCOMPARE returns at once and would leave the
    // row's values to the tests that follow.
    qputenv("XDG_DATA_HOME", savedHome);
    qputenv("XDG_DATA_DIRS", savedDirs);

    QCOMPARE(result, folders);
}

void InstalledAppsTest::watchesExistingFoldersOnce()
{
    const QString present = m_root.filePath(u"watch/present"_s);
    const QString missing = m_root.filePath(u"watch/missing"_s);
    write(present + u"/one.desktop"_s, application("One"));

    // Declared before the InstalledApps that schedules on it, here and in the other tests, so that
    // it is destroyed after it.
    ManualClock clock;
    InstalledApps apps({ present, missing }, clock);
    QSignalSpy changed(&apps, &InstalledApps::appsChanged);
    QVERIFY(changed.isValid());
    // Construction alone watches nothing; that begins with activate().
    QVERIFY(apps.watchedFolders().isEmpty());

    // The first scan runs with counting off and counts nothing.
    ProbeCounters::setEnabled(false);
    const qint64 uncounted = scans();
    apps.activate();
    // The spy's wait() counts only signals that come after it is called. The tests thus rely on
    // the scan result arriving through the event loop and not from within activate().
    QVERIFY(changed.wait(10000));
    ProbeCounters::setEnabled(true);
    QCOMPARE(scans(), uncounted);
    QCOMPARE(names(apps.apps()), QStringList({ "One" }));
    QCOMPARE(apps.watchedFolders(), QStringList({ present }));

    // A second call neither rescans a non-empty list nor watches anything twice.
    const qint64 before = scans();
    apps.activate();
    QCOMPARE(apps.watchedFolders(), QStringList({ present }));
    const int scheduled = clock.scheduledCount();
    write(present + u"/two.desktop"_s, application("Two"));
    QVERIFY(sawChange(clock, scheduled));
    clock.advance(1500ms);
    QVERIFY(changed.wait(10000));
    // One scan for the changed file and none for the second activate(), which was called after the
    // counter was read.
    QCOMPARE(scans(), before + 1);
    QCOMPARE(names(apps.apps()), QStringList({ "One", "Two" }));
    apps.stop();
}

// A scan of many entries in Qt's shared pool would hold every paint of the dock until it ends:
// the raster engine splits a large fill over that pool and waits for the parts.
void InstalledAppsTest::scansWhileQtsSharedPoolIsTaken()
{
    const QString folder = m_root.filePath(u"taken"_s);
    write(folder + u"/one.desktop"_s, application("One"));
    ManualClock clock;
    InstalledApps apps({ folder }, clock);
    QSignalSpy changed(&apps, &InstalledApps::appsChanged);
    // Taken before activate() and held until the test ends. A scan that needed a thread of the
    // shared pool could not finish, and the wait below would time out.
    const TakenSharedPool taken;
    apps.activate();
    QVERIFY(changed.wait(10000));
    QCOMPARE(names(apps.apps()), QStringList({ "One" }));
}

// The user's folder often does not exist until the first app is installed for them, which
// makes it (and maybe its parents) and writes the entry at once.
void InstalledAppsTest::findsAFolderMadeWhileWatching_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("existsFirst");

    QTest::newRow("the folder missing") << u"applications"_s << false;
    QTest::newRow("its parents missing too") << u"local/share/applications"_s << false;
    QTest::newRow("the folder removed, then made again") << u"applications"_s << true;
}

void InstalledAppsTest::findsAFolderMadeWhileWatching()
{
    QFETCH(QString, folder);
    QFETCH(bool, existsFirst);

    // The row's name becomes a folder, so a row never meets the folders an earlier one made.
    const QString base = m_root.filePath(u"appear/"_s + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(base));
    const QString user = base + u'/' + folder;
    const QString system = base + u"/system"_s;
    write(system + u"/books.desktop"_s, application("Books"));
    if (existsFirst) {
        write(user + u"/old.desktop"_s, application("Old"));
    }
    ManualClock clock;
    InstalledApps apps({ user, system }, clock);
    QSignalSpy changed(&apps, &InstalledApps::appsChanged);
    apps.activate();
    QVERIFY(changed.wait(10000));

    int scheduled = clock.scheduledCount();
    // This row first loses its folder and has to drop the old entry. After that all rows are in
    // the same state: the user's folder is missing and only the system's entry is listed.
    if (existsFirst) {
        QCOMPARE(apps.watchedFolders(), QStringList({ user, system }));
        QVERIFY(QDir(user).removeRecursively());
        QVERIFY(sawChange(clock, scheduled));
        clock.advance(1500ms);
        QVERIFY(changed.wait(10000));
        QCOMPARE(names(apps.apps()), QStringList({ "Books" }));
    }
    // The missing folder is not reported as watched, although its creation has to be noticed next.
    QCOMPARE(apps.watchedFolders(), QStringList({ system }));

    scheduled = clock.scheduledCount();
    // Makes the folder, any missing parents and the entry before the event loop runs again. No
    // event from inside the new folder can be counted on, so the scan has to find an entry that
    // was there before the folder was watched.
    write(user + u"/editor.desktop"_s, application("Editor"));
    QVERIFY(sawChange(clock, scheduled));
    clock.advance(1500ms);
    QVERIFY(changed.wait(10000));
    QCOMPARE(names(apps.apps()), QStringList({ "Books", "Editor" }));
    // The order is that of the folders passed in, not the order in which watching them began.
    QCOMPARE(apps.watchedFolders(), QStringList({ user, system }));

    // From then on the folder itself is watched.
    scheduled = clock.scheduledCount();
    write(user + u"/viewer.desktop"_s, application("Viewer"));
    QVERIFY(sawChange(clock, scheduled));
    clock.advance(1500ms);
    QVERIFY(changed.wait(10000));
    QCOMPARE(names(apps.apps()), QStringList({ "Books", "Editor", "Viewer" }));
    apps.stop();
}

void InstalledAppsTest::scansOnceAfterABurstOfChanges()
{
    const QString folder = m_root.filePath(u"burst"_s);
    write(folder + u"/first.desktop"_s, application("First"));
    ManualClock clock;
    InstalledApps apps({ folder }, clock);
    QSignalSpy changed(&apps, &InstalledApps::appsChanged);
    apps.activate();
    QVERIFY(changed.wait(10000));
    changed.clear();

    // Each change within 1.5 s of the last pushes the rescan back.
    const qint64 before = scans();
    // Five rounds of 1499 ms let almost 7.5 s pass without a scan, because each change starts the
    // 1.5 s anew. A rescan timed from the first change would run in the second round.
    for (int i = 1; i <= 5; ++i) {
        const int scheduled = clock.scheduledCount();
        write(folder + u"/burst-%1.desktop"_s.arg(i), application("Burst " + QByteArray::number(i)));
        QVERIFY(sawChange(clock, scheduled));
        clock.advance(1499ms);
        QCOMPARE(scans(), before);
    }
    // Completes the 1500 ms since the fifth change.
    clock.advance(1ms);
    QVERIFY(changed.wait(10000));
    QCOMPARE(scans(), before + 1);
    // The rescans pushed back on the way were replaced, not left behind on the clock to run later.
    QCOMPARE(clock.pendingCount(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(names(apps.apps()),
             QStringList({ "Burst 1", "Burst 2", "Burst 3", "Burst 4", "Burst 5", "First" }));
    apps.stop();
}

// An entry written into a subfolder, and a subfolder made later, are found as the folder's own
// entries are; a subfolder removed is no longer watched.
void InstalledAppsTest::followsEntriesOfSubfolders()
{
    const QString folder = m_root.filePath(u"watchedNested"_s);
    write(folder + u"/wine/Programs/First.desktop"_s, application("First"));
    ManualClock clock;
    InstalledApps apps({ folder }, clock);
    QSignalSpy changed(&apps, &InstalledApps::appsChanged);
    apps.activate();
    QVERIFY(changed.wait(10000));
    QCOMPARE(names(apps.apps()), QStringList({ "First" }));

    int scheduled = clock.scheduledCount();
    write(folder + u"/wine/Programs/Second.desktop"_s, application("Second"));
    QVERIFY(sawChange(clock, scheduled));
    clock.advance(1500ms);
    QVERIFY(changed.wait(10000));
    QCOMPARE(names(apps.apps()), QStringList({ "First", "Second" }));

    scheduled = clock.scheduledCount();
    // Makes the Games folder as well, so the change shows first in wine, a subfolder that holds no
    // entry itself but must be watched all the same.
    write(folder + u"/wine/Games/Third.desktop"_s, application("Third"));
    QVERIFY(sawChange(clock, scheduled));
    clock.advance(1500ms);
    QVERIFY(changed.wait(10000));
    QCOMPARE(names(apps.apps()), QStringList({ "First", "Second", "Third" }));
    // The new subfolder is watched from this scan on.
    scheduled = clock.scheduledCount();
    write(folder + u"/wine/Games/Fourth.desktop"_s, application("Fourth"));
    QVERIFY(sawChange(clock, scheduled));
    clock.advance(1500ms);
    QVERIFY(changed.wait(10000));
    QCOMPARE(names(apps.apps()), QStringList({ "First", "Fourth", "Second", "Third" }));

    scheduled = clock.scheduledCount();
    // Takes the third and fourth entries away together with their folder, so the list has to
    // shrink to the two in Programs.
    QVERIFY(QDir(folder + u"/wine/Games"_s).removeRecursively());
    QVERIFY(sawChange(clock, scheduled));
    clock.advance(1500ms);
    QVERIFY(changed.wait(10000));
    QCOMPARE(names(apps.apps()), QStringList({ "First", "Second" }));
    apps.stop();
}

void InstalledAppsTest::unchangedScanPublishesNothing()
{
    const QString folder = m_root.filePath(u"unchanged"_s);
    write(folder + u"/first.desktop"_s, application("First"));
    ManualClock clock;
    InstalledApps apps({ folder }, clock);
    QSignalSpy changed(&apps, &InstalledApps::appsChanged);
    apps.activate();
    QVERIFY(changed.wait(10000));
    changed.clear();

    const qint64 before = scans();
    int scheduled = clock.scheduledCount();
    // Changes the folder and so causes a rescan, but the list found is the same as before.
    write(folder + u"/readme.txt"_s, "not an application");
    QVERIFY(sawChange(clock, scheduled));
    clock.advance(1500ms);
    // No signal is expected from this scan, so the counter is polled to learn that it took place.
    QTRY_COMPARE_WITH_TIMEOUT(scans(), before + 1, 10000);

    // The next real change is the first announcement.
    scheduled = clock.scheduledCount();
    write(folder + u"/second.desktop"_s, application("Second"));
    QVERIFY(sawChange(clock, scheduled));
    clock.advance(1500ms);
    QVERIFY(changed.wait(10000));
    QCOMPARE(scans(), before + 2);
    // An announcement by the scan for readme.txt, even one delivered late, would make this two.
    QCOMPARE(changed.count(), 1);
    apps.stop();
}

void InstalledAppsTest::stopCancelsRescanAndActivateResumes()
{
    const QString folder = m_root.filePath(u"stop"_s);
    write(folder + u"/first.desktop"_s, application("First"));
    ManualClock clock;
    InstalledApps apps({ folder }, clock);
    QSignalSpy changed(&apps, &InstalledApps::appsChanged);
    apps.activate();
    QVERIFY(changed.wait(10000));
    changed.clear();

    const qint64 before = scans();
    // Stopped while the rescan of this change is pending, and while changes follow.
    int scheduled = clock.scheduledCount();
    write(folder + u"/second.desktop"_s, application("Second"));
    QVERIFY(sawChange(clock, scheduled));
    apps.stop();
    QVERIFY(apps.watchedFolders().isEmpty());
    // stop() takes the rescan off the clock at once, so advancing the clock by 5 s below has
    // nothing to run.
    QCOMPARE(clock.pendingCount(), 0);
    write(folder + u"/third.desktop"_s, application("Third"));
    clock.advance(5s);
    // Gives a file event or a scan result that still got through the chance to arrive before the
    // checks.
    QCoreApplication::processEvents();
    QCOMPARE(scans(), before);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(names(apps.apps()), QStringList({ "First" }));

    // Watching again does not rescan the list it has; the next change does.
    apps.activate();
    QCOMPARE(apps.watchedFolders(), QStringList({ folder }));
    scheduled = clock.scheduledCount();
    write(folder + u"/fourth.desktop"_s, application("Fourth"));
    QVERIFY(sawChange(clock, scheduled));
    clock.advance(1500ms);
    QVERIFY(changed.wait(10000));
    QCOMPARE(scans(), before + 1);
    // The second and third entries, written before and during the stop, come in with the fourth
    // because a scan reads the whole folder and not just the changed file.
    QCOMPARE(names(apps.apps()), QStringList({ "First", "Fourth", "Second", "Third" }));
    apps.stop();
}

// Destroys the object right after starting its scan. The 200 entries give the scan enough work
// that it is likely to be still running then.
void InstalledAppsTest::survivesDestructionDuringScan()
{
    const QString folder = m_root.filePath(u"destroyed"_s);
    for (int i = 0; i < 200; ++i) {
        write(folder + u"/app-%1.desktop"_s.arg(i), application("App " + QByteArray::number(i)));
    }
    {
        ManualClock clock;
        InstalledApps apps({ folder }, clock);
        apps.activate();
        apps.stop();
    }
    // Blocks without running the event loop, so whatever the scan posted stays queued until
    // processEvents() below delivers it, when the object is already gone.
    BackgroundPool::pool().waitForDone();
    // The result of the orphaned scan arrives at nobody.
    QCoreApplication::processEvents();
}

// Runs the tests with a QCoreApplication, whose event loop the waits need, and without a display.
QTEST_GUILESS_MAIN(InstalledAppsTest)
#include "InstalledAppsTest.moc"
