#pragma once

#include "platform/ColorSchemePreference.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

// A colour of the design system. Most colours differ between the light and the dark scheme, so
// a ThemeColor is resolved for the scheme it is drawn in; a colour made from a QColor is the
// same in both.
class ThemeColor
{
public:
    // The desktop's standard hues: deep in the light scheme, where they are ink on a light
    // surface, bright in the dark one.
    enum class Hue
    {
        red,
        orange,
        yellow,
        green,
        mint,
        teal,
        cyan,
        blue,
        indigo,
        purple,
        pink,
        brown,
        gray,
    };

    // Implicit, so that a fixed colour can stand wherever a theme colour does.
    ThemeColor(const QColor &color);
    ThemeColor(const QColor &light, const QColor &dark);

    QColor resolve(ColorScheme scheme) const { return scheme == ColorScheme::dark ? m_dark : m_light; }
    ThemeColor withAlpha(double alpha) const;

    bool operator==(const ThemeColor &) const = default;

    // Text and symbols: black in the light scheme, white in the dark one.
    static ThemeColor primary();
    // Secondary text everywhere.
    static ThemeColor muted();
    // Background of the secondary windows.
    static ThemeColor canvas();
    static ThemeColor settingsBackground();
    static ThemeColor settingsSidebar();
    // The faint fill of cards, fields and rows.
    static ThemeColor tile();
    // The accent blue: the active profile tab, widget symbols, selection and highlights; deeper
    // in the light scheme.
    static ThemeColor electric();
    // A hue for shapes: fills, rings, lines, charts and symbols that stand alone.
    static ThemeColor hue(Hue hue);
    // A hue as text, and as the symbol that goes with a text of that hue: the light scheme's hue
    // as it is; in the dark scheme a lighter shade where the bright hue does not read at 4.5:1 on
    // the dark windows, cards, tiles and buttons.
    static ThemeColor hueText(Hue hue);
    // The accent and the red as text (links, a disabled prominent button's title, destructive
    // buttons, failures): the light scheme's are electric's and the red hue's; the dark scheme's
    // are lighter, so that they read at 4.5:1 or more on the dark windows, cards and buttons,
    // where the bright ones do not.
    static ThemeColor electricText();
    static ThemeColor redText();

    // A colour from hexadecimal text such as "#00A8FF": characters that are neither letters nor
    // digits are dropped from both ends, the rest is read as one unsigned 64-bit hexadecimal
    // number whose low 24 bits are red, green and blue. Empty or unreadable text gives #00A8FF.
    static QColor fromHex(const QString &text);

private:
    QColor m_light;
    QColor m_dark;
};

namespace Theme {

// The widget palette of a scheme, so that the scheme reaches every view below the widget it is
// set on.
QPalette palette(ColorScheme scheme);
// The scheme a palette was made for: dark when its text is lighter than its window.
ColorScheme scheme(const QPalette &palette);

// A control the program draws itself looks disabled as the platform's own do: its text and
// symbols take the scheme's disabled ink (the palette's disabled button text), and what it shows
// in other colours (pictures, swatches, accent fills) is drawn at this opacity.
inline constexpr double disabledOpacity = 0.45;
// The ink for text or a symbol the control draws in `enabled` while it can be used: while it
// cannot, the disabled ink, faded to half where `enabled` is that ink already, so that the two
// states never look alike.
QColor controlInk(const QWidget &control, const QColor &enabled);

// The same picture in greys: each pixel's red, green and blue become
// (54 red + 183 green + 19 blue + 128) / 256, alpha stays. Works on premultiplied pixels too.
void makeGrey(QImage &image);

} // namespace Theme
