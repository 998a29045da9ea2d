/*
 * Checks what a drop on the dock would reach. One overload of DropRouting::route finds the tile
 * under an x position in a row, the other judges a single tile at a given position; both answer
 * with a folder, AirDrop or none. Folder tiles depend on what is on disk, so a temporary directory
 * with a file and a link is set up before the tables are built.
 */
#include "model/dock/DropRouting.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(DropRouting::Target)

class DropRoutingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot by name once, ahead of the other tests and their data functions,
    // which already need the paths it sets.
    void initTestCase();
    void findsTheTileUnderTheDrop_data();
    void findsTheTileUnderTheDrop();
    void routesEachKindOfTile_data();
    void routesEachKindOfTile();

private:
    // The directory and its contents are deleted with this member, so the paths hold for as long
    // as the test object lives.
    QTemporaryDir m_folder;
    QString m_file;
    QString m_link;
};

void DropRoutingTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_file = m_folder.filePath(u"notes.txt"_s);
    QFile file(m_file);
    // Opening for writing creates the file; it can stay empty, since what counts is that the path
    // isn't a folder.
    QVERIFY(file.open(QIODevice::WriteOnly));
    m_link = m_folder.filePath(u"link"_s);
    QVERIFY(QFile::link(m_folder.path(), m_link));
}

void DropRoutingTest::findsTheTileUnderTheDrop_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("leadingInset");
    QTest::addColumn<DropRouting::Target>("target");

    // Three tiles 100 wide with 10 between them: the folder spans [0, 100), AirDrop [110, 190)
    // and the second folder [200, 300), each shifted by the inset.
    const auto folder
        = [this](int position) { return DropRouting::Target::folder(position, m_folder.path()); };
    QTest::newRow("start of the first tile") << 0.0 << 0.0 << folder(0);
    QTest::newRow("left of the first tile") << -0.5 << 0.0 << DropRouting::Target::none();
    QTest::newRow("last point of a tile") << 99.9 << 0.0 << folder(0);
    QTest::newRow("end of a tile is the gap") << 100.0 << 0.0 << DropRouting::Target::none();
    QTest::newRow("in the gap") << 105.0 << 0.0 << DropRouting::Target::none();
    QTest::newRow("second tile") << 110.0 << 0.0 << DropRouting::Target::airDrop();
    // The position counts the AirDrop tile in between, so the second folder is 2, not 1.
    QTest::newRow("third tile keeps its position") << 250.0 << 0.0 << folder(2);
    QTest::newRow("beyond the last tile") << 300.0 << 0.0 << DropRouting::Target::none();
    // With an inset of 20 the first tile spans [20, 120), so 10 lies ahead of it.
    QTest::newRow("inset moves the row") << 10.0 << 20.0 << DropRouting::Target::none();
    QTest::newRow("inset, first tile") << 20.0 << 20.0 << folder(0);
    // Comparisons with NaN are false, so a check that rules out positions outside the tile would
    // take it for a hit; the position has to test as inside.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0
                                  << DropRouting::Target::none();
}

void DropRoutingTest::findsTheTileUnderTheDrop()
{
    QFETCH(double, x);
    QFETCH(double, leadingInset);
    QFETCH(DropRouting::Target, target);

    const QList<DropRouting::Tile> tiles {
        { u"folder"_s, u"files"_s, m_folder.path(), 100 },
        { u"airdrop"_s, u"files"_s, QString(), 80 },
        { u"folder"_s, u"files"_s, m_folder.path(), 100 },
    };
    QCOMPARE(DropRouting::route(x, tiles, 10, leadingInset), target);
    QCOMPARE(DropRouting::route(x, {}, 10, leadingInset), DropRouting::Target::none());
}

void DropRoutingTest::routesEachKindOfTile_data()
{
    QTest::addColumn<DropRouting::Tile>("tile");
    QTest::addColumn<DropRouting::Target>("target");

    QTest::newRow("airdrop") << DropRouting::Tile { u"airdrop"_s, u"files"_s, QString(), 64 }
                             << DropRouting::Target::airDrop();
    QTest::newRow("files tile on a folder")
        << DropRouting::Tile { u"folder"_s, u"files"_s, m_folder.path(), 64 }
        << DropRouting::Target::folder(4, m_folder.path());
    // The target keeps the link's own path; it isn't resolved to the folder.
    QTest::newRow("files tile on a link to a folder")
        << DropRouting::Tile { u"folder"_s, u"files"_s, m_link, 64 }
        << DropRouting::Target::folder(4, m_link);
    QTest::newRow("files tile on a file")
        << DropRouting::Tile { u"folder"_s, u"files"_s, m_file, 64 } << DropRouting::Target::none();
    QTest::newRow("files tile on a deleted folder")
        << DropRouting::Tile { u"folder"_s, u"files"_s, m_folder.filePath(u"gone"_s), 64 }
        << DropRouting::Target::none();
    QTest::newRow("files tile without a path")
        << DropRouting::Tile { u"folder"_s, u"files"_s, QString(), 64 } << DropRouting::Target::none();
    // An existing folder isn't enough: the tile's family has to fit as well.
    QTest::newRow("other family on a folder")
        << DropRouting::Tile { u"app"_s, u"launcher"_s, m_folder.path(), 64 } << DropRouting::Target::none();
}

void DropRoutingTest::routesEachKindOfTile()
{
    QFETCH(DropRouting::Tile, tile);
    QFETCH(DropRouting::Target, target);
    // The 4 is the tile's position and comes back unchanged in a folder target.
    QCOMPARE(DropRouting::route(tile, 4), target);
}

QTEST_GUILESS_MAIN(DropRoutingTest)
#include "DropRoutingTest.moc"
