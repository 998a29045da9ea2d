#include "ui/theme/RoundedWindowShape.h"

#include "platform/painting/ContinuousCorners.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using Corners = RoundedWindowShape::Corners;
Q_DECLARE_METATYPE(Corners)

// Without a compositor a rounded window is cut to the pixels its shape covers wholly: a pixel the
// curve cuts would show black where it is see-through. The cut follows the corners the window
// draws, continuous ones included, whose curves reach further along the edges, and takes no more
// than the pixels along the curve.
class RoundedWindowShapeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsThePixelsTheShapeCoversWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("radius");
        QTest::addColumn<Corners>("corners");
        QTest::newRow("notice, quarter circles") << QSize(320, 90) << 12.0 << Corners::circular;
        QTest::newRow("status panel, continuous") << QSize(300, 420) << 14.0 << Corners::continuous;
        QTest::newRow("library, continuous") << QSize(900, 620) << 28.0 << Corners::continuous;
        // Shorter than two whole corners: they are fitted to the height.
        QTest::newRow("command bar without results") << QSize(640, 58) << 24.0 << Corners::continuous;
    }

    void keepsThePixelsTheShapeCoversWhole()
    {
        QFETCH(QSize, size);
        QFETCH(double, radius);
        QFETCH(Corners, corners);

        const QRectF bounds { QPointF(), QSizeF(size) };
        QPainterPath shape;
        if (corners == Corners::continuous) {
            shape = ContinuousCorners::roundedRect(bounds, radius);
        } else {
            shape.addRoundedRect(bounds, radius, radius);
        }
        QImage covered(size, QImage::Format_ARGB32_Premultiplied);
        covered.fill(Qt::transparent);
        QPainter painter(&covered);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, Qt::black);
        painter.end();

        const QRegion outline = RoundedWindowShape::outline(size, radius, corners);
        // The corners are where the two can differ; the rest is whole.
        const int band = int(std::ceil(ContinuousCorners::reach * radius)) + 1;
        int cut = 0;
        for (int y = 0; y < size.height(); ++y) {
            if (y >= band && y < size.height() - band) {
                continue;
            }
            for (int x = 0; x < size.width(); ++x) {
                const int alpha = qAlpha(covered.pixel(x, y));
                if (outline.contains(QPoint(x, y))) {
                    // Rounding in the renderer's coverage leaves a wholly covered pixel a shade
                    // short of opaque at times.
                    QVERIFY2(alpha >= 250,
                             qPrintable(QStringLiteral("kept %1,%2 at %3").arg(x).arg(y).arg(alpha)));
                } else {
                    // Cut only along the curve: the pixel or one beside it is not wholly covered.
                    bool nearCurve = false;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            const QPoint beside(x + dx, y + dy);
                            nearCurve = nearCurve || !covered.rect().contains(beside)
                                || qAlpha(covered.pixel(beside)) < 250;
                        }
                    }
                    QVERIFY2(nearCurve, qPrintable(QStringLiteral("cut %1,%2").arg(x).arg(y)));
                    ++cut;
                }
            }
        }
        QVERIFY(cut > 0);
    }
};

QTEST_MAIN(RoundedWindowShapeTest)
#include "RoundedWindowShapeTest.moc"
