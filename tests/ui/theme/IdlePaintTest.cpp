#include "ui/theme/IdlePaint.h"

#include "support/PooledThreads.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QTest>
#include <QThread>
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

} // namespace

class IdlePaintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptDrawsAsInPlace_data();
    void keptDrawsAsInPlace();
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

QTEST_MAIN(IdlePaintTest)
#include "IdlePaintTest.moc"
