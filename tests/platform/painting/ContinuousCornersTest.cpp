#include "platform/painting/ContinuousCorners.h"

#include <QPolygonF>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double near = 0.01;

// Where the outline runs along the rectangle's top edge and its left edge, as drawn.
struct EdgeRuns
{
    double topFrom = std::numeric_limits<double>::max();
    double topTo = std::numeric_limits<double>::lowest();
    double leftFrom = std::numeric_limits<double>::max();
    double leftTo = std::numeric_limits<double>::lowest();
};

EdgeRuns edgeRuns(const QPainterPath &path, const QRectF &rect)
{
    EdgeRuns runs;
    for (const QPolygonF &polygon : path.toFillPolygons()) {
        for (const QPointF &point : polygon) {
            if (std::abs(point.y() - rect.top()) < near) {
                runs.topFrom = std::min(runs.topFrom, point.x());
                runs.topTo = std::max(runs.topTo, point.x());
            }
            if (std::abs(point.x() - rect.left()) < near) {
                runs.leftFrom = std::min(runs.leftFrom, point.y());
                runs.leftTo = std::max(runs.leftTo, point.y());
            }
        }
    }
    return runs;
}

} // namespace

class ContinuousCornersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cornersLeaveTheEdgesFurtherOutThanAQuarterCircle_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("extent");
        QTest::newRow("card") << QRectF(10, 20, 300, 120) << 10.0 << 10 * 1.52866483;
        QTest::newRow("square swatch") << QRectF(0, 0, 34, 34) << 10.0 << 10 * 1.52866483;
        QTest::newRow("radius that just fits")
            << QRectF(0, 0, 40, 2 * 1.52866483 * 6) << 6.0 << 6 * 1.52866483;
        // Less room: the curve reaches half the shorter side and eases towards a quarter circle.
        QTest::newRow("row a little short") << QRectF(0, 0, 100, 30) << 12.0 << 15.0;
    }

    // The curve leaves the top and the left edge `reach` radii from the corner (a quarter circle
    // leaves them one radius from it), and every point of the outline, curves' control points
    // included, lies inside the rectangle; the corner is cut about as far in along the diagonal
    // as a quarter circle cuts it.
    void cornersLeaveTheEdgesFurtherOutThanAQuarterCircle()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, radius);
        QFETCH(double, extent);

        QCOMPARE(ContinuousCorners::extent(rect, radius), extent);
        const QPainterPath path = ContinuousCorners::roundedRect(rect, radius);
        const EdgeRuns runs = edgeRuns(path, rect);
        QVERIFY2(std::abs(runs.topFrom - (rect.left() + extent)) < near,
                 qPrintable(QString::number(runs.topFrom)));
        QVERIFY(std::abs(runs.topTo - (rect.right() - extent)) < near);
        QVERIFY2(std::abs(runs.leftFrom - (rect.top() + extent)) < near,
                 qPrintable(QString::number(runs.leftFrom)));
        QVERIFY(std::abs(runs.leftTo - (rect.bottom() - extent)) < near);

        QPainterPath circular;
        circular.addRoundedRect(rect, radius, radius);
        QVERIFY(edgeRuns(circular, rect).topFrom < runs.topFrom - 0.2 * radius);

        QCOMPARE(path.controlPointRect(), rect);
        QVERIFY(!path.contains(rect.topLeft() + QPointF(0.25, 0.25) * radius));
        QVERIFY(path.contains(rect.topLeft() + QPointF(0.34, 0.34) * radius));
    }

    void aCapsulesEndsAreHalfCircles_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("radius");
        QTest::newRow("capsule") << QRectF(5, 5, 80, 20) << 10.0;
        QTest::newRow("radius larger than the rectangle") << QRectF(0, 0, 12, 8) << 50.0;
    }

    // A radius of half the shorter side or more leaves no room to ease into the edges: the ends
    // are the half circles of a capsule, whose straight edges run between them.
    void aCapsulesEndsAreHalfCircles()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, radius);
        const double half = rect.height() / 2;
        QCOMPARE(ContinuousCorners::extent(rect, radius), half);
        const QPointF centre(rect.left() + half, rect.center().y());
        int measured = 0;
        for (const QPolygonF &polygon : ContinuousCorners::roundedRect(rect, radius).toFillPolygons()) {
            for (const QPointF &point : polygon) {
                if (point.x() < centre.x() - near) {
                    const double distance = std::hypot(point.x() - centre.x(), point.y() - centre.y());
                    QVERIFY2(std::abs(distance - half) < 0.01 * half, qPrintable(QString::number(distance)));
                    ++measured;
                }
            }
        }
        QVERIFY(measured > 4);
    }

    // The curves join the edges without a kink or a jump in bending: where a corner's curve meets
    // an edge, both its control points lie on that edge, so it starts (and ends) straight.
    void curvesJoinTheEdgesStraight_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("radius");
        QTest::newRow("with room") << QRectF(0, 0, 200, 100) << 12.0;
        QTest::newRow("a little short") << QRectF(0, 0, 100, 30) << 12.0;
    }

    void curvesJoinTheEdgesStraight()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, radius);
        const QPainterPath path = ContinuousCorners::roundedRect(rect, radius);
        // The edge line a point lies on: 0 top, 1 right, 2 bottom, 3 left, -1 none.
        const auto edge = [&rect](const QPointF &point) {
            if (std::abs(point.y() - rect.top()) < near) {
                return 0;
            }
            if (std::abs(point.x() - rect.right()) < near) {
                return 1;
            }
            if (std::abs(point.y() - rect.bottom()) < near) {
                return 2;
            }
            return std::abs(point.x() - rect.left()) < near ? 3 : -1;
        };
        int joins = 0;
        for (int index = 1; index + 2 < path.elementCount(); ++index) {
            if (path.elementAt(index).type != QPainterPath::CurveToElement) {
                continue;
            }
            const QPointF start = path.elementAt(index - 1);
            const QPointF first = path.elementAt(index);
            const QPointF second = path.elementAt(index + 1);
            const QPointF end = path.elementAt(index + 2);
            for (const QPointF &joint : { start, end }) {
                const int line = edge(joint);
                if (line < 0) {
                    continue;
                }
                QCOMPARE(edge(first), line);
                QCOMPARE(edge(second), line);
                ++joins;
            }
        }
        // Each of the four corners meets two edges.
        QCOMPARE(joins, 8);
    }

    void noRadiusIsThePlainRectangle_data()
    {
        QTest::addColumn<double>("radius");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -3.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    }

    void noRadiusIsThePlainRectangle()
    {
        QFETCH(double, radius);
        const QRectF rect(3, 4, 50, 30);
        QPainterPath plain;
        plain.addRect(rect);
        QCOMPARE(ContinuousCorners::roundedRect(rect, radius), plain);
        // A rectangle given from its other corner is the same rectangle.
        QCOMPARE(ContinuousCorners::roundedRect(QRectF(53, 34, -50, -30), radius), plain);
        QVERIFY(ContinuousCorners::roundedRect(QRectF(3, 4, 0, 30), 5).isEmpty());
        QCOMPARE(ContinuousCorners::extent(rect, radius), 0.0);
    }
};

QTEST_GUILESS_MAIN(ContinuousCornersTest)
#include "ContinuousCornersTest.moc"
