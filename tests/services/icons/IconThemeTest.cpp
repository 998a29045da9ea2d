#include "services/icons/IconTheme.h"

#include "support/Files.h"
#include "support/HostileFiles.h"
#include "support/Pictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray svg
    = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="#00ff00"/></svg>)";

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

    QString user() const { return m_root.filePath(u"user"_s); }
    QString system() const { return m_root.filePath(u"system"_s); }
    QString unthemed() const { return m_root.filePath(u"pixmaps"_s); }

    void put(const QString &file, const QByteArray &bytes = Pictures::png(Pictures::solid(48, 48, Qt::blue)))
    {
        QVERIFY(writeFile(m_root.filePath(file), bytes));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        put(u"system/Child/index.theme"_s, index(u"Parent"_s));
        put(u"system/Parent/index.theme"_s, index(u"hicolor"_s));
        put(u"system/hicolor/index.theme"_s, index(QString()));
        put(u"system/Child/48x48/apps/own.png"_s);
        put(u"system/Child/16x16/apps/own.png"_s, Pictures::png(Pictures::solid(16, 16, Qt::red)));
        put(u"user/Child/scalable/apps/own.svg"_s, svg);
        put(u"system/Parent/48x48/apps/inherited.png"_s);
        put(u"system/hicolor/48x48/apps/everywhere.png"_s);
        put(u"user/hicolor/48x48/apps/everywhere.png"_s);
        put(u"system/Child/48x48/apps/viewer.png"_s);
        put(u"pixmaps/old.xpm"_s, "/* XPM */");
        QVERIFY(HostileFiles::make(HostileFiles::Kind::fifo, user() + u"/Child/48x48/apps/held.png"_s));
        put(u"system/Child/scalable/apps/held.svg"_s, svg);
        QVERIFY(
            HostileFiles::make(HostileFiles::Kind::sparse2GB, system() + u"/Parent/48x48/apps/huge.png"_s));
        put(u"system/hicolor/16x16/apps/huge.png"_s);
    }

    void findsTheFilesOfTheFirstThemeThatHasTheIcon_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("files");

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
        QTest::newRow("less its last parts")
            << u"viewer-beta-2"_s << QStringList { u"system/Child/48x48/apps/viewer.png"_s };
        QTest::newRow("outside every theme") << u"old"_s << QStringList { u"pixmaps/old.xpm"_s };
        QTest::newRow("a FIFO passed over")
            << u"held"_s << QStringList { u"system/Child/scalable/apps/held.svg"_s };
        QTest::newRow("a huge file passed over to the next theme")
            << u"huge"_s << QStringList { u"system/hicolor/16x16/apps/huge.png"_s };
        QTest::newRow("nowhere") << u"absent"_s << QStringList();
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

        QTest::newRow("16: its picture") << 16 << QColor(Qt::red) << 16;
        QTest::newRow("48: its picture") << 48 << QColor(Qt::blue) << 48;
        QTest::newRow("32: the drawing") << 32 << QColor(Qt::green) << 32;
        QTest::newRow("256: the drawing") << 256 << QColor(Qt::green) << 256;
    }

    void drawsTheNearestFile()
    {
        QFETCH(int, side);
        QFETCH(QColor, colour);
        QFETCH(int, drawn);

        const QList<IconFile> files = IconTheme::files(u"own"_s, u"Child"_s, { user(), system() }, {});
        const QIcon icon(new IconFileEngine(u"own"_s, files));
        const QImage image = icon.pixmap(side, side).toImage();
        QCOMPARE(image.width(), drawn);
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), colour);
    }
};

QTEST_MAIN(IconThemeTest)
#include "IconThemeTest.moc"
