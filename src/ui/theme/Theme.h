#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

// The design system every view draws with: a type scale of nine sizes, four weights and four
// faces, the desktop's named text styles, the tone of the surface a tile sits on, and the dock surface's
// accessibility treatment. The colours are ThemeColor's.
namespace Theme {

enum class TextSize
{
    micro,
    caption,
    body,
    heading,
    title,
    largeTitle,
    display,
    hero,
    giant,
};

enum class TextWeight
{
    regular,
    medium,
    semibold,
    bold,
};

// standard: the system face with proportional digits; numeric: the rounded face with digits of
// one width; rounded: the rounded face; mono: the monospaced face.
enum class TextFace
{
    standard,
    numeric,
    rounded,
    mono,
};

// The desktop's named text styles (title 2, caption 2, …), at the sizes of the desktop the design
// was drawn for: large title 26 points, title 2 17, title 3 15, headline 13 semibold, caption and
// caption 2 10. Unlike the type scale's steps they carry no letter spacing.
enum class NamedStyle
{
    largeTitle,
    title2,
    title3,
    headline,
    caption,
    caption2,
};

// The brightness of the surface a tile or preview is drawn on; views pick contrasting ink by it.
enum class Surface
{
    dark,
    light,
};

// How the dock surface and its outline are drawn under the desktop's accessibility settings.
struct SurfaceTreatment
{
    // Opaque, without blur, picture or translucency.
    bool solid = false;
    double borderWidth = 0.7;
    double borderOpacity = 0.18;

    bool operator==(const SurfaceTreatment &) const = default;

    static SurfaceTreatment of(bool reduceTransparency, bool increaseContrast);
};

// The gap between controls side by side or stacked where a view sets none of its own, in points.
// Layouts set it themselves rather than inherit their parent's or the style's.
inline constexpr int defaultSpacing = 8;

// The size step in points: 9, 11, 13, 16, 20, 26, 34, 44, 60.
double pointSize(TextSize size);
// The letter spacing that goes with a size step, in points.
double tracking(TextSize size);

// The face at the size step and weight, without letter spacing. Sizes are in device-independent
// pixels, so a point of the type scale is a point on every screen.
QFont font(TextSize size, TextWeight weight, TextFace face);
// font() with the letter spacing of the size step: how every text of the views is set.
QFont textFont(TextSize size, TextWeight weight, TextFace face);

// The named style's size in points, and its own weight: semibold for the headline, regular
// for the others.
double pointSize(NamedStyle style);
TextWeight weight(NamedStyle style);
// The named style in the face, at its own weight or at the one a view asks for.
QFont font(NamedStyle style, TextFace face = TextFace::standard);
QFont font(NamedStyle style, TextWeight weight, TextFace face = TextFace::standard);

// The font families behind the faces, in order of preference.
QStringList families(TextFace face);
// The font for `text`: asked for in its emoji presentation (it holds the selector U+FE0F), its
// emoji come from the colour emoji font even where the text face has a plain outline of them (a
// heart drawn as a white outline rather than a red heart).
QFont presenting(const QFont &font, const QString &text);

// Light for the dock styles "white" and "lightGlass", dark for every other text.
Surface surface(const QString &dockStyle);

// The application's icon: the program's own picture "Halvorn" from its resources, kept for the
// life of the process; never empty.
QIcon appIcon();
// Whether the program carries its picture "Halvorn", drawable, among its resources: whatever
// the desktop's icon theme holds, this is the picture it draws.
bool hasAppPicture();
// The icon of the SVG picture at `picture`, or, when there is none there, the desktop's generic
// application icon.
QIcon appIcon(const QString &picture);

} // namespace Theme
