// Every render of the rendering check, and every other window of the program, read the way a
// person reads it, against the colour right behind: in the light scheme each text and each symbol,
// in the dark one each text drawn in a hue.

#include "OtherWindows.h"
#include "model/catalog/Catalog.h"
#include "model/dock/DockMetrics.h"
#include "store/AppStore.h"
#include "support/PaintRecorder.h"
#include "ui/diagnostics/Chrome.h"
#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/diagnostics/Snapshot.h"
#include "ui/dock/DockSurface.h"
#include "ui/icons/FolderIconArtworkView.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetTileContent.h"

#include <QHash>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {

// What a text and a symbol need against what is behind them; large text, as a symbol, reads at
// less (the contrast guideline's 3:1 for 18 pt, or 14 pt bold: 24 or about 18.7 pixels).
constexpr double textContrast = 4.5;
constexpr double largeTextContrast = 3;
constexpr double symbolContrast = 3;

bool isLarge(const QFont &font)
{
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return pixels >= 24 || (font.weight() >= QFont::Bold && pixels >= 18.66);
}

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ink as it lands on the background, its transparency included.
QColor over(const QColor &ink, const QColor &background)
{
    const double a = ink.alphaF();
    const auto mix = [a](int top, int bottom) { return int(std::lround(top * a + bottom * (1 - a))); };
    return QColor(mix(ink.red(), background.red()), mix(ink.green(), background.green()),
                  mix(ink.blue(), background.blue()));
}

// Ink drawn faint by design: the background sound tile's neighbouring names, in the muted ink at
// half strength; the artwork placeholder's pink note, which the mini now-playing tile darkens
// under its play state; and the video preview's red placeholder sign on the video tile's dark
// backdrop.
bool isFaintOnPurpose(const PaintRecorder::Mark &mark, ColorScheme scheme)
{
    QColor neighbour = ThemeColor::muted().resolve(scheme);
    neighbour.setAlphaF(neighbour.alphaF() * 0.5F);
    const QColor note = ThemeColor::hue(ThemeColor::Hue::pink).resolve(scheme);
    const QColor sign = ThemeColor::hue(ThemeColor::Hue::red).resolve(scheme);
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
            && std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
    };
    return mark.kind == PaintRecorder::Mark::Kind::text ? near(mark.color, neighbour)
                                                        : near(mark.color, note)
            // The sign is drawn at 26 points, larger than any other red symbol.
            || (near(mark.color, sign) && mark.rect.height() >= 26);
}

// The colour most of the pixels have, or black for none.
QColor mostCommon(const QHash<QRgb, int> &counts)
{
    QRgb most = 0;
    int count = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > count) {
            most = it.key();
            count = it.value();
        }
    }
    return QColor::fromRgb(most);
}

// The colour most pixels of the rectangle have besides the mark's own: what the mark is drawn
// on. Translucent ink lands as its blend with what is around the mark, so pixels of that blend
// count as ink too. A mark that fills its rectangle is judged against the pixels just around it.
QColor backgroundIn(const QImage &picture, const QRect &rect, const QColor &ink)
{
    const auto near = [](QRgb pixel, const QColor &colour) {
        return std::abs(qRed(pixel) - colour.red()) <= 12 && std::abs(qGreen(pixel) - colour.green()) <= 12
            && std::abs(qBlue(pixel) - colour.blue()) <= 12;
    };
    QHash<QRgb, int> ring;
    const QRect around = rect.adjusted(-2, -2, 2, 2) & picture.rect();
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            if (!rect.contains(x, y) && !near(picture.pixel(x, y), ink)) {
                ++ring[picture.pixel(x, y) | 0xff000000];
            }
        }
    }
    const QColor landed = over(ink, mostCommon(ring));
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (!near(pixel, ink) && !near(pixel, landed)) {
                ++counts[pixel | 0xff000000];
            }
        }
    }
    return mostCommon(counts.isEmpty() ? ring : counts);
}

// Colour emoji keep their own colours, whatever the pen.
bool isEmoji(const PaintRecorder::Mark &mark)
{
    return mark.font.family().contains(QLatin1String("Emoji"), Qt::CaseInsensitive);
}

// Where the view shows a folder icon preset's picture, in the view's points: a picture keeps the
// colours of the icon it gives a folder, as colour emoji keep theirs.
QList<QRect> folderArtwork(const QWidget &view)
{
    QList<QRect> areas;
    for (const FolderIconArtworkView *artwork : view.findChildren<FolderIconArtworkView *>()) {
        areas.append(QRect(artwork->mapTo(&view, QPoint(0, 0)), artwork->size()));
    }
    return areas;
}

// Ink of a hue, not a grey (black, white and the muted and disabled inks).
bool isHue(const QColor &ink)
{
    return std::max({ ink.red(), ink.green(), ink.blue() }) - std::min({ ink.red(), ink.green(), ink.blue() })
        > 40;
}

// Which marks are read: every text and symbol, or the texts drawn in a hue alone.
enum class Marks
{
    all,
    hueTexts,
};

// The texts and symbols of the view that do not stand out enough from what is behind them.
QStringList illegible(QWidget &view, const QSize &size, ColorScheme scheme, const QColor &background,
                      bool windowBackground, Marks marks = Marks::all)
{
    const QImage capture
        = captureOffscreen(view, size.width(), size.height(), 1, scheme, 50ms, windowBackground);
    if (capture.isNull()) {
        return { QStringLiteral("nothing drawn") };
    }
    QImage flat(capture.size(), QImage::Format_RGB32);
    flat.fill(background);
    {
        QPainter painter(&flat);
        painter.drawImage(QPoint(0, 0), capture);
    }

    PaintRecorder recorder(size);
    {
        QPainter painter(&recorder);
        view.render(&painter, QPoint(), QRegion(),
                    windowBackground ? QWidget::DrawWindowBackground | QWidget::DrawChildren
                                     : QWidget::DrawChildren);
    }

    const QList<QRect> artwork = folderArtwork(view);
    QStringList found;
    for (const PaintRecorder::Mark &mark : recorder.marks()) {
        const bool text = mark.kind == PaintRecorder::Mark::Kind::text;
        const QRect rect = mark.rect.toAlignedRect() & flat.rect();
        if (rect.isEmpty() || mark.color.alpha() == 0
            || (text && (mark.text.trimmed().isEmpty() || isEmoji(mark))) || isFaintOnPurpose(mark, scheme)
            || (marks == Marks::hueTexts && (!text || !isHue(mark.color)))) {
            continue;
        }
        if (!text && std::any_of(artwork.cbegin(), artwork.cend(), [&rect](const QRect &area) {
                return area.contains(rect);
            })) {
            continue;
        }
        const QColor behind = backgroundIn(flat, rect, mark.color);
        const double ratio = contrast(over(mark.color, behind), behind);
        const double needed = !text ? symbolContrast : isLarge(mark.font) ? largeTextContrast : textContrast;
        if (ratio < needed) {
            found.append(QStringLiteral("%1 %2 at %3,%4: %5:1 (%6 on %7)")
                             .arg(text ? QStringLiteral("text") : QStringLiteral("symbol"),
                                  text ? QLatin1Char('"') + mark.text + QLatin1Char('"') : QString())
                             .arg(rect.x())
                             .arg(rect.y())
                             .arg(ratio, 0, 'f', 2)
                             .arg(over(mark.color, behind).name(), behind.name()));
        }
    }
    return found;
}

QColor grey(double level)
{
    const int value = int(std::lround(level * 255));
    return QColor(value, value, value);
}

// What a tile is drawn on: the light render's grey, and in the dark scheme a tile of the dark
// dock, its white wash over the dock's grey, the lightest face a dark tile has.
QColor tileFace(ColorScheme scheme)
{
    const QColor dock = grey(Snapshot::tileBackground(scheme));
    return scheme == ColorScheme::light ? dock : over(QColor::fromRgbF(1, 1, 1, 0.12F), dock);
}

// The light renders are read whole; the dark ones for their texts drawn in a hue, each of which
// takes the dark scheme's form of its hue for text.
Marks readIn(ColorScheme scheme)
{
    return scheme == ColorScheme::light ? Marks::all : Marks::hueTexts;
}

// Each finding on a line of its own, then the test fails with the first few.
void report(const QStringList &found)
{
    for (const QString &finding : found) {
        qInfo().noquote() << finding;
    }
    QVERIFY2(found.isEmpty(),
             qPrintable(QString::number(found.size()) + QStringLiteral(" illegible, such as ")
                        + found.mid(0, 3).join(QStringLiteral("; "))));
}

} // namespace

class ReadableInkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measureCatchesFaintInk_data();
    void measureCatchesFaintInk();
    void everyTile_data();
    void everyTile();
    void everySurface_data();
    void everySurface();
};

void ReadableInkTest::measureCatchesFaintInk_data()
{
    QTest::addColumn<bool>("symbol");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<bool>("legible");
    QTest::newRow("black text") << false << 13 << QColor(Qt::black) << true;
    QTest::newRow("yellow text") << false << 13 << QColor(255, 204, 0) << false;
    QTest::newRow("grey text at 3.4:1") << false << 13 << QColor(130, 130, 130) << false;
    QTest::newRow("large bold grey text at 3.4:1") << false << 20 << QColor(130, 130, 130) << true;
    QTest::newRow("large bold grey text at 2.6:1") << false << 20 << QColor(150, 150, 150) << false;
    QTest::newRow("faded black text") << false << 13 << QColor(0, 0, 0, 60) << false;
    QTest::newRow("cyan symbol") << true << 0 << QColor(50, 173, 230) << false;
    QTest::newRow("symbol at 3.5:1") << true << 0 << QColor(120, 120, 120) << true;
    QTest::newRow("light cyan of the theme")
        << true << 0 << ThemeColor::hue(ThemeColor::Hue::cyan).resolve(ColorScheme::light) << true;
}

void ReadableInkTest::measureCatchesFaintInk()
{
    QFETCH(bool, symbol);
    QFETCH(int, pixels);
    QFETCH(QColor, ink);
    QFETCH(bool, legible);

    // A small view on the light window colour, with one word or one symbol on it.
    class Fixture : public QWidget
    {
    public:
        Fixture(bool symbol, int pixels, QColor ink)
            : m_symbol(symbol)
            , m_pixels(pixels)
            , m_ink(std::move(ink))
        {
            setAutoFillBackground(true);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            if (m_symbol) {
                SymbolCatalog::shared().draw(painter, QRectF(10, 10, 24, 24), QStringLiteral("cpu"), m_ink);
            } else {
                QFont font = painter.font();
                font.setPixelSize(m_pixels);
                font.setBold(m_pixels >= 18);
                painter.setFont(font);
                painter.setPen(m_ink);
                painter.drawText(QPointF(10, 30), QStringLiteral("Readable"));
            }
        }

    private:
        bool m_symbol;
        int m_pixels;
        QColor m_ink;
    };

    Fixture view(symbol, pixels, ink);
    const QStringList found = illegible(view, QSize(120, 48), ColorScheme::light, grey(0.95), true);
    QCOMPARE(found.isEmpty(), legible);
    if (!legible) {
        QVERIFY2(found.first().startsWith(symbol ? "symbol" : "text \"Readable\""),
                 qPrintable(found.first()));
    }
}

void ReadableInkTest::everyTile_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::light;
    QTest::newRow("dark") << ColorScheme::dark;
}

void ReadableInkTest::everyTile()
{
    QFETCH(ColorScheme, scheme);
    Snapshot::Scene scene;
    QStringList found;
    for (const WidgetDefinition &definition : Catalog::items()) {
        scene.withWidget(definition.id, [&](const DockWidget &widget) {
            WidgetTileContent content(widget, scene.store(), scene.instant());
            const QSize size(int(std::ceil(Catalog::find(widget.kind).width)), int(DockMetrics::tileHeight));
            for (const QString &finding :
                 illegible(content, size, scheme, tileFace(scheme), false, readIn(scheme))) {
                found.append(definition.id + QStringLiteral(": ") + finding);
            }
        });
    }
    report(found);
}

void ReadableInkTest::everySurface_data()
{
    everyTile_data();
}

void ReadableInkTest::everySurface()
{
    QFETCH(ColorScheme, scheme);
    Snapshot::Scene scene;
    QStringList found;
    for (const Chrome::Surface &surface : Chrome::surfaces() + OtherWindows::surfaces()) {
        // A dock keeps the tone of its style whatever the appearance: one of the other tone is
        // read with the other scheme.
        if (surface.name.startsWith(QLatin1String("DockView"))) {
            const QString style = surface.name == QLatin1String("DockView") ? scene.store().config().style
                                                                            : surface.name.section(u'-', 1);
            const Theme::Surface own
                = scheme == ColorScheme::light ? Theme::Surface::light : Theme::Surface::dark;
            if (DockSurface::tone(style, false, scheme) != own) {
                continue;
            }
        }
        const std::unique_ptr<QWidget> view = surface.make(scene.store(), scheme);
        const QSize size(int(std::ceil(surface.width)), int(std::ceil(surface.height)));
        for (const QString &finding : illegible(
                 *view, size, scheme, grey(Snapshot::surfaceBackground(scheme)), true, readIn(scheme))) {
            found.append(surface.name + QStringLiteral(": ") + finding);
        }
    }
    report(found);
}

QTEST_MAIN(ReadableInkTest)
#include "ReadableInkTest.moc"
