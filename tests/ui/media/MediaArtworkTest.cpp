#include "ui/media/MediaArtwork.h"

#include "services/media/PlaybackSnapshot.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A cover of one colour, as a player hands it over: PNG bytes.
QByteArray cover(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// What a pixel of the drawing shows.
enum class Seen
{
    clear,
    cover,
    // The placeholder's faint pink.
    tint,
};

} // namespace

Q_DECLARE_METATYPE(Seen)

class MediaArtworkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsTheCoverOrShowsThePlaceholder_data();
    void fitsTheCoverOrShowsThePlaceholder();
    void placeholderNoteKeepsItsSize();
};

void MediaArtworkTest::fitsTheCoverOrShowsThePlaceholder_data()
{
    QTest::addColumn<std::optional<QByteArray>>("artwork");
    // Pixels of a 52 × 52 frame and what each shows.
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<Seen>>("seen");

    // The corner pixel lies outside the radius-4 rounding; one a little in lies inside.
    const QList<QPoint> square { { 0, 0 }, { 3, 3 }, { 26, 26 }, { 51, 51 }, { 48, 48 } };
    QTest::newRow("square cover") << std::optional(cover(300, 300)) << square
                                  << QList { Seen::clear, Seen::cover, Seen::cover, Seen::clear, Seen::cover };
    // Fitted, not cropped: 52 × 26 across the middle, the strips above and below left clear,
    // and the corners of the cover itself rounded.
    QTest::newRow("wide cover") << std::optional(cover(200, 100))
                                << QList<QPoint> { { 26, 5 }, { 26, 46 }, { 26, 26 }, { 0, 13 }, { 3, 16 } }
                                << QList { Seen::clear, Seen::clear, Seen::cover, Seen::clear, Seen::cover };
    QTest::newRow("tall cover") << std::optional(cover(100, 200))
                                << QList<QPoint> { { 5, 26 }, { 46, 26 }, { 26, 26 }, { 13, 0 }, { 16, 3 } }
                                << QList { Seen::clear, Seen::clear, Seen::cover, Seen::clear, Seen::cover };

    // No picture that decodes: the pink rounded square, never an empty frame.
    const QList<QPoint> placeholder { { 0, 0 }, { 3, 3 }, { 48, 48 }, { 51, 51 } };
    const QList<Seen> tinted { Seen::clear, Seen::tint, Seen::tint, Seen::clear };
    QTest::newRow("no artwork") << std::optional<QByteArray>() << placeholder << tinted;
    QTest::newRow("empty bytes") << std::optional(QByteArray()) << placeholder << tinted;
    QTest::newRow("corrupt bytes") << std::optional("\x89PNG\r\n\x1a\nnot really"_ba) << placeholder << tinted;
    QTest::newRow("cut-off cover") << std::optional(cover(60, 60).first(40)) << placeholder << tinted;
}

void MediaArtworkTest::fitsTheCoverOrShowsThePlaceholder()
{
    QFETCH(std::optional<QByteArray>, artwork);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<Seen>, seen);

    PlaybackSnapshot snapshot;
    snapshot.artwork = artwork;
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        QImage image(52, 52, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            MediaArtwork::paint(painter, QRectF(0, 0, 52, 52), snapshot, scheme);
        }
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QColor pixel = image.pixelColor(points.at(i));
            switch (seen.at(i)) {
            case Seen::clear:
                QCOMPARE(pixel.alpha(), 0);
                break;
            case Seen::cover:
                QCOMPARE(pixel, QColor(Qt::red));
                break;
            case Seen::tint:
                QVERIFY2(pixel.alpha() > 0 && pixel.alpha() < 64 && pixel.red() > pixel.green(),
                         qPrintable(pixel.name(QColor::HexArgb)));
                break;
            }
        }
        if (seen.contains(Seen::tint)) {
            // The pink music note stands in the middle.
            int opaque = 0;
            for (int y = 16; y < 36; ++y) {
                for (int x = 16; x < 36; ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    opaque += pixel.alpha() > 160 && pixel.red() > pixel.green() ? 1 : 0;
                }
            }
            QVERIFY(opaque > 10);
        }
    }
}

// The placeholder's note is of the second title size in every frame, the tile's smallest too.
void MediaArtworkTest::placeholderNoteKeepsItsSize()
{
    const auto noteHeight = [](int side) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            MediaArtwork::paint(painter, QRectF(0, 0, side, side), PlaybackSnapshot(), ColorScheme::light);
        }
        int top = side;
        int bottom = -1;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (image.pixelColor(x, y).alpha() > 160) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return bottom - top + 1;
    };
    const int large = noteHeight(52);
    QVERIFY(large > 8);
    QCOMPARE(noteHeight(29), large);
}

QTEST_MAIN(MediaArtworkTest)
#include "MediaArtworkTest.moc"
