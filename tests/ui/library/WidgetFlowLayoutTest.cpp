#include "ui/library/WidgetFlowLayout.h"

#include <QTest>
#include <QWidget>

using Sizes = QList<QSizeF>;
using Points = QList<QPointF>;

class WidgetFlowLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void positions_data()
    {
        QTest::addColumn<Sizes>("items");
        QTest::addColumn<double>("width");
        QTest::addColumn<Points>("points");
        QTest::addColumn<double>("height");

        QTest::newRow("empty") << Sizes {} << 324.0 << Points {} << 0.0;
        // 224 + 100 lands exactly on the edge: the third stays, the fourth wraps.
        QTest::newRow("three of 100 fill 324")
            << Sizes(4, QSizeF(100, 64)) << 324.0 << Points { { 0, 0 }, { 112, 0 }, { 224, 0 }, { 0, 80 } }
            << 144.0;
        QTest::newRow("one point narrower wraps the third")
            << Sizes(3, QSizeF(100, 64)) << 323.0 << Points { { 0, 0 }, { 112, 0 }, { 0, 80 } } << 144.0;
        QTest::newRow("wider than the line stands alone")
            << Sizes { { 400, 84 }, { 50, 84 } } << 300.0 << Points { { 0, 0 }, { 0, 100 } } << 184.0;
        QTest::newRow("next line starts below the tallest")
            << Sizes { { 100, 40 }, { 100, 84 }, { 100, 20 }, { 100, 10 } } << 230.0
            << Points { { 0, 0 }, { 112, 0 }, { 0, 100 }, { 112, 100 } } << 120.0;
    }

    void positions()
    {
        QFETCH(Sizes, items);
        QFETCH(double, width);
        QFETCH(Points, points);
        QFETCH(double, height);

        const WidgetFlowLayout::Positions placed = WidgetFlowLayout::positions(items, width, 12, 16);
        QCOMPARE(placed.points, points);
        // The width is the one given, whatever the lines take.
        QCOMPARE(placed.size, QSizeF(width, height));
    }

    // As the window's layout: measured against 588 points when no width is given, placed at the
    // points within the rectangle it is given, hidden items taking no place.
    void layoutPlacesWidgetsAtTheirPoints()
    {
        QWidget grid;
        auto *layout = new WidgetFlowLayout(12, 16, &grid);
        QList<QWidget *> cards;
        for (const int width : { 300, 300, 100, 200 }) {
            auto *card = new QWidget(&grid);
            card->setFixedSize(width, 84);
            layout->addWidget(card);
            cards.append(card);
        }
        // 300 + 12 + 300 = 612 passes 588: the second card wraps, and so does the fourth.
        QCOMPARE(layout->sizeHint(), QSize(588, 3 * 84 + 2 * 16));
        QVERIFY(layout->hasHeightForWidth());
        QCOMPARE(layout->heightForWidth(1000), 84);

        cards.at(1)->hide();
        layout->setGeometry(QRect(10, 20, 600, 400));
        QCOMPARE(cards.at(0)->geometry(), QRect(10, 20, 300, 84));
        QCOMPARE(cards.at(2)->geometry(), QRect(322, 20, 100, 84));
        QCOMPARE(cards.at(3)->geometry(), QRect(10, 120, 200, 84));
    }
};

QTEST_MAIN(WidgetFlowLayoutTest)
#include "WidgetFlowLayoutTest.moc"
