/*
 * Turns the steps of the type scale into sizes and fonts, and finds the application's icon. Sizes
 * and spacings come from tables indexed by the enums' values, so an enum and its table must change
 * together. The font() overloads and textFont() build through makeFont(), and textFont() adds the
 * letter spacing. appIcon() with a path tries that picture, then the desktop's icons, then a
 * painted square; the one without keeps its first result.
 */
#include "ui/theme/Theme.h"

#include "ui/theme/PngIconEngine.h"
#include "ui/theme/ThemeColor.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <array>

using namespace Qt::StringLiterals;

namespace Theme {

namespace {

// In the order of TextSize, as is the next table: body is index 2, so 13 with no spacing.
constexpr std::array<double, 9> pointSizes { 9, 11, 13, 16, 20, 26, 34, 44, 60 };
constexpr std::array<double, 9> trackings { 0.3, 0.2, 0, 0, -0.2, -0.4, -0.6, -0.9, -1.2 };
// Large title, title 2, title 3, headline, caption, caption 2.
constexpr std::array<double, 6> namedSizes { 26, 17, 15, 13, 10, 10 };

QFont::Weight qtWeight(TextWeight weight)
{
    switch (weight) {
    case TextWeight::regular:
        return QFont::Normal;
    case TextWeight::medium:
        return QFont::Medium;
    case TextWeight::semibold:
        return QFont::DemiBold;
    case TextWeight::bold:
        return QFont::Bold;
    }
    // Reached only by a value outside the enum.
    return QFont::Normal;
}

QFont makeFont(double points, TextWeight weight, TextFace face)
{
    QFont font;
    font.setFamilies(families(face));
    // The tables hold whole numbers, so the cast loses nothing; a step of 9.5 would be set at 9.
    font.setPixelSize(static_cast<int>(points));
    font.setWeight(qtWeight(weight));
    // Guides the choice of a substitute when none of the listed families is installed.
    font.setStyleHint(face == TextFace::mono ? QFont::Monospace : QFont::SansSerif);
    font.setKerning(true);
    return font;
}

} // namespace

SurfaceTreatment SurfaceTreatment::of(bool reduceTransparency, bool increaseContrast)
{
    SurfaceTreatment treatment;
    treatment.solid = reduceTransparency || increaseContrast;
    treatment.borderWidth = increaseContrast ? 1.5 : 0.7;
    // Increased contrast wins when both settings are on: 0.9 with a border of 1.5. Reduced
    // transparency alone gives 0.35 and leaves the border at 0.7.
    treatment.borderOpacity = increaseContrast ? 0.9 : (reduceTransparency ? 0.35 : 0.18);
    return treatment;
}

double pointSize(TextSize size)
{
    return pointSizes[static_cast<size_t>(size)];
}

double tracking(TextSize size)
{
    return trackings[static_cast<size_t>(size)];
}

QFont font(TextSize size, TextWeight weight, TextFace face)
{
    return makeFont(pointSize(size), weight, face);
}

QFont textFont(TextSize size, TextWeight weight, TextFace face)
{
    QFont font = makeFont(pointSize(size), weight, face);
    // Absolute spacing is in pixels, as the font's size is: largeTitle is 26 with -0.4 after each
    // letter.
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking(size));
    return font;
}

double pointSize(NamedStyle style)
{
    return namedSizes[static_cast<size_t>(style)];
}

TextWeight weight(NamedStyle style)
{
    return style == NamedStyle::headline ? TextWeight::semibold : TextWeight::regular;
}

QFont font(NamedStyle style, TextFace face)
{
    return font(style, weight(style), face);
}

QFont font(NamedStyle style, TextWeight weight, TextFace face)
{
    return makeFont(pointSize(style), weight, face);
}

QStringList families(TextFace face)
{
    // The rounded face's digits all have one advance, which the numeric face needs. Emoji come
    // in colour from the emoji font before any other font offers a plain outline of them.
    switch (face) {
    case TextFace::standard:
        return { u"Inter"_s, u"Noto Color Emoji"_s, u"DejaVu Sans"_s };
    case TextFace::numeric:
    case TextFace::rounded:
        return { u"NanumSquareRound"_s, u"Inter"_s, u"Noto Color Emoji"_s, u"DejaVu Sans"_s };
    case TextFace::mono:
        return { u"JetBrains Mono"_s, u"DejaVu Sans Mono"_s };
    }
    return {};
}

QFont presenting(const QFont &font, const QString &text)
{
    const QString emoji = u"Noto Color Emoji"_s;
    if (!text.contains(QChar(0xFE0F))) {
        return font;
    }
    QStringList wanted = font.families();
    // Taken out first so that the family is not listed twice. The standard face becomes emoji,
    // Inter, DejaVu Sans; the mono face, which has no emoji family, gains one.
    wanted.removeAll(emoji);
    wanted.prepend(emoji);
    QFont presented = font;
    presented.setFamilies(wanted);
    return presented;
}

Surface surface(const QString &dockStyle)
{
    // The match is exact and case-sensitive, so an empty or unknown style counts as dark.
    return dockStyle == "white"_L1 || dockStyle == "lightGlass"_L1 ? Surface::light : Surface::dark;
}

QIcon appIcon(const QString &picture)
{
    // A file that exists but does not parse as SVG is passed over too, as it would give an icon
    // that draws nothing.
    if (QFile::exists(picture) && QSvgRenderer(picture).isValid()) {
        return QIcon(picture);
    }
    QMap<int, QString> files;
    for (const int side : { 16, 22, 24, 32, 48, 64, 256, 512 }) {
        const QString file = QStandardPaths::locate(
            QStandardPaths::GenericDataLocation,
            u"icons/Adwaita/%1x%1/mimetypes/application-x-executable.png"_s.arg(side));
        // Sizes the theme lacks are left out, so the map holds only files that were found, keyed
        // by side.
        if (!file.isEmpty()) {
            files.insert(side, file);
        }
    }
    if (!files.isEmpty()) {
        // The icon takes ownership of the engine.
        return QIcon(new PngIconEngine(files));
    }
    // No icon theme on this machine: a plain rounded square in the accent colour.
    QImage square(128, 128, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The scheme is fixed because the square is painted once and does not follow later changes.
    painter.setBrush(ThemeColor::electric().resolve(ColorScheme::light));
    painter.drawRoundedRect(QRectF(8, 8, 112, 112), 26, 26);
    // Painting must end before the image is turned into a pixmap.
    painter.end();
    return QIcon(QPixmap::fromImage(square));
}

namespace {

const QString appPicture = u":/halvorn/theme/Halvorn.svg"_s;

} // namespace

QIcon appIcon()
{
    // Made on the first call, which needs a running QApplication because the fallback creates a
    // pixmap. Icons installed later are not picked up.
    static const QIcon icon = appIcon(appPicture);
    return icon;
}

bool hasAppPicture()
{
    // Parses the picture anew on each call and does not touch the kept icon, which may be a
    // fallback.
    return QSvgRenderer(appPicture).isValid();
}

} // namespace Theme
