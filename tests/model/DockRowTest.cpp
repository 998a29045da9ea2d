/*
 * Checks where the cluster of running apps goes in a row of dock widgets. The test builds widgets
 * from a list of kinds, asks DockRow::clusterPlace for the place and compares it with the
 * expectation. A place is an end of the row or the id of a neighbouring widget, so expected
 * positions are turned into ids before comparing.
 */
#include "model/dock/DockRow.h"

#include <QTest>

using namespace Qt::StringLiterals;

class DockRowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runningAppsStandInTheirPlace_data();
    void runningAppsStandInTheirPlace();
};

namespace {

DockWidget rowWidget(const QString &kind)
{
    // The fresh id tells widgets apart, so a neighbour can be checked even when two share a kind.
    return DockWidget { QUuid::createUuid(), kind, {}, {} };
}

// Which of the row's widgets the apps stand beside, by position; -1 for none.
struct Expected
{
    // The defaults mean no place at all, which is what an empty Expected {} stands for in the
    // table.
    bool leading = false;
    int before = -1;
    int after = -1;
    bool trailing = false;
};

} // namespace

Q_DECLARE_METATYPE(Expected)

void DockRowTest::runningAppsStandInTheirPlace_data()
{
    QTest::addColumn<bool>("liveApps");
    QTest::addColumn<QString>("placement");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<Expected>("expected");

    const QStringList mixed { u"todayClock"_s, u"appLauncher"_s, u"workflow"_s, u"appFolder"_s, u"trash"_s };
    const QStringList noApps { u"todayClock"_s, u"weatherCurrent"_s };
    QTest::newRow("left") << true << u"left"_s << mixed << Expected { true, -1, -1, false };
    QTest::newRow("right") << true << u"right"_s << mixed << Expected { false, -1, -1, true };
    // The outermost app kinds in mixed sit at 1 and 3, so before means ahead of 1 and after means
    // behind 3.
    QTest::newRow("before the first app")
        << true << u"beforeApps"_s << mixed << Expected { false, 1, -1, false };
    QTest::newRow("after the last app")
        << true << u"afterApps"_s << mixed << Expected { false, -1, 3, false };
    // With no app in the row, its first or last tile takes the app's part.
    QTest::newRow("before the first tile without apps")
        << true << u"beforeApps"_s << noApps << Expected { false, 0, -1, false };
    QTest::newRow("after the last tile without apps")
        << true << u"afterApps"_s << noApps << Expected { false, -1, 1, false };
    // There is no tile to stand beside, so the cluster goes to the trailing end.
    QTest::newRow("empty row, before apps")
        << true << u"beforeApps"_s << QStringList {} << Expected { false, -1, -1, true };
    QTest::newRow("empty row, unknown placement")
        << true << u"middle"_s << QStringList {} << Expected { false, -1, -1, true };
    QTest::newRow("empty row, left") << true << u"left"_s << QStringList {}
                                     << Expected { true, -1, -1, false };
    // Beside tiles an unknown placement gives no place, although in an empty row it falls to the
    // trailing end.
    QTest::newRow("unknown placement beside tiles") << true << u"middle"_s << mixed << Expected {};
    QTest::newRow("live apps off") << false << u"right"_s << QStringList {} << Expected {};
}

void DockRowTest::runningAppsStandInTheirPlace()
{
    QFETCH(bool, liveApps);
    QFETCH(QString, placement);
    QFETCH(QStringList, kinds);
    QFETCH(Expected, expected);

    QList<DockWidget> widgets;
    for (const QString &kind : kinds) {
        widgets.append(rowWidget(kind));
    }
    const auto id = [&](int index) { return index < 0 ? std::optional<QUuid>() : widgets.at(index).id; };

    const DockRow::ClusterPlace place = DockRow::clusterPlace(liveApps, placement, widgets);
    QCOMPARE(place.leading, expected.leading);
    QCOMPARE(place.before, id(expected.before));
    QCOMPARE(place.after, id(expected.after));
    QCOMPARE(place.trailing, expected.trailing);
}

QTEST_APPLESS_MAIN(DockRowTest)
#include "DockRowTest.moc"
