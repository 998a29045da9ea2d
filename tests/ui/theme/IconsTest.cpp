/*
 * Checks how symbols and app icons are painted by drawing them into transparent images and
 * examining the pixels that come out. Most checks follow one path: canvas() supplies a cleared
 * image, a painter or the symbol catalog puts a picture in it, and inkOf() reduces it to a pixel
 * count and bounding box to compare with the expected size and place. The painter is ended before
 * its image is read, so that the drawing is complete. Symbols come from the shared SymbolCatalog,
 * while small catalogs built from mapping text show which lines are accepted. App icons go through
 * StyledAppIcon, whose grey copy, size limits, appearance and fitting are tested with plain
 * coloured images.
 */
#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetGroup.h"
#include "ui/theme/AssetIcon.h"
#include "ui/theme/StyledAppIcon.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/SymbolImage.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QFontInfo>
#include <QPainter>
#include <QTest>
#include <QtMath>
#include <cmath>

namespace {

// Every symbol name the views draw besides the catalog's own.
const QStringList viewSymbols { "airplayaudio",
                                "antenna.radiowaves.left.and.right",
                                "app.dashed",
                                "app.fill",
                                "arrow.down",
                                "arrow.left.arrow.right",
                                "arrow.right",
                                "arrow.triangle.2.circlepath",
                                "arrow.up",
                                "arrow.up.circle",
                                "arrow.up.forward.square",
                                "arrow.uturn.backward",
                                "backward.end.fill",
                                "bag",
                                "battery.100",
                                "bell",
                                "bitcoinsign.circle",
                                "bookmark",
                                "bookmark.fill",
                                "calendar",
                                "camera.viewfinder",
                                "chart.bar",
                                "chart.line.uptrend.xyaxis",
                                "chart.pie.fill",
                                "chart.xyaxis.line",
                                "checklist",
                                "checkmark.circle.fill",
                                "checkmark.square",
                                "circle",
                                "circle.dashed",
                                "clock",
                                "clock.fill",
                                "cloud",
                                "cloud.bolt.rain.fill",
                                "cloud.drizzle.fill",
                                "cloud.fill",
                                "cloud.fog.fill",
                                "cloud.rain.fill",
                                "cloud.snow.fill",
                                "cloud.sun",
                                "cloud.sun.fill",
                                "cpu",
                                "creditcard",
                                "display",
                                "doc",
                                "doc.on.clipboard",
                                "doc.text",
                                "dock.rectangle",
                                "dot.radiowaves.left.and.right",
                                "drop.fill",
                                "ellipsis.circle",
                                "envelope",
                                "envelope.fill",
                                "equal.square",
                                "exclamationmark.circle",
                                "exclamationmark.triangle.fill",
                                "eyedropper.halffull",
                                "face.smiling",
                                "figure.seated.side",
                                "figure.walk",
                                "folder",
                                "folder.badge.gearshape",
                                "folder.badge.plus",
                                "folder.badge.questionmark",
                                "folder.fill",
                                "forward.end.fill",
                                "gearshape",
                                "globe",
                                "hand.raised",
                                "hand.raised.fill",
                                "hourglass",
                                "house",
                                "info.circle",
                                "internaldrive",
                                "keyboard",
                                "line.3.horizontal",
                                "link",
                                "location.north.fill",
                                "location.slash",
                                "lock.fill",
                                "lock.shield.fill",
                                "macwindow.on.rectangle",
                                "magnifyingglass",
                                "memorychip",
                                "mic.fill",
                                "minus.circle",
                                "moon.zzz.fill",
                                "music.note",
                                "network",
                                "note.text",
                                "paintpalette",
                                "pause.fill",
                                "person.2",
                                "person.crop.circle",
                                "phone.down.fill",
                                "photo",
                                "photo.on.rectangle",
                                "pin.fill",
                                "play.fill",
                                "play.rectangle",
                                "play.rectangle.fill",
                                "plus",
                                "plus.app",
                                "plus.forwardslash.minus",
                                "plus.square.on.square",
                                "questionmark.circle",
                                "questionmark.folder",
                                "rectangle.3.group",
                                "rectangle.dashed",
                                "rectangle.on.rectangle",
                                "slider.horizontal.3",
                                "sparkle",
                                "sparkles",
                                "speaker.slash.fill",
                                "speaker.wave.2",
                                "speaker.wave.2.fill",
                                "square",
                                "square.and.pencil",
                                "square.grid.2x2",
                                "square.grid.2x2.fill",
                                "square.stack.3d.up",
                                "star",
                                "star.fill",
                                "stop.circle.fill",
                                "stop.fill",
                                "stopwatch",
                                "stopwatch.fill",
                                "sun.max.fill",
                                "sunrise.fill",
                                "sunset.fill",
                                "switch.2",
                                "text.alignleft",
                                "text.bubble",
                                "thermometer.medium",
                                "timer",
                                "trash",
                                "trash.fill",
                                "video.fill",
                                "waveform",
                                "wifi",
                                "wind",
                                "xmark",
                                "xmark.circle.fill" };

// What inkOf() found in a picture. Without any ink, pixels stays 0 and bounds stays a null
// rectangle, so a test that measures bounds alone sees a width and height of 0.
struct Ink
{
    int pixels = 0;
    QRect bounds;
};

// Scans every pixel and counts those with an alpha above 64 of 255, so the faintest antialiased
// edge doesn't widen the bounds. Positions are in image pixels whatever the device pixel ratio: a
// box 28 points wide on an image of ratio 2 measures 56.
Ink inkOf(const QImage &image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 64) {
                ++ink.pixels;
                // Uniting a null rectangle with a one-pixel one gives the latter, so the first
                // inked pixel needs no case of its own.
                ink.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// A square image of side pixels, not points; callers set a device pixel ratio afterwards if they
// need one. The fill is necessary because a new QImage has uninitialised contents, which inkOf()
// could count as ink.
QImage canvas(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which it calls first to
// supply the rows for the slot of the same name. The slots keep no state in the class, so they
// don't depend on their order.
class IconsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySymbolDrawsCentredInk_data();
    void everySymbolDrawsCentredInk();
    void unknownSymbolDrawsNothing();
    void dashedCircleIsARingOfDashes();
    void symbolsLandOnWholePixels();
    void assetIconIsTheKindsSymbolInTheAccent();
    void aSymbolMeasuresItsSize_data();
    void aSymbolMeasuresItsSize();
    void aHeavierSymbolIsBoldAsTextIs_data();
    void aHeavierSymbolIsBoldAsTextIs();
    void greyCopy();
    void greyCopyRefusesHugePictures();
    void iconAppearance();
    void iconIsFittedAndCentred();
};

// Gathers the names from the list above, the widget definitions and the widget groups, and makes
// one row per name, so a failure reports the symbol it concerns.
void IconsTest::everySymbolDrawsCentredInk_data()
{
    QTest::addColumn<QString>("name");
    QStringList names = viewSymbols;
    for (const WidgetDefinition &definition : Catalog::items()) {
        names.append(definition.symbol);
    }
    // Looking up a kind that doesn't exist still yields a definition, and its symbol has to be
    // drawable as well.
    names.append(Catalog::find("not a kind").symbol);
    for (const WidgetGroup &group : Catalog::groups()) {
        names.append(group.symbol);
    }
    // Widgets, groups and views may use the same symbol. The name is also the row's tag, so a
    // repeated one would run the same check twice under one tag.
    names.removeDuplicates();
    for (const QString &name : names) {
        QTest::newRow(qPrintable(name)) << name;
    }
}

void IconsTest::everySymbolDrawsCentredInk()
{
    QFETCH(QString, name);
    SymbolCatalog &symbols = SymbolCatalog::shared();
    // Checked before rendering, so that a name absent from the catalog fails here rather than as a
    // null picture.
    QVERIFY(symbols.contains(name));
    const QImage picture = symbols.render(name, 48, Qt::black);
    QVERIFY(!picture.isNull());
    const Ink ink = inkOf(picture);
    // At least a tenth of the live area, and no further than 8 of 48 pixels off centre.
    QVERIFY2(ink.pixels > 48 * 48 / 20, qPrintable(QString::number(ink.pixels)));
    // The bounds are converted to QRectF first because QRect::center() works in whole pixels and
    // rounds down: for 48 pixels from 0 it gives 23, while QRectF gives the true middle, 24.
    const QPointF offset = QRectF(ink.bounds).center() - QPointF(24, 24);
    QVERIFY2(qAbs(offset.x()) <= 8 && qAbs(offset.y()) <= 8,
             qPrintable(QString("%1, %2").arg(offset.x()).arg(offset.y())));
}

// A name the catalog lacks must be harmless by each route: contains() denies it, render() returns
// a null image, and draw() leaves the painter's image untouched.
void IconsTest::unknownSymbolDrawsNothing()
{
    SymbolCatalog &symbols = SymbolCatalog::shared();
    QVERIFY(!symbols.contains("no.such.symbol"));
    QVERIFY(symbols.render("no.such.symbol", 24, Qt::black).isNull());
    QImage image = canvas(32);
    QPainter painter(&image);
    symbols.draw(painter, QRectF(4, 4, 24, 24), "no.such.symbol", Qt::black);
    painter.end();
    QCOMPARE(inkOf(image).pixels, 0);

    // A mapping line of an unknown source or a bad codepoint is left out.
    const SymbolCatalog mapping(
        "a material e3c6\nb material zz\nc other x\n# d material e3c6\ne adwaita weather-fog");
    // Of the five lines only a and e remain: zz is not a hexadecimal codepoint, other is not a
    // known source, and the line starting with # is skipped.
    QCOMPARE(mapping.names().size(), 2);
    QVERIFY(mapping.contains("a") && mapping.contains("e"));
}

void IconsTest::dashedCircleIsARingOfDashes()
{
    // The habit not yet done: a ring of separate dashes around an empty middle.
    constexpr int side = 96;
    const QImage picture = SymbolCatalog::shared().render("circle.dashed", side, Qt::black);
    QVERIFY(!picture.isNull());
    // Tells whether the picture has ink at a polar position around its centre. The sine is
    // subtracted because image rows run downwards, so 90 degrees is the top: at radius 36 in this
    // 96-pixel picture it reads the pixel at (48, 12).
    const auto inked = [&](double radius, double degrees) {
        const double angle = qDegreesToRadians(degrees);
        const QPoint at(int(side / 2.0 + radius * std::cos(angle)),
                        int(side / 2.0 - radius * std::sin(angle)));
        return qAlpha(picture.pixel(at)) > 128;
    };
    int dashes = 0;
    // Starts with the sample just before 0 degrees, so a dash lying across 0 isn't counted as
    // beginning there; it is counted once, where it really starts.
    bool previous = inked(side * 9.0 / 24, 359.5);
    // Half-degree steps go once around the circle. At a radius of 36 pixels a step is about 0.3
    // pixels long, too short to jump over a dash or a gap.
    for (int step = 0; step < 720; ++step) {
        const bool now = inked(side * 9.0 / 24, step / 2.0);
        // Only a change from clear to inked counts, which happens once per dash however many
        // samples fall within it.
        dashes += now && !previous ? 1 : 0;
        previous = now;
    }
    QCOMPARE(dashes, 12);
    // Probes 24 directions at a radius of 20 pixels, well inside the ring at 36, where a filled
    // disc or a mark in the middle would show.
    for (int degrees = 0; degrees < 360; degrees += 15) {
        QVERIFY2(!inked(side * 5.0 / 24, degrees), qPrintable(QString::number(degrees)));
    }
    // Dashes sit at the top and the bottom, so the ring is symmetric.
    QVERIFY(inked(side * 9.0 / 24, 90) && inked(side * 9.0 / 24, 270));

    // The mapping names the shape; an unknown shape is left out.
    const SymbolCatalog mapping("a drawn dashed-circle\nb drawn star-burst");
    // Both lines name the source drawn, but only dashed-circle is a shape it knows, so b is
    // dropped and a stays.
    QCOMPARE(mapping.names(), QStringList { "a" });
}

void IconsTest::symbolsLandOnWholePixels()
{
    // A box at a fractional position is moved onto the pixel grid rather than smeared across it.
    QImage image = canvas(64);
    // Set before the painter is opened, so that it works in points: the 64 pixels become 32
    // points, and a 24-point box covers 48 pixels.
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    SymbolCatalog::shared().draw(painter, QRectF(3.3, 3.3, 24, 24), "square", Qt::black);
    painter.end();
    const QImage aligned = SymbolCatalog::shared().render("square", 48, Qt::black);
    QImage placed = canvas(64);
    QPainter copy(&placed);
    // The expected place: 3.3 points are 6.6 pixels at ratio 2, and the nearest whole pixel is 7.
    // The symbol rendered at 48 pixels is copied there without scaling.
    copy.drawImage(QPoint(7, 7), aligned);
    copy.end();
    // The reference image has a ratio of 1, so this one is given the same before the two are
    // compared pixel by pixel.
    image.setDevicePixelRatio(1);
    QCOMPARE(image, placed);
}

void IconsTest::assetIconIsTheKindsSymbolInTheAccent()
{
    // The symbol, resizable and scaled to fit the icon's square: its ink as large as the square,
    // centred in it, in the accent colour.
    const WidgetDefinition definition = Catalog::find("analyticsGitHub");
    // The test is about a kind that names an asset; without one, the icon below would not exercise
    // what is meant here.
    QVERIFY(!definition.asset.isEmpty());
    QImage image = canvas(80);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    AssetIcon(definition, 28).paint(painter, QRectF(0, 0, 40, 40), ColorScheme::light);
    painter.end();
    const Ink ink = inkOf(image);
    // 28 points at ratio 2 make 56 pixels. Only the longer side has to reach that, since a symbol
    // that isn't square is scaled to fit without being stretched.
    QVERIFY2(std::abs(std::max(ink.bounds.width(), ink.bounds.height()) - 56) <= 2,
             qPrintable(QString("%1 x %2").arg(ink.bounds.width()).arg(ink.bounds.height())));
    // The 40-point square is 80 pixels wide, so its middle is at pixel 40; the next line asks the
    // same of the height.
    QVERIFY(std::abs(QRectF(ink.bounds).center().x() - 40) <= 1.5);
    QVERIFY(std::abs(QRectF(ink.bounds).center().y() - 40) <= 1.5);
    const QColor accent = ThemeColor::electric().resolve(ColorScheme::light);
    // Reads the pixel in the middle of the ink, so this symbol has to be solid there. A symbol
    // with a hole in its centre would fail even in the right colour.
    QCOMPARE(image.pixelColor(ink.bounds.center()).rgb(), accent.rgb());
}

void IconsTest::aSymbolMeasuresItsSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("points");
    // Symbols whose ink spans their full height, at the sizes the views set them.
    QTest::newRow("check mark, 11 points") << "checkmark.circle.fill" << 11.0;
    QTest::newRow("circle, 13 points") << "circle" << 13.0;
    QTest::newRow("display, 44 points") << "display" << 44.0;
    QTest::newRow("information, 20 points") << "info.circle" << 20.0;
}

// Drawn at a point size, a symbol's ink is as tall as the em of text of that size, measured at
// twice the density; shown as a picture, its frame is as tall as its ink.
void IconsTest::aSymbolMeasuresItsSize()
{
    QFETCH(QString, name);
    QFETCH(double, points);
    const QFont text
        = Theme::font(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard);
    // The expected height comes from the font that text really gets: QFontInfo reports the size of
    // the matched font, and the comparison below stops the test if that is not the size requested.
    // For 11 points the em must be 22 pixels.
    QFont sized = text;
    sized.setPixelSize(int(points));
    const int em = 2 * QFontInfo(sized).pixelSize();
    QCOMPARE(em, int(2 * points));

    // The side of the box to draw into, which is not the point size itself: side() converts from
    // one to the other so that the ink, not the box, comes out as tall as the em.
    const double side = SymbolCatalog::side(points);
    // Eight extra pixels leave a margin of 2 points, or 4 pixels, on either side of the box, so
    // ink that spills over its edge is measured rather than cut off.
    QImage image = canvas(int(std::ceil(side * 2)) + 8);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    SymbolCatalog::shared().draw(painter, QRectF(2, 2, side, side), name, Qt::black);
    painter.end();
    const int height = inkOf(image).bounds.height();
    QVERIFY2(std::abs(height - em) <= 2,
             qPrintable(QString("%1 pixels for an em of %2").arg(height).arg(em)));

    const SymbolImage picture(name, points, ThemeColor::primary());
    QVERIFY2(std::abs(picture.sizeHint().height() - points) <= 1,
             qPrintable(QString::number(picture.sizeHint().height())));
}

// Regular has no row because it is the weight the others are measured against; its gain would be 1
// and fail the check that text gets heavier.
void IconsTest::aHeavierSymbolIsBoldAsTextIs_data()
{
    QTest::addColumn<Theme::TextWeight>("weight");
    QTest::newRow("medium") << Theme::TextWeight::medium;
    QTest::newRow("semibold") << Theme::TextWeight::semibold;
    QTest::newRow("bold") << Theme::TextWeight::bold;
}

// A symbol set in a heavier weight keeps its size and thickens its strokes as text of that weight
// thickens its stems.
void IconsTest::aHeavierSymbolIsBoldAsTextIs()
{
    QFETCH(Theme::TextWeight, weight);
    constexpr int pixels = 240;
    // The first run of ink along a row: a stroke's width across it.
    const auto firstRun = [](const QImage &image, int y) {
        // Stays -1 until the first inked pixel, so clear pixels to the left of the stroke don't
        // end the run.
        int start = -1;
        for (int x = 0; x < image.width(); ++x) {
            const bool inked = qAlpha(image.pixel(x, y)) > 128;
            if (inked && start < 0) {
                start = x;
            } else if (!inked && start >= 0) {
                return x - start;
            }
        }
        // Reached when the row has no ink, or when the run touches the right edge and so never
        // ends. Pictures measured here need a clear last column.
        return 0;
    };
    // An arm of the cross, a quarter of the way down, crossed at 45 degrees.
    const auto symbolStroke = [&](Theme::TextWeight weight, QRect &bounds) {
        const QImage image = SymbolCatalog::shared().render("xmark", pixels, Qt::black, weight);
        bounds = inkOf(image).bounds;
        // A row crosses a 45-degree stroke along a slant that is longer than its width by the
        // square root of 2, so a run of 28 pixels means a stroke of about 19.8. A quarter of the
        // way down the two arms are still apart, and the first run is the left one alone. The
        // bounds go back to the caller for the size check.
        return firstRun(image, bounds.top() + bounds.height() / 4) / std::sqrt(2.0);
    };
    // The stem of an l, halfway down.
    const auto textStem = [&](Theme::TextWeight weight) {
        QFont font = Theme::font(Theme::TextSize::body, weight, Theme::TextFace::standard);
        // Half the canvas's height, which leaves the letter clear of the edges, as firstRun()
        // needs.
        font.setPixelSize(pixels / 2);
        QImage image = canvas(pixels);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, pixels, pixels), Qt::AlignCenter, "l");
        painter.end();
        const QRect ink = inkOf(image).bounds;
        // Returned as a double so that the gain is a fractional ratio: stems of 15 and 12 pixels
        // give 1.25, where whole numbers would give 1.
        return double(firstRun(image, ink.center().y()));
    };
    QRect regularBounds;
    QRect boldBounds;
    const double regular = symbolStroke(Theme::TextWeight::regular, regularBounds);
    const double bold = symbolStroke(weight, boldBounds);
    // Heavier strokes must grow within the symbol's outline: the ink may differ from the regular
    // one by 2 of the 240 pixels each way.
    QVERIFY2(std::abs(boldBounds.width() - regularBounds.width()) <= 2
                 && std::abs(boldBounds.height() - regularBounds.height()) <= 2,
             qPrintable(QString("bold %1 x %2, regular %3 x %4")
                            .arg(boldBounds.width())
                            .arg(boldBounds.height())
                            .arg(regularBounds.width())
                            .arg(regularBounds.height())));
    // Ratios are compared, not widths, because the cross and the letter have strokes of different
    // thickness to begin with.
    const double symbolGain = bold / regular;
    const double textGain = textStem(weight) / textStem(Theme::TextWeight::regular);
    // Makes sure the font has a visibly heavier face for this weight. With a gain near 1, the
    // comparison that follows would pass for a symbol that ignores weight.
    QVERIFY2(textGain > 1.1, qPrintable(QString::number(textGain)));
    // The tolerance is relative to the text's gain: if the stem grows 1.5 times, the symbol's
    // stroke may grow between 1.32 and 1.68 times.
    QVERIFY2(std::abs(symbolGain - textGain) <= 0.12 * textGain,
             qPrintable(
                 QString("the symbol's stroke gains %1, the text's stem %2").arg(symbolGain).arg(textGain)));
}

// One pixel each of red, green, blue, white and clear shows how the channels are weighted: green
// counts most and blue least. The three greys, 54, 182 and 19, add up to 255, which agrees with
// white staying white.
void IconsTest::greyCopy()
{
    QImage icon(5, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(255, 0, 0, 255));
    icon.setPixel(1, 0, qRgba(0, 255, 0, 255));
    icon.setPixel(2, 0, qRgba(0, 0, 255, 255));
    icon.setPixel(3, 0, qRgba(255, 255, 255, 255));
    icon.setPixel(4, 0, qRgba(0, 0, 0, 0));
    const std::optional<QImage> grey = StyledAppIcon::grayscale(icon);
    // Must come before the optional is dereferenced; on failure QVERIFY returns from the test.
    QVERIFY(grey);
    // Brought to a known format, so the comparisons don't depend on the one the grey copy is
    // stored in.
    const QImage plain = grey->convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(plain.pixel(0, 0), qRgba(54, 54, 54, 255));
    QCOMPARE(plain.pixel(1, 0), qRgba(182, 182, 182, 255));
    QCOMPARE(plain.pixel(2, 0), qRgba(19, 19, 19, 255));
    QCOMPARE(plain.pixel(3, 0), qRgba(255, 255, 255, 255));
    // Only the alpha is compared, since the colour of a fully clear pixel can't be seen.
    QCOMPARE(qAlpha(plain.pixel(4, 0)), 0);
}

void IconsTest::greyCopyRefusesHugePictures()
{
    QVERIFY(!StyledAppIcon::grayscale(QImage()));
    // Refused for its length alone, as it holds just 4097 pixels. The next picture has sides
    // within that length but 4,196,352 pixels, slightly more than the 4,194,304 of the 2048 by
    // 2048 one, which is accepted.
    QVERIFY(!StyledAppIcon::grayscale(QImage(4097, 1, QImage::Format_ARGB32)));
    QVERIFY(!StyledAppIcon::grayscale(QImage(2049, 2048, QImage::Format_ARGB32)));
    QVERIFY(StyledAppIcon::grayscale(QImage(2048, 2048, QImage::Format_ARGB32)));

    // Too large for a grey copy: a monochrome icon is drawn in colour.
    QImage huge(2049, 2049, QImage::Format_ARGB32);
    huge.fill(qRgb(255, 0, 0));
    StyledAppIcon icon(huge, "monochrome");
    QImage image = canvas(16);
    QPainter painter(&image);
    icon.paint(painter, QRectF(0, 0, 16, 16));
    painter.end();
    // Pure red shows that the original was painted: a grey copy of red would have 54 in both
    // channels, as in greyCopy().
    QCOMPARE(qRed(image.pixel(8, 8)), 255);
    QCOMPARE(qGreen(image.pixel(8, 8)), 0);
}

// Only auto follows the scheme passed in. The styles default and monochrome resolve to light under
// a dark scheme, and dark stays dark under a light one.
void IconsTest::iconAppearance()
{
    QVERIFY(StyledAppIcon::appearance("default", ColorScheme::dark) == ColorScheme::light);
    QVERIFY(StyledAppIcon::appearance("monochrome", ColorScheme::dark) == ColorScheme::light);
    QVERIFY(StyledAppIcon::appearance("auto", ColorScheme::dark) == ColorScheme::dark);
    QVERIFY(StyledAppIcon::appearance("auto", ColorScheme::light) == ColorScheme::light);
    QVERIFY(StyledAppIcon::appearance("dark", ColorScheme::light) == ColorScheme::dark);
}

void IconsTest::iconIsFittedAndCentred()
{
    // A wide red icon in a square frame: whole, centred, with clear bands above and below.
    QImage wide(40, 20, QImage::Format_ARGB32);
    wide.fill(qRgb(255, 0, 0));
    StyledAppIcon icon(wide, "default");
    QImage image = canvas(40);
    QPainter painter(&image);
    icon.paint(painter, QRectF(0, 0, 40, 40));
    painter.end();
    // The width already fits at 40 pixels, so the 20 rows keep their height and the other 20 are
    // split into bands of 10 above and below.
    QCOMPARE(inkOf(image).bounds, QRect(0, 10, 40, 20));

    // The same icon object is updated instead of a new one being made, so this also shows that the
    // coloured picture painted before doesn't linger.
    icon.update(wide, "monochrome", ColorScheme::light);
    QVERIFY(icon.isMonochrome());
    QImage grey = canvas(40);
    QPainter greyPainter(&grey);
    icon.paint(greyPainter, QRectF(0, 0, 40, 40));
    greyPainter.end();
    // Pixel (20, 20) lies within the icon's rows, 10 to 29, and 54 is the grey that greyCopy()
    // expects for pure red.
    QCOMPARE(grey.pixel(20, 20), qRgba(54, 54, 54, 255));
}

// Creates the application object before the tests run, which the fonts and text drawing above
// require.
QTEST_MAIN(IconsTest)
#include "IconsTest.moc"
