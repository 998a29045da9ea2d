/*
 * Tests the library's app and folder entries, and the launcher widgets built from a picked path.
 * Environment variables first send the desktop lookups to a temporary home, and the desktop
 * entries and user-folder settings written there are the fixture that the tests then read. One
 * group of tests compares the lists with that fixture, by id order, title, saved path and presence
 * of an icon. Another passes paths straight to the library view's static function and compares the
 * resulting widget.
 */
#include "ui/library/LibraryEntry.h"

#include "model/configuration/WidgetOption.h"
#include "support/Files.h"
#include "ui/library/WidgetLibraryView.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the entries, so comparing two results checks the order as well as which ids
// are there.
QStringList ids(const QList<LibraryEntry> &entries)
{
    QStringList result;
    for (const LibraryEntry &entry : entries) {
        result.append(entry.id);
    }
    return result;
}

// The reference points into the caller's list and lasts no longer than that list does. An id that
// isn't found ends the whole test program through qFatal, so callers need no check.
const LibraryEntry &entryWithId(const QList<LibraryEntry> &entries, const QString &id)
{
    for (const LibraryEntry &entry : entries) {
        if (entry.id == id) {
            return entry;
        }
    }
    qFatal("no entry %s", qPrintable(id));
}

// The extra text lands after the Exec line in the same group, so it has to be whole "Key=value"
// lines, each with its newline.
QByteArray application(const QByteArray &name, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/bin/true\n" + extra;
}

} // namespace

// The "Apps" and "Folders" entries, read from a temporary home with desktop entries and XDG
// user folders of its own.
class LibraryEntryTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString home(const QString &path) const { return m_home.filePath(path); }

private Q_SLOTS:
    // Qt Test runs this once before the test functions, so the variables and files are in place
    // before the first entry is read.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home(u"data"_s)));
        // Takes the place of the machine's own data folders. Otherwise a browser or music player
        // installed there could turn up in the results and change the expected titles.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(home(u"system"_s)));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home(u"config"_s)));

        // The user's browser, a mail client the user deleted (which hides the system's copy),
        // a second mail client further down the list, the system's file manager and a photo
        // viewer that is no application.
        QVERIFY(writeFile(home(u"data/applications/firefox-esr.desktop"_s), application("Firefox ESR")));
        QVERIFY(writeFile(home(u"data/applications/org.gnome.Evolution.desktop"_s),
                          application("Evolution", "Hidden=true\n")));
        // It has the same file name as the copy in the user's data folder, and so the same desktop
        // file ID. The user's copy takes precedence, and its Hidden=true covers this one too.
        QVERIFY(
            writeFile(home(u"system/applications/org.gnome.Evolution.desktop"_s), application("Evolution")));
        QVERIFY(
            writeFile(home(u"system/applications/thunderbird.desktop"_s), application("Thunderbird Mail")));
        QVERIFY(writeFile(home(u"system/applications/org.gnome.Nautilus.desktop"_s), application("Files")));
        // The file name alone would fit a photo viewer. Type=Link is what must keep it from being
        // taken as one.
        QVERIFY(writeFile(home(u"system/applications/org.gnome.Shotwell.desktop"_s),
                          "[Desktop Entry]\nType=Link\nName=Shotwell\nURL=https://example.org\n"));
        // Downloads and pictures where the user moved them.
        QVERIFY(writeFile(home(u"config/user-dirs.dirs"_s),
                          "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\nXDG_PICTURES_DIR=\"$HOME/Media/Photos\"\n"));
    }

    void appsListsEveryEntryWithStableIds()
    {
        const QList<LibraryEntry> apps = LibraryEntry::apps();
        QCOMPARE(ids(apps),
                 (QStringList { u"trash"_s, u"applications"_s, u"app.browser"_s, u"app.mail"_s,
                                u"app.messages"_s, u"app.notes"_s, u"app.calendar"_s, u"app.music"_s,
                                u"app.photos"_s, u"app.files"_s, u"more.apps"_s }));

        // A second read has the same ids, but new widgets.
        const QList<LibraryEntry> again = LibraryEntry::apps();
        QCOMPARE(ids(again), ids(apps));
        // Stops before the last entry, "more.apps", which has no widget to dereference.
        for (qsizetype i = 0; i < apps.size() - 1; ++i) {
            QVERIFY(apps.at(i).widget->id != again.at(i).widget->id);
        }

        const LibraryEntry &trash = apps.at(0);
        QCOMPARE(trash.title, u"Trash"_s);
        QCOMPARE(trash.widget->kind, u"trash"_s);
        QVERIFY(trash.widget->title.isEmpty() && trash.widget->options.isEmpty());
        QVERIFY(!trash.icon && !trash.picker);

        const LibraryEntry &more = apps.last();
        QCOMPARE(more.title, u"More Apps…"_s);
        QVERIFY(!more.widget && !more.icon);
        QCOMPARE(*more.picker, u"apps"_s);
    }

    // A row with a path expects the title from the Name in that desktop entry. A row with an empty
    // path expects no match, and then the title is the entry's general one, such as "Photos".
    void appsFindTheDesktopsCounterparts_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("path");

        QTest::newRow("the user's own")
            << u"app.browser"_s << u"Firefox ESR"_s << u"data/applications/firefox-esr.desktop"_s;
        QTest::newRow("deleted one passed over")
            << u"app.mail"_s << u"Thunderbird Mail"_s << u"system/applications/thunderbird.desktop"_s;
        QTest::newRow("the system's")
            << u"app.files"_s << u"Files"_s << u"system/applications/org.gnome.Nautilus.desktop"_s;
        QTest::newRow("not an application") << u"app.photos"_s << u"Photos"_s << QString();
        QTest::newRow("none installed") << u"app.music"_s << u"Music"_s << QString();
    }

    void appsFindTheDesktopsCounterparts()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QString, path);

        // Copied into a value on purpose: the list is a temporary that ends with this statement,
        // and a reference into it would dangle.
        const LibraryEntry entry = entryWithId(LibraryEntry::apps(), id);
        QCOMPARE(entry.title, title);
        QCOMPARE(entry.widget->kind, u"appLauncher"_s);
        QCOMPARE(entry.widget->title, title);
        QVERIFY(!entry.picker);
        if (path.isEmpty()) {
            // Still listed, but with nothing to start and no icon.
            QVERIFY(entry.widget->options.isEmpty());
            QVERIFY(!entry.icon);
        } else {
            // Comparing the whole map also shows that the path is the launcher's one option.
            QCOMPARE(entry.widget->options, (QMap<QString, QString> { { u"path"_s, home(path) } }));
            QVERIFY(entry.icon);
        }
    }

    void foldersListTheUsersFolders()
    {
        const QList<LibraryEntry> folders = LibraryEntry::folders();
        QCOMPARE(ids(folders),
                 (QStringList { u"folder.Applications"_s, u"folder.Downloads"_s, u"folder.Documents"_s,
                                u"folder.Desktop"_s, u"folder.Pictures"_s, u"folder.Videos"_s,
                                u"folder.Music"_s, u"folder.Home"_s, u"more.folders"_s }));
        QCOMPARE(ids(LibraryEntry::folders()), ids(folders));

        // Documents has no line in user-dirs.dirs, so it is expected at its usual place below the
        // home, while Downloads and Pictures follow the file. Desktop, Videos and Music are left
        // out here, and the loop checks their paths only for being set.
        const QMap<QString, QString> paths {
            { u"folder.Applications"_s, home(u"system/applications"_s) },
            { u"folder.Downloads"_s, home(u"Fetched"_s) },
            { u"folder.Documents"_s, home(u"Documents"_s) },
            { u"folder.Pictures"_s, home(u"Media/Photos"_s) },
            { u"folder.Home"_s, m_home.path() },
        };
        // The first eight entries have widgets. The ninth, "more.folders", has only a picker and
        // is checked after the loop.
        for (const LibraryEntry &entry : folders.first(8)) {
            QCOMPARE(entry.widget->kind, u"folderLauncher"_s);
            QCOMPARE(entry.widget->title, entry.title);
            QCOMPARE(entry.widget->options.keys(), QStringList { u"path"_s });
            // Listed whether or not the folder is there, each with its icon.
            QVERIFY(entry.icon);
            if (paths.contains(entry.id)) {
                QCOMPARE(entry.widget->options.value(u"path"_s), paths.value(entry.id));
            }
        }
        const LibraryEntry &more = folders.last();
        QCOMPARE(more.title, u"More Folders…"_s);
        QCOMPARE(*more.picker, u"folders"_s);
        QVERIFY(!more.widget);
    }

    // The widget a pick through the file picker adds.
    void pickedItemsBecomeLaunchers_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("saved");

        QTest::newRow("app by its entry's name")
            << u"apps"_s << home(u"system/applications/org.gnome.Nautilus.desktop"_s) << u"appLauncher"_s
            << u"Files"_s << home(u"system/applications/org.gnome.Nautilus.desktop"_s);
        // Nothing is written below "gone", so there is no Name to read and the title is the file
        // name without ".desktop".
        QTest::newRow("unreadable app by its file name")
            << u"apps"_s << home(u"gone/org.example.Calculator.desktop"_s) << u"appLauncher"_s
            << u"org.example.Calculator"_s << home(u"gone/org.example.Calculator.desktop"_s);
        // Only the title is cut: "Projects.v2.2024" is shown as "Projects.v2", while the saved
        // path keeps the full name.
        QTest::newRow("folder without what follows its last dot")
            << u"folders"_s << home(u"Projects.v2.2024"_s) << u"folderLauncher"_s << u"Projects.v2"_s
            << home(u"Projects.v2.2024"_s);
        // Cutting at this dot would leave an empty title, so the name stays whole.
        QTest::newRow("folder whose only dot starts it")
            << u"folders"_s << home(u".config"_s) << u"folderLauncher"_s << u".config"_s << home(u".config"_s);
        // The slash must go from the saved path as well as from the title, which would otherwise
        // be taken from the nothing that follows it.
        QTest::newRow("folder with a trailing slash")
            << u"folders"_s << home(u"Work/"_s) << u"folderLauncher"_s << u"Work"_s << home(u"Work"_s);
    }

    void pickedItemsBecomeLaunchers()
    {
        QFETCH(QString, picker);
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, saved);

        // The picker strings are the ones that the two "More" entries carry, so this follows what
        // happens after one of them is chosen.
        const DockWidget widget = WidgetLibraryView::picked(picker, path);
        QCOMPARE(widget.kind, kind);
        QCOMPARE(widget.title, title);
        QCOMPARE(widget.options, (QMap<QString, QString> { { QString(WidgetOption::path), saved } }));
        QVERIFY(!widget.id.isNull());
    }
};

QTEST_MAIN(LibraryEntryTest)
#include "LibraryEntryTest.moc"
