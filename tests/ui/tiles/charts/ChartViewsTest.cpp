#include "ui/theme/ThemeColor.h"
#include "ui/tiles/charts/ContributionGrid.h"
#include "ui/tiles/charts/GaugeRing.h"
#include "ui/tiles/charts/Sparkline.h"
#include "ui/tiles/integration/QuotaGauges.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double density = 2;

template<typename View>
QImage draw(const View &view, const QSizeF &size, ColorScheme scheme)
{
    QImage image((size * density).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(density);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view.paint(painter, QRectF(QPointF(0, 0), size), scheme);
    return image;
}

// The drawn pixels of each colour, counted on fully opaque pixels only.
int opaquePixels(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            count += qAlpha(pixel) == 255 && qRed(pixel) == color.red() && qGreen(pixel) == color.green()
                && qBlue(pixel) == color.blue();
        }
    }
    return count;
}

// The width, in points, of the pixels of a colour drawn at half opacity or more.
double extentOf(const QImage &image, const QColor &color)
{
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(image.pixel(x, y)).toRgb();
            if (pixel.alpha() >= 128 && std::abs(pixel.red() - color.red()) <= 8
                && std::abs(pixel.green() - color.green()) <= 8
                && std::abs(pixel.blue() - color.blue()) <= 8) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right < left ? 0 : (right - left + 1) / image.devicePixelRatio();
}

int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

// Renders go to the folder named by HALVORN_TILE_IMAGES, to be looked at.
void keep(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("HALVORN_TILE_IMAGES");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + ".png"));
    }
}

} // namespace

class ChartViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gaugeRingFillsWithItsValue();
    void gaugeArcIsItsExactShare_data();
    void gaugeArcIsItsExactShare();
    void ringsAreStrokedAcrossTheirCircle_data();
    void ringsAreStrokedAcrossTheirCircle();
    void keptGaugeCentreDrawsAsTheDrawnOne_data();
    void keptGaugeCentreDrawsAsTheDrawnOne();
    void sparklineDrawsOnlyAFiniteSeries();
    void gridDrawsCellsOnlyWhereTheyFit();
};

void ChartViewsTest::gaugeRingFillsWithItsValue()
{
    const QColor blue = ThemeColor::electric().resolve(ColorScheme::dark);
    const QSizeF size(GaugeRing::side, GaugeRing::side);
    // The symbol and the arc are blue; the track is faint and the figure white.
    const auto arc = [&](std::optional<double> value, const QString &name) {
        const QImage image = draw(GaugeRing(value, ThemeColor::electric(), "cpu"), size, ColorScheme::dark);
        keep(image, "gauge-" + name);
        return opaquePixels(image, blue);
    };
    const int empty = arc(std::nullopt, "none");
    const int part = arc(42.4, "42");
    const int full = arc(150, "150");
    QCOMPARE(arc(std::numeric_limits<double>::quiet_NaN(), "nan"), empty);
    QCOMPARE(arc(-20, "negative"), empty);
    QVERIFY(0 < empty && empty < part && part < full);
}

void ChartViewsTest::gaugeArcIsItsExactShare_data()
{
    QTest::addColumn<double>("less");
    QTest::addColumn<double>("more");

    // Pairs with one figure whose arcs lie within one whole degree of each other.
    QTest::newRow("42.37 and 42.49: 152.5 and 153 degrees") << 42.37 << 42.49;
    QTest::newRow("0.01 and 0.2: a thirtieth and two thirds of a degree") << 0.01 << 0.2;
}

// The arc is exactly its share of the circle, not rounded to a whole degree or made at least
// one: readings that differ by less than a degree end their arcs apart.
void ChartViewsTest::gaugeArcIsItsExactShare()
{
    QFETCH(double, less);
    QFETCH(double, more);

    const QSizeF size(GaugeRing::side, GaugeRing::side);
    const QImage first = draw(GaugeRing(less, ThemeColor::electric(), "cpu"), size, ColorScheme::dark);
    const QImage second = draw(GaugeRing(more, ThemeColor::electric(), "cpu"), size, ColorScheme::dark);
    QVERIFY(first != second);
}

void ChartViewsTest::ringsAreStrokedAcrossTheirCircle_data()
{
    QTest::addColumn<bool>("quota");
    QTest::addColumn<double>("across");

    // A full ring: the circle's side plus half the stroke on either side.
    QTest::newRow("gauge ring, 44 stroked 4") << false << 44.0 + 4;
    QTest::newRow("quota ring, 36 stroked 3") << true << 36.0 + 3;
}

// A ring's stroke is centred on its circle, half of it outside the square the circle fills.
void ChartViewsTest::ringsAreStrokedAcrossTheirCircle()
{
    QFETCH(bool, quota);
    QFETCH(double, across);

    const QColor blue = ThemeColor::electric().resolve(ColorScheme::dark);
    const QSizeF size(80, 80);
    QImage image;
    if (quota) {
        const DockWidget widget { QUuid::createUuid(), "codexUsageGauge", {}, {} };
        const QuotaGauges gauges(widget.kind, { UsageWindow { "week", "Week", 0, {}, {} } },
                                 IntegrationHeading(widget, {}, false));
        image = draw(gauges, size, ColorScheme::dark);
    } else {
        image = draw(GaugeRing(150, ThemeColor::electric(), "cpu"), size, ColorScheme::dark);
    }
    keep(image, quota ? "quota-ring" : "gauge-ring");
    QVERIFY2(std::abs(extentOf(image, blue) - across) <= 1,
             qPrintable(QString::number(extentOf(image, blue))));
}

void ChartViewsTest::keptGaugeCentreDrawsAsTheDrawnOne_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("corner");
    QTest::addColumn<QColor>("backdrop");

    const QColor surface = QColor::fromRgbF(0.16, 0.16, 0.18);
    QTest::newRow("1x, whole points") << 42.0 << 1.0 << QPointF(8, 0) << surface;
    QTest::newRow("2x, whole points") << 7.0 << 2.0 << QPointF(8, 0) << surface;
    QTest::newRow("2x, a quarter point in") << 100.0 << 2.0 << QPointF(8.25, 0.75) << surface;
    QTest::newRow("2x, see-through") << 63.0 << 2.0 << QPointF(8, 0) << QColor(Qt::transparent);
}

// The symbol and figure are kept on the interface thread and drawn in place elsewhere: both look
// the same, on the dock's surface and on nothing.
void ChartViewsTest::keptGaugeCentreDrawsAsTheDrawnOne()
{
    QFETCH(double, value);
    QFETCH(double, scale);
    QFETCH(QPointF, corner);
    QFETCH(QColor, backdrop);

    const GaugeRing gauge(value, ThemeColor::electric(), "cpu");
    const auto paint = [&] {
        QImage image((QSizeF(64, 64) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(backdrop);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        gauge.paint(painter, QRectF(corner, QSizeF(48, 64)), ColorScheme::dark);
        return image;
    };
    // Twice: once making the kept picture, once copying it.
    const QImage first = paint();
    const QImage kept = paint();
    QImage drawn;
    const std::unique_ptr<QThread> elsewhere(QThread::create([&] { drawn = paint(); }));
    elsewhere->start();
    QVERIFY(elsewhere->wait(20000));

    QCOMPARE(first, kept);
    QCOMPARE(kept, drawn);
}

void ChartViewsTest::sparklineDrawsOnlyAFiniteSeries()
{
    const QSizeF size(144, 26);
    const QImage line = draw(Sparkline({ 3, 5, 4, 8, 6, 9, 12 }, ThemeColor::hue(ThemeColor::Hue::green)),
                             size, ColorScheme::light);
    keep(line, "sparkline");
    QVERIFY(inkedPixels(line) > 0);
    for (const QList<double> &values : { QList<double> { 4 }, QList<double> { 1, qInf(), 3 } }) {
        QCOMPARE(inkedPixels(draw(Sparkline(values, ThemeColor::electric()), size, ColorScheme::light)), 0);
    }
}

void ChartViewsTest::gridDrawsCellsOnlyWhereTheyFit()
{
    QList<double> days;
    for (int day = 0; day < 300; ++day) {
        days.append(day % 10);
    }
    const QImage grid = draw(ContributionGrid(days), QSizeF(144, 30), ColorScheme::dark);
    keep(grid, "contributions");
    QVERIFY(inkedPixels(grid) > 0);
    QCOMPARE(inkedPixels(draw(ContributionGrid(days), QSizeF(30, 30), ColorScheme::dark)), 0);
}

QTEST_MAIN(ChartViewsTest)
#include "ChartViewsTest.moc"
