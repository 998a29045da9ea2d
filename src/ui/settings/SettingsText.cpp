/*
 * Builds the wrapping labels in two ways: without a colour, a textLabel() in the palette's
 * placeholder role; with one, a ToneLabel that is given the font separately.
 */
#include "ui/settings/SettingsText.h"

#include "ui/panels/sections/SectionKit.h"

namespace SettingsText {

namespace {

QLabel *muted(QLabel *label)
{
    // A role and not a fixed colour, so the text follows the palette when it changes.
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

QLabel *toned(const QString &text, const ThemeColor &color, const QFont &font, QWidget *parent)
{
    auto *label = new ToneLabel(text, color, parent);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// Has to name the same size, weight and face as the plain detail() below, or the two overloads
// would differ in more than colour.
QFont detailFont()
{
    return Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard);
}

} // namespace

QLabel *caption(const QString &text, QWidget *parent)
{
    return muted(textLabel(text, Theme::NamedStyle::caption, parent));
}

QLabel *caption(const QString &text, const ThemeColor &color, QWidget *parent)
{
    return toned(text, color, Theme::font(Theme::NamedStyle::caption), parent);
}

QLabel *detail(const QString &text, QWidget *parent)
{
    return muted(textLabel(text, Theme::TextSize::caption, Theme::TextWeight::regular,
                           Theme::TextFace::standard, parent));
}

QLabel *detail(const QString &text, const ThemeColor &color, QWidget *parent)
{
    return toned(text, color, detailFont(), parent);
}

} // namespace SettingsText
