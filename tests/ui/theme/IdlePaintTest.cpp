#include "ui/theme/IdlePaint.h"

#include "support/PooledThreads.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The pooled work once threads that just finished a job have gone back to sleep.
QHash<QString, qint64> idlePaintSettledWork()
{
    QHash<QString, qint64> work = pooledThreadWork();
    for (int round = 0; round < 50; ++round) {
        QThread::msleep(20);
        const QHash<QString, qint64> now = pooledThreadWork();
        if (now == work) {
            break;
        }
        work = now;
    }
    return work;
}

bool idlePaintPoolWorked(const QHash<QString, qint64> &before)
{
    const QHash<QString, qint64> after = pooledThreadWork();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key(), -1) != it.value()) {
            return true;
        }
    }
    return false;
}

// A translucent ring and disc as wide as a tile is high, in a 60 point square: more rows than the
// raster engine fills by itself at any scale.
void idlePaintRing(QPainter &painter)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(40, 160, 255, 200), 4));
    painter.drawEllipse(QRectF(3, 3, 54, 54));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.drawEllipse(QRectF(10, 10, 40, 40));
}

QImage idlePaintCanvas(double scale)
{
    QImage image((QSizeF(80, 80) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(30, 30, 34));
    return image;
}

int idlePaintDiffering(const QImage &left, const QImage &right)
{
    int count = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb a = left.pixel(x, y);
            const QRgb b = right.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1
                || std::abs(qBlue(a) - qBlue(b)) > 1 || std::abs(qAlpha(a) - qAlpha(b)) > 1) {
                ++count;
            }
        }
    }
    return count;
}

// How far a picture strays from another: the largest difference of any channel of any pixel, and
// the sum of all differences from the background of each, which is how much ink each holds.
struct IdlePaintInk
{
    int largest = 0;
    double ink = 0;
    double otherInk = 0;
};

IdlePaintInk idlePaintCompare(const QImage &drawn, const QImage &stroked, QRgb background)
{
    IdlePaintInk result;
    const auto distance = [](QRgb a, QRgb b) {
        return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b)) });
    };
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            result.largest = std::max(result.largest, distance(drawn.pixel(x, y), stroked.pixel(x, y)));
            result.ink += distance(drawn.pixel(x, y), background);
            result.otherInk += distance(stroked.pixel(x, y), background);
        }
    }
    return result;
}

using IdlePaintSetup = std::function<void(QPainter &)>;

// The line drawn on a fresh canvas by roundLine and by the painter's stroke.
std::pair<QImage, QImage> idlePaintLines(QImage::Format format, double scale, QColor background,
                                         const IdlePaintSetup &setup, const QLineF &line, const QPen &pen)
{
    std::pair<QImage, QImage> pictures;
    for (const bool ours : { true, false }) {
        QImage image((QSizeF(40, 40) * scale).toSize(), format);
        image.setDevicePixelRatio(scale);
        image.fill(background);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        setup(painter);
        if (ours) {
            IdlePaint::roundLine(painter, line, pen);
        } else {
            painter.setPen(pen);
            painter.drawLine(line);
        }
        painter.end();
        (ours ? pictures.first : pictures.second) = image;
    }
    return pictures;
}

} // namespace

Q_DECLARE_METATYPE(IdlePaintSetup)

class IdlePaintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptDrawsAsInPlace_data();
    void keptDrawsAsInPlace();
    void roundLineLooksAsStroked_data();
    void roundLineLooksAsStroked();
    void roundLineLeavesTheRestToTheStroke_data();
    void roundLineLeavesTheRestToTheStroke();
};

void IdlePaintTest::keptDrawsAsInPlace_data()
{
    QTest::addColumn<QPointF>("origin");
    QTest::addColumn<double>("scale");
    QTest::newRow("on a pixel") << QPointF(8, 6) << 1.0;
    QTest::newRow("half a pixel across") << QPointF(8.5, 6) << 1.0;
    QTest::newRow("between pixels both ways") << QPointF(8.25, 6.75) << 1.0;
    QTest::newRow("twice the pixels") << QPointF(8, 6) << 2.0;
    QTest::newRow("twice the pixels, half a point across") << QPointF(8.5, 6.5) << 2.0;
    QTest::newRow("one and a half") << QPointF(8.5, 6) << 1.5;
}

// The kept picture is made once per place within a pixel and scale, also across an idle dock's
// minutes, matches the drawing done in place (off the interface thread, where nothing is kept),
// and copying it wakes no pooled thread.
void IdlePaintTest::keptDrawsAsInPlace()
{
    QFETCH(QPointF, origin);
    QFETCH(double, scale);
    const QString key = u"idlePaintTest.ring/"_s + QString::fromLatin1(QTest::currentDataTag());
    int drawn = 0;
    const auto paint = [&](QImage &image) {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        IdlePaint::kept(painter, QRectF(origin, QSizeF(60, 60)), key, [&](QPainter &ring) {
            ++drawn;
            idlePaintRing(ring);
        });
    };

    QImage first = idlePaintCanvas(scale);
    paint(first);
    // Qt's pixmap cache lets go of what nobody holds after half a minute idle: the picture is kept
    // elsewhere.
    QPixmapCache::clear();
    const QHash<QString, qint64> before = idlePaintSettledWork();
    QImage copied = idlePaintCanvas(scale);
    paint(copied);
    const bool pooled = idlePaintPoolWorked(before);

    QImage inPlace = idlePaintCanvas(scale);
    std::unique_ptr<QThread> elsewhere(QThread::create([&] { paint(inPlace); }));
    elsewhere->start();
    QVERIFY(elsewhere->wait(20000));

    QCOMPARE(drawn, 2);
    QVERIFY(!pooled);
    QCOMPARE(idlePaintDiffering(first, inPlace), 0);
    QCOMPARE(idlePaintDiffering(copied, inPlace), 0);
}

void IdlePaintTest::roundLineLooksAsStroked_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<QPen>("pen");

    const QPen second(QColor(255, 59, 48), 0.7, Qt::SolidLine, Qt::RoundCap);
    const QPen minute(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap);
    const QPen hour(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    const QPen translucent(QColor(40, 160, 255, 120), 3, Qt::SolidLine, Qt::RoundCap);
    const int premultiplied = QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("thin, steep, 1x") << premultiplied << 1.0 << QColor(Qt::white) << QLineF(20, 20, 23.3, 3.6)
                                     << second;
    QTest::newRow("thin, steep, 2x") << premultiplied << 2.0 << QColor(Qt::white) << QLineF(20, 20, 23.3, 3.6)
                                     << second;
    QTest::newRow("straight down, 1x") << premultiplied << 1.0 << QColor(Qt::white) << QLineF(20, 20, 20, 36)
                                       << minute;
    QTest::newRow("level, between pixels, 1x") << premultiplied << 1.0 << QColor(Qt::white)
                                               << QLineF(8.4, 20.3, 32.6, 20.3) << minute;
    QTest::newRow("diagonal, between pixels, 2x")
        << premultiplied << 2.0 << QColor(Qt::white) << QLineF(20.25, 19.6, 8.1, 31.7) << minute;
    QTest::newRow("white on dark, 1x") << premultiplied << 1.0 << QColor(30, 30, 30) << QLineF(20, 20, 29, 14)
                                       << hour;
    QTest::newRow("white on dark, 2x") << premultiplied << 2.0 << QColor(30, 30, 30) << QLineF(20, 20, 29, 14)
                                       << hour;
    QTest::newRow("no length, nothing drawn") << premultiplied << 2.0 << QColor(30, 30, 30) << QLineF(20, 20, 20, 20) << hour;
    QTest::newRow("translucent") << premultiplied << 2.0 << QColor(200, 200, 200) << QLineF(5, 30, 35, 12)
                                 << translucent;
    QTest::newRow("on a window's opaque pixels") << int(QImage::Format_RGB32) << 1.0 << QColor(240, 240, 240)
                                                 << QLineF(20, 20, 11, 6) << minute;
}

// Each pixel covered about as the stroke covers it, and the line as heavy as the stroke's in
// all: hands drawn either way look the same.
void IdlePaintTest::roundLineLooksAsStroked()
{
    QFETCH(int, format);
    QFETCH(double, scale);
    QFETCH(QColor, background);
    QFETCH(QLineF, line);
    QFETCH(QPen, pen);
    const auto [drawn, stroked] = idlePaintLines(QImage::Format(format), scale, background, [](QPainter &) {}, line, pen);
    const QRgb plain = drawn.convertedTo(QImage::Format_ARGB32).pixel(0, 0);
    const IdlePaintInk ink = idlePaintCompare(drawn.convertedTo(QImage::Format_ARGB32),
                                              stroked.convertedTo(QImage::Format_ARGB32), plain);
    QVERIFY2(ink.largest <= 48, qPrintable(QString::number(ink.largest)));
    QVERIFY2(std::abs(ink.ink - ink.otherInk) <= 0.03 * ink.otherInk,
             qPrintable(u"%1 against %2"_s.arg(ink.ink).arg(ink.otherInk)));
    QCOMPARE(ink.ink > 0, ink.otherInk > 0);
    // Written directly, not by the stroke, whose pixels would be exactly these.
    QVERIFY(ink.otherInk == 0 || ink.largest > 0);
    if (format == QImage::Format_RGB32) {
        QCOMPARE(qAlpha(drawn.pixel(int(line.x1() * scale), int(line.y1() * scale))), 255);
    }
}

void IdlePaintTest::roundLineLeavesTheRestToTheStroke_data()
{
    QTest::addColumn<IdlePaintSetup>("setup");
    QTest::addColumn<QPen>("pen");

    const QPen round(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap);
    QTest::newRow("clipped across the line") << IdlePaintSetup([](QPainter &painter) {
        painter.setClipRect(QRectF(0, 0, 40, 26));
    }) << round;
    QTest::newRow("turned") << IdlePaintSetup([](QPainter &painter) { painter.rotate(20); }) << round;
    QTest::newRow("half opaque") << IdlePaintSetup([](QPainter &painter) { painter.setOpacity(0.5); }) << round;
    QTest::newRow("without antialiasing") << IdlePaintSetup([](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing, false);
    }) << round;
    QTest::newRow("flat caps") << IdlePaintSetup([](QPainter &) {})
                               << QPen(Qt::black, 1.6, Qt::SolidLine, Qt::FlatCap);
    QTest::newRow("dashed") << IdlePaintSetup([](QPainter &) {}) << QPen(Qt::black, 1.6, Qt::DashLine, Qt::RoundCap);
}

// Where writing the pixels directly could differ from the painter's stroke (pixels it must not
// touch, a turned or translucent painter, another pen), the stroke draws the line.
void IdlePaintTest::roundLineLeavesTheRestToTheStroke()
{
    QFETCH(IdlePaintSetup, setup);
    QFETCH(QPen, pen);
    const auto [drawn, stroked]
        = idlePaintLines(QImage::Format_ARGB32_Premultiplied, 2, Qt::white, setup, QLineF(20, 20, 24, 36), pen);
    QCOMPARE(drawn, stroked);
}

QTEST_MAIN(IdlePaintTest)
#include "IdlePaintTest.moc"
