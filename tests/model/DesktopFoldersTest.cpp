/*
 * Each test runs in an empty temporary home that init sets up through HOME and XDG_CONFIG_HOME,
 * which keeps the real user's folders out of the results. One test puts a hostile file, or none,
 * where the list belongs and expects the six usual folders; the other writes a short list and
 * expects the folders it names. Both take the path from DesktopFolders::listFile and the answers
 * from DesktopFolders::location.
 */
#include "model/common/DesktopFolders.h"

#include "support/HostileFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The user's own folders, as user-dirs.dirs names them: read by Qt only when it is a small
// regular file, else the usual folders in the home folder.
class DesktopFoldersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init before each data row as well, so replacing the folder also deletes
        // the previous row's list.
        m_home.emplace();
        qputenv("HOME", QFile::encodeName(m_home->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath(u"config"_s)));
        QVERIFY(QDir().mkpath(m_home->filePath(u"config"_s)));
    }

    void aHostileListIsNotRead_data()
    {
        HostileFiles::addRows();
        QTest::newRow("no list") << std::optional<HostileFiles::Kind>();
    }

    void aHostileListIsNotRead()
    {
        QFETCH(std::optional<HostileFiles::Kind>, hostile);
        const QString list = DesktopFolders::listFile();
        QCOMPARE(list, m_home->filePath(u"config/user-dirs.dirs"_s));
        if (hostile) {
            // Checked, because a file that failed to appear would give the same folders as the row
            // without a list and pass unnoticed.
            QVERIFY(HostileFiles::make(*hostile, list));
        }
        const QStringList expected { m_home->filePath(u"Desktop"_s), m_home->filePath(u"Documents"_s),
                                     m_home->filePath(u"Downloads"_s), m_home->filePath(u"Music"_s),
                                     m_home->filePath(u"Pictures"_s), m_home->filePath(u"Videos"_s) };
        QStringList found;
        for (const auto place : { QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                  QStandardPaths::DownloadLocation, QStandardPaths::MusicLocation,
                                  QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation }) {
            found.append(DesktopFolders::location(place));
        }
        QCOMPARE(found, expected);
    }

    void aSmallListIsTheDesktops()
    {
        QFile list(DesktopFolders::listFile());
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Neither name is a usual one, so the fallback cannot pass for the list.
        list.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        // Closed first, so that the text has left the write buffer before location reads the file.
        list.close();
        QCOMPARE(DesktopFolders::location(QStandardPaths::DesktopLocation), m_home->filePath(u"Schreibtisch"_s));
        QCOMPARE(DesktopFolders::location(QStandardPaths::PicturesLocation), m_home->filePath(u"Bilder"_s));
    }

private:
    std::optional<QTemporaryDir> m_home;
};

QTEST_GUILESS_MAIN(DesktopFoldersTest)
#include "DesktopFoldersTest.moc"
