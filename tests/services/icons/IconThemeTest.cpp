/*
 * Builds small icon themes on disk, looks names up in them, and checks which files are found,
 * which one is drawn at a given size and how often the file system is asked. A lookup takes a
 * name, a theme, the folders that hold themes and the folders for icons outside any theme. The
 * files it returns are handed to an icon engine, which picks one when a pixmap is requested. Two
 * tests share the themes made at the start; the counting test builds its own wide ones.
 */
#include "services/icons/IconTheme.h"

#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/Pictures.h"
#include "support/StatCalls.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Pure green, while the pictures beside it are red or blue, so the colour of a drawn pixel tells
// which file was used.
const QByteArray svg
    = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="#00ff00"/></svg>)";

// Makes an index with two fixed sizes and one scalable folder. The scalable range, 8 to 512, takes
// in sizes such as 32 and 256 that no fixed folder has. Empty parents leave the Inherits line
// blank.
QByteArray index(const QString &parents)
{
    return "[Icon Theme]\nName=T\nInherits=" + parents.toUtf8()
        + "\nDirectories=16x16/apps,48x48/apps,scalable/apps\n\n"
          "[16x16/apps]\nSize=16\nType=Fixed\n\n"
          "[48x48/apps]\nSize=48\nType=Fixed\n\n"
          "[scalable/apps]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\n";
}

} // namespace

// The icon theme lookup over themes made in a temporary folder: a theme, its parent and hicolor,
// split over a system folder and a user's one, as desktops lay them out.
class IconThemeTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    // Passed before the system folder in each lookup over the shared themes.
    QString user() const { return m_root.filePath(u"user"_s); }
    QString system() const { return m_root.filePath(u"system"_s); }
    QString unthemed() const { return m_root.filePath(u"pixmaps"_s); }

    // Without bytes of its own, a file is a blue 48 by 48 PNG, which suits the 48x48 folders.
    void put(const QString &file, const QByteArray &bytes = Pictures::png(Pictures::solid(48, 48, Qt::blue)))
    {
        QVERIFY(writeFile(m_root.filePath(file), bytes));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // The chain is Child, then Parent, then hicolor. Only the system folder holds index files,
        // so icons in the user's folder are found through the index of the same theme over there.
        put(u"system/Child/index.theme"_s, index(u"Parent"_s));
        put(u"system/Parent/index.theme"_s, index(u"hicolor"_s));
        put(u"system/hicolor/index.theme"_s, index(QString()));
        put(u"system/Child/48x48/apps/own.png"_s);
        // Red, so that it can be told from the blue 48 picture of the same name.
        put(u"system/Child/16x16/apps/own.png"_s, Pictures::png(Pictures::solid(16, 16, Qt::red)));
        put(u"user/Child/scalable/apps/own.svg"_s, svg);
        put(u"system/Parent/48x48/apps/inherited.png"_s);
        put(u"system/hicolor/48x48/apps/everywhere.png"_s);
        put(u"user/hicolor/48x48/apps/everywhere.png"_s);
        put(u"system/Child/48x48/apps/viewer.png"_s);
        // Just a comment, not a real picture: it is only looked up, never drawn.
        put(u"pixmaps/old.xpm"_s, "/* XPM */");
        // Opening a FIFO for reading blocks until something writes to it, so a lookup or a draw
        // that opened this one could hang.
        QVERIFY(HostileFiles::make(HostileFiles::Kind::fifo, user() + u"/Child/48x48/apps/held.png"_s));
        put(u"system/Child/scalable/apps/held.svg"_s, svg);
        // Reports a size of 2 GB while taking up almost no disk space.
        QVERIFY(
            HostileFiles::make(HostileFiles::Kind::sparse2GB, system() + u"/Parent/48x48/apps/huge.png"_s));
        // A usable file of the same name further down the chain, to be found once the huge one is
        // passed over.
        put(u"system/hicolor/16x16/apps/huge.png"_s);
    }

    void findsTheFilesOfTheFirstThemeThatHasTheIcon_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("files");

        // All files of one theme are returned together, whichever folder holds them. The search
        // stops at this theme.
        QTest::newRow("in the theme, over both folders")
            << u"own"_s
            << QStringList { u"system/Child/16x16/apps/own.png"_s, u"system/Child/48x48/apps/own.png"_s,
                             u"user/Child/scalable/apps/own.svg"_s };
        QTest::newRow("in its parent")
            << u"inherited"_s << QStringList { u"system/Parent/48x48/apps/inherited.png"_s };
        QTest::newRow("in hicolor, over both folders")
            << u"everywhere"_s
            << QStringList { u"user/hicolor/48x48/apps/everywhere.png"_s,
                             u"system/hicolor/48x48/apps/everywhere.png"_s };
        // The name is shortened from the end at its dashes: viewer-beta-2, then viewer-beta, then
        // viewer, which Child has.
        QTest::newRow("less its last parts")
            << u"viewer-beta-2"_s << QStringList { u"system/Child/48x48/apps/viewer.png"_s };
        QTest::newRow("outside every theme") << u"old"_s << QStringList { u"pixmaps/old.xpm"_s };
        QTest::newRow("a FIFO passed over")
            << u"held"_s << QStringList { u"system/Child/scalable/apps/held.svg"_s };
        // Parent holds only the unusable file, so it counts as not having the icon and the search
        // goes on to hicolor.
        QTest::newRow("a huge file passed over to the next theme")
            << u"huge"_s << QStringList { u"system/hicolor/16x16/apps/huge.png"_s };
        QTest::newRow("nowhere") << u"absent"_s << QStringList();
        // The file system/Child/48x48/apps/own.png does exist, yet a name with slashes must not
        // lead to it.
        QTest::newRow("a path is no name") << u"../Child/48x48/apps/own"_s << QStringList();
    }

    void findsTheFilesOfTheFirstThemeThatHasTheIcon()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, files);

        QStringList found;
        for (const IconFile &file :
             IconTheme::files(name, u"Child"_s, { user(), system() }, { unthemed() })) {
            found.append(QDir(m_root.path()).relativeFilePath(file.path));
        }
        // Both lists are sorted, so this test checks which files are found and not their order.
        // The row for "everywhere" lists the user's file first, and sorting moves it last.
        found.sort();
        files.sort();
        QCOMPARE(found, files);
    }

    // The file drawn is the first made for the size asked for, a drawing drawn at that size.
    void drawsTheNearestFile_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("drawn");

        // The drawing's range covers 16 and 48 as well, but at those sizes the picture made for
        // exactly that size has to win.
        QTest::newRow("16: its picture") << 16 << QColor(Qt::red) << 16;
        QTest::newRow("48: its picture") << 48 << QColor(Qt::blue) << 48;
        // No fixed folder has 32 or 256, and both lie within 8 to 512, so the drawing is used and
        // rendered at the full size asked for.
        QTest::newRow("32: the drawing") << 32 << QColor(Qt::green) << 32;
        QTest::newRow("256: the drawing") << 256 << QColor(Qt::green) << 256;
    }

    void drawsTheNearestFile()
    {
        QFETCH(int, side);
        QFETCH(QColor, colour);
        QFETCH(int, drawn);

        const QList<IconFile> files = IconTheme::files(u"own"_s, u"Child"_s, { user(), system() }, {});
        // The icon takes ownership of the engine, so it is not deleted here.
        const QIcon icon(new IconFileEngine(u"own"_s, files));
        const QImage image = icon.pixmap(side, side).toImage();
        QCOMPARE(image.width(), drawn);
        // The centre is sampled because each source is one flat colour and scaling could blend the
        // edges.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), colour);
    }

    // A file search shows two dozen files of as many types, each looked up by its type's icon
    // names, most of which no theme has. The lookups ask the file system only about the files
    // they find: a theme's folders are listed, not asked each for each name under each extension,
    // which for a desktop's two themes of hundreds of folders came to thousands of questions a
    // name on the main thread.
    void asksOnlyAboutTheFilesItFinds()
    {
        // A root of its own keeps the shared themes out of the count and gives paths that no
        // earlier test has looked up.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QStringList contexts { u"apps"_s, u"mimetypes"_s, u"places"_s, u"status"_s, u"actions"_s };
        QByteArray folders = "[Icon Theme]\nName=Wide\nInherits=hicolor\nDirectories=";
        QByteArray groups;
        // Eight sizes by five contexts make 40 folders in each theme, 80 in both.
        for (const int size : { 16, 22, 24, 32, 48, 64, 96, 128 }) {
            for (const QString &context : contexts) {
                const QByteArray folder
                    = QByteArray::number(size) + 'x' + QByteArray::number(size) + '/' + context.toUtf8();
                folders += folder + ',';
                groups += "\n[" + folder + "]\nSize=" + QByteArray::number(size) + "\nType=Fixed\n";
                for (const QString &theme : { u"Wide"_s, u"hicolor"_s }) {
                    QVERIFY(QDir(root.path()).mkpath(theme + u'/' + QString::fromUtf8(folder)));
                }
            }
        }
        // Both themes get the same index, so hicolor names itself as its parent. The lookup has to
        // end all the same and list its files once.
        for (const QString &theme : { u"Wide"_s, u"hicolor"_s }) {
            QVERIFY(writeFile(root.filePath(theme + u"/index.theme"_s), folders + '\n' + groups));
        }
        // One name in three sizes: a single lookup that must return three files.
        for (const int size : { 16, 24, 48 }) {
            QVERIFY(writeFile(root.filePath(u"Wide/%1x%1/mimetypes/text-x-generic.png"_s.arg(size)),
                              Pictures::png(Pictures::solid(size, size, Qt::gray))));
        }
        QVERIFY(writeFile(root.filePath(u"hicolor/48x48/mimetypes/application-pdf.png"_s),
                          Pictures::png(Pictures::solid(48, 48, Qt::red))));
        QVERIFY(writeFile(root.filePath(u"pixmaps/audio-x-generic.xpm"_s), "/* XPM */"));

        // The icon names of the types a file search shows, and the names less their last parts.
        const QStringList names = u"application-pdf text-x-generic audio-x-generic "
                                  u"application-vnd.oasis.opendocument.text x-office-document "
                                  u"application-x-compressed-tar package-x-generic image-png image-x-generic "
                                  u"video-x-matroska video-x-generic text-x-python text-x-script "
                                  u"application-json text-html application-x-cd-image application-epub+zip "
                                  u"text-calendar x-office-calendar font-x-generic application-x-deb "
                                  u"audio-flac text-x-csrc inode-directory folder"_s.split(u' ');
        // Watching starts after the themes are written, so making them is not counted.
        StatCalls::watch(root.path());
        // A starting value to subtract, so that only calls made during the lookups count.
        const qint64 before = StatCalls::onMainThread();
        QStringList found;
        // Of these 25 names, three have files. Asking for each name in each of the 80 folders
        // would already be 2,000 questions for a single extension.
        for (const QString &name : names) {
            for (const IconFile &file :
                 IconTheme::files(name, u"Wide"_s, { root.path() }, { root.filePath(u"pixmaps"_s) })) {
                found.append(QDir(root.path()).relativeFilePath(file.path));
            }
        }
        const qint64 asked = StatCalls::onMainThread() - before;

        found.sort();
        // Sorting is case-sensitive, so the capital W of Wide comes before hicolor and pixmaps.
        QCOMPARE(found,
                 (QStringList { u"Wide/16x16/mimetypes/text-x-generic.png"_s,
                                u"Wide/24x24/mimetypes/text-x-generic.png"_s,
                                u"Wide/48x48/mimetypes/text-x-generic.png"_s,
                                u"hicolor/48x48/mimetypes/application-pdf.png"_s,
                                u"pixmaps/audio-x-generic.xpm"_s }));
        // At most one question for each file found, 5 in all here. The names that no theme has
        // must cost nothing.
        QVERIFY2(asked <= found.size(),
                 qPrintable(u"%1 questions for %2 files"_s.arg(asked).arg(found.size())));
    }
};

// Pixmaps need a GUI application, which the variant of this macro without a GUI would not create.
QTEST_MAIN(IconThemeTest)
#include "IconThemeTest.moc"
