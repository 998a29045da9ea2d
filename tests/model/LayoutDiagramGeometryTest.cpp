// Where a layout's drawing puts the screen, the desktop dock's bar and this dock's bar.

#include "model/settings/LayoutDiagramGeometry.h"

#include <QTest>

// Lets a DockLayout stand in the test table of bars_data().
Q_DECLARE_METATYPE(DockLayout)

class LayoutDiagramGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The grid's 80 pt drawing.
    void gridDiagram()
    {
        // The height of 80 sets the tile side of 80 / 8 = 10 and the corner radius of a tenth, 8.
        const LayoutDiagramGeometry diagram = LayoutDiagramGeometry::of(DockLayout::swap, QSizeF(200, 80));
        QCOMPARE(diagram.tileSide, 10.0);
        QCOMPARE(diagram.padding, 4.0);
        QCOMPARE(diagram.cornerRadius, 8.0);
        QVERIFY(diagram.desktopDock);
        // A plate is a tile with padding above and below: 10 + 2 * 4 = 18. Centred at 68 it spans
        // 59 to 77, and the dock above it spans 33 to 51, which leaves 8 between the bars.
        QCOMPARE(diagram.desktopDock->plate.height(), 18.0);
        QCOMPARE(diagram.dock.plate.height(), 18.0);
        QCOMPARE(diagram.desktopDock->plate.center().y(), 68.0);
        QCOMPARE(diagram.dock.plate.center().y(), 42.0);
        QCOMPARE(diagram.dock.plate.center().x(), 100.0);
        QCOMPARE(diagram.dock.tileRadius, 2.0);
        QCOMPARE(diagram.dock.plateRadius, 4.0);
    }

    // Centres are in points for a height of 80. The two replace layouts take the desktop dock's
    // place, so they expect none to be drawn.
    void bars_data()
    {
        QTest::addColumn<DockLayout>("layout");
        QTest::addColumn<bool>("desktopDock");
        QTest::addColumn<double>("dockCentre");
        QTest::newRow("swap") << DockLayout::swap << true << 42.0;
        QTest::newRow("reveal at the bottom") << DockLayout::revealBottom << true << 42.0;
        QTest::newRow("fixed") << DockLayout::fixed << true << 42.0;
        // With a plate 18 high this bar spans 5 to 23, clear of the desktop dock at the bottom.
        QTest::newRow("reveal on top") << DockLayout::revealTop << true << 14.0;
        QTest::newRow("replace") << DockLayout::replace << false << 67.2;
        // Centred below the bottom edge: only its upper part shows inside the screen.
        QTest::newRow("replace and auto-hide") << DockLayout::replaceAutoHide << false << 81.6;
        QTest::newRow("floating") << DockLayout::floating << true << 32.8;
    }

    void bars()
    {
        QFETCH(DockLayout, layout);
        QFETCH(bool, desktopDock);
        QFETCH(double, dockCentre);
        const LayoutDiagramGeometry diagram = LayoutDiagramGeometry::of(layout, QSizeF(200, 80));
        QCOMPARE(diagram.desktopDock.has_value(), desktopDock);
        // desktopDock is an optional and empty for the replace layouts, so it may be read only
        // after this check.
        if (diagram.desktopDock) {
            QCOMPARE(diagram.desktopDock->plate.center().y(), 68.0);
        }
        QVERIFY(qFuzzyCompare(diagram.dock.plate.center().y(), dockCentre));
        // With a plate 18 high, a centre of 81.6 gives 72.6 to 90.6, across the screen's edge at
        // 80. The plain replace layout ends at 76.2 and is not cut.
        const bool cut = diagram.dock.plate.bottom() > diagram.screen.bottom();
        QCOMPARE(cut, layout == DockLayout::replaceAutoHide);
        // Even the cut bar must begin above the bottom edge, or nothing of it would show.
        QVERIFY(diagram.dock.plate.top() < diagram.screen.bottom());
    }

    // Only this dock's middle tile is wide; the desktop dock's five are equal.
    void onlyThisDockHasTheWideTile()
    {
        // The fixed layout has a desktop dock, so the optional can be read below without a check.
        const LayoutDiagramGeometry diagram = LayoutDiagramGeometry::of(DockLayout::fixed, QSizeF(160, 80));
        QCOMPARE(diagram.dock.tiles.size(), 5);
        QCOMPARE(diagram.desktopDock->tiles.size(), 5);
        for (int index = 0; index < 5; ++index) {
            QCOMPARE(diagram.desktopDock->tiles[index].width(), 10.0);
            QCOMPARE(diagram.dock.tiles[index].width(), index == 2 ? 23.0 : 10.0);
        }
        // Tiles g apart, inside the plate's padding.
        const double gap = 0.0375 * 160;
        // The gap follows the width, not the height: 0.0375 * 160 = 6.
        QCOMPARE(diagram.dock.tiles[1].left() - diagram.dock.tiles[0].right(), gap);
        QCOMPARE(diagram.dock.tiles[0].left() - diagram.dock.plate.left(), 4.0);
        QCOMPARE(diagram.dock.plate.right() - diagram.dock.tiles[4].right(), 4.0);
    }

    // The limits on each measure. At 300 by 240 a tenth of the height would be a radius of 24,
    // which is held at 10, while the tile side of 240 / 8 = 30 and the gap of 0.0375 * 300 = 11.25
    // are not limited.
    void extremes_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("gap");
        QTest::newRow("taller than 100 pt keeps a radius of 10") << QSizeF(300, 240) << 10.0 << 30.0 << 11.25;
        // Here the tile side would be 8 / 8 = 1 and the gap 0.45, so both are raised to their
        // minimum. The radius has no minimum and stays at 0.8.
        QTest::newRow("very small keeps 2 pt tiles and 1 pt gaps") << QSizeF(12, 8) << 0.8 << 2.0 << 1.0;
        // An empty size must still give usable numbers: the minimum tile and gap remain and only
        // the radius drops to 0.
        QTest::newRow("nothing to draw in") << QSizeF(0, 0) << 0.0 << 2.0 << 1.0;
    }

    void extremes()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, radius);
        QFETCH(double, side);
        QFETCH(double, gap);
        const LayoutDiagramGeometry diagram = LayoutDiagramGeometry::of(DockLayout::swap, size);
        // The radius can be 0, where a relative comparison fails, so 1 is added to both sides.
        QVERIFY(qFuzzyCompare(diagram.cornerRadius + 1, radius + 1));
        QCOMPARE(diagram.tileSide, side);
        QCOMPARE(diagram.gap, gap);
    }
};

QTEST_GUILESS_MAIN(LayoutDiagramGeometryTest)
#include "LayoutDiagramGeometryTest.moc"
