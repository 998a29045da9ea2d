#include "ui/theme/ThemeColor.h"

#include <QImage>
#include <QWidget>
#include <array>

namespace {

QColor grey(double level, double alpha = 1)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

struct HueValues
{
    QRgb light;
    QRgb dark;
    // The dark scheme's hue as text: the bright hue where it reads at 4.5:1 or more on every dark
    // surface text is drawn on (windows, cards, tiles, up to the lightest shade of a button's
    // face, about #505052), a lighter shade of it where it does not.
    QRgb darkText;
};

// The light scheme's hues are deep enough to be read as text on a light surface: at least 4.5:1
// against the light tile's grey, more against the light windows. The dark scheme's are the
// bright ones.
constexpr std::array<HueValues, 13> hues { {
    { qRgb(186, 28, 28), qRgb(255, 69, 58), qRgb(255, 182, 174) }, // red
    { qRgb(160, 66, 0), qRgb(255, 159, 10), qRgb(255, 182, 69) }, // orange
    { qRgb(122, 86, 0), qRgb(255, 214, 10), qRgb(255, 214, 10) }, // yellow
    { qRgb(20, 108, 44), qRgb(48, 209, 88), qRgb(96, 220, 126) }, // green
    { qRgb(0, 106, 100), qRgb(99, 230, 226), qRgb(99, 230, 226) }, // mint
    { qRgb(16, 104, 124), qRgb(64, 200, 224), qRgb(102, 211, 230) }, // teal
    { qRgb(0, 102, 143), qRgb(100, 210, 255), qRgb(100, 210, 255) }, // cyan
    { qRgb(0, 92, 200), qRgb(10, 132, 255), qRgb(147, 201, 255) }, // blue
    { qRgb(80, 78, 200), qRgb(94, 92, 230), qRgb(192, 191, 245) }, // indigo
    { qRgb(136, 56, 176), qRgb(191, 90, 242), qRgb(226, 179, 249) }, // purple
    { qRgb(186, 22, 66), qRgb(255, 55, 95), qRgb(255, 175, 191) }, // pink
    { qRgb(116, 90, 62), qRgb(172, 142, 104), qRgb(210, 194, 173) }, // brown
    { qRgb(96, 96, 101), qRgb(142, 142, 147), qRgb(196, 196, 199) }, // gray
} };

bool isAlphanumeric(QChar c)
{
    return c.isLetterOrNumber();
}

} // namespace

ThemeColor::ThemeColor(const QColor &color)
    : m_light(color)
    , m_dark(color)
{
}

ThemeColor::ThemeColor(const QColor &light, const QColor &dark)
    : m_light(light)
    , m_dark(dark)
{
}

ThemeColor ThemeColor::withAlpha(double alpha) const
{
    QColor light = m_light;
    QColor dark = m_dark;
    light.setAlphaF(float(light.alphaF() * alpha));
    dark.setAlphaF(float(dark.alphaF() * alpha));
    return { light, dark };
}

ThemeColor ThemeColor::primary()
{
    return { QColor(0, 0, 0), QColor(255, 255, 255) };
}

ThemeColor ThemeColor::muted()
{
    // Light secondary text stays readable on the light tile and on cards (4.5:1 and more).
    return { QColor(60, 60, 67, 204), QColor(235, 235, 245, 153) };
}

ThemeColor ThemeColor::canvas()
{
    return { QColor::fromRgbF(0.96f, 0.96f, 0.975f), QColor::fromRgbF(0.16f, 0.16f, 0.175f) };
}

ThemeColor ThemeColor::settingsBackground()
{
    return { grey(0.97), grey(0.122) };
}

ThemeColor ThemeColor::settingsSidebar()
{
    return { grey(0.93), grey(0.176) };
}

ThemeColor ThemeColor::tile()
{
    return primary().withAlpha(0.045);
}

ThemeColor ThemeColor::electric()
{
    // A deeper blue in the light scheme, where the accent is ink: symbols and text on light
    // surfaces, and white text on a selection.
    return { QColor(0, 92, 200), QColor::fromRgbF(0, 0.48f, 1) };
}

ThemeColor ThemeColor::electricText()
{
    return { electric().resolve(ColorScheme::light), QColor(112, 178, 255) };
}

ThemeColor ThemeColor::redText()
{
    return hueText(Hue::red);
}

ThemeColor ThemeColor::hue(Hue hue)
{
    const HueValues &values = hues[static_cast<size_t>(hue)];
    return { QColor::fromRgb(values.light), QColor::fromRgb(values.dark) };
}

ThemeColor ThemeColor::hueText(Hue hue)
{
    const HueValues &values = hues[static_cast<size_t>(hue)];
    return { QColor::fromRgb(values.light), QColor::fromRgb(values.darkText) };
}

QColor ThemeColor::fromHex(const QString &text)
{
    const QColor fallback = QColor::fromRgb(0x00, 0xA8, 0xFF);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !isAlphanumeric(text.at(begin))) {
        ++begin;
    }
    while (end > begin && !isAlphanumeric(text.at(end - 1))) {
        --end;
    }
    if (begin == end) {
        return fallback;
    }
    bool ok = false;
    // toULongLong refuses a sign, blanks and any character that is not a hex digit, and
    // numbers past 64 bits; a "0x" prefix it would accept is refused here.
    const QStringView digits = QStringView(text).sliced(begin, end - begin);
    for (const QChar c : digits) {
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex) {
            return fallback;
        }
    }
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok) {
        return fallback;
    }
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

namespace Theme {

QPalette palette(ColorScheme scheme)
{
    const auto color = [scheme](const ThemeColor &themeColor) { return themeColor.resolve(scheme); };
    const bool dark = scheme == ColorScheme::dark;
    const QColor base = dark ? QColor(30, 30, 32) : QColor(255, 255, 255);
    const QColor button = dark ? QColor(58, 58, 60) : QColor(229, 229, 234);

    QPalette result;
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        result.setColor(group, QPalette::Window, color(ThemeColor::canvas()));
        result.setColor(group, QPalette::WindowText, color(ThemeColor::primary()));
        result.setColor(group, QPalette::Base, base);
        result.setColor(group, QPalette::AlternateBase, dark ? QColor(44, 44, 46) : QColor(242, 242, 247));
        result.setColor(group, QPalette::Text, color(ThemeColor::primary()));
        result.setColor(group, QPalette::PlaceholderText, color(ThemeColor::muted()));
        result.setColor(group, QPalette::Button, button);
        result.setColor(group, QPalette::ButtonText, color(ThemeColor::primary()));
        result.setColor(group, QPalette::BrightText, dark ? QColor(0, 0, 0) : QColor(255, 255, 255));
        result.setColor(group, QPalette::Highlight, color(ThemeColor::electric()));
        result.setColor(group, QPalette::HighlightedText, QColor(255, 255, 255));
        result.setColor(group, QPalette::Link, color(ThemeColor::electricText()));
        result.setColor(group, QPalette::ToolTipBase, base);
        result.setColor(group, QPalette::ToolTipText, color(ThemeColor::primary()));
        result.setColor(group, QPalette::Light, dark ? QColor(72, 72, 74) : QColor(255, 255, 255));
        result.setColor(group, QPalette::Midlight, dark ? QColor(58, 58, 60) : QColor(242, 242, 247));
        result.setColor(group, QPalette::Mid, dark ? QColor(44, 44, 46) : QColor(199, 199, 204));
        result.setColor(group, QPalette::Dark, dark ? QColor(28, 28, 30) : QColor(142, 142, 147));
        result.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    const QColor disabledText = color(ThemeColor::muted());
    result.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    result.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    result.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    return result;
}

ColorScheme scheme(const QPalette &palette)
{
    return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness()
        ? ColorScheme::dark
        : ColorScheme::light;
}

QColor controlInk(const QWidget &control, const QColor &enabled)
{
    if (control.isEnabled()) {
        return enabled;
    }
    QColor ink = control.palette().color(QPalette::Disabled, QPalette::ButtonText);
    if (ink == enabled) {
        ink.setAlphaF(ink.alphaF() / 2);
    }
    return ink;
}

void makeGrey(QImage &image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32
        && image.format() != QImage::Format_RGB32) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const uint level
                = (54 * uint(qRed(pixel)) + 183 * uint(qGreen(pixel)) + 19 * uint(qBlue(pixel)) + 128) >> 8;
            line[x] = qRgba(int(level), int(level), int(level), qAlpha(pixel));
        }
    }
}

} // namespace Theme
