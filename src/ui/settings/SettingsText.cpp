#include "ui/settings/SettingsText.h"

#include "ui/panels/sections/SectionKit.h"

namespace SettingsText {

QLabel *caption(const QString &text, QWidget *parent)
{
    QLabel *label = textLabel(text, Theme::TextSize::caption, Theme::TextWeight::regular,
                              Theme::TextFace::standard, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

QLabel *caption(const QString &text, const ThemeColor &color, QWidget *parent)
{
    auto *label = new ToneLabel(text, color, parent);
    label->setFont(
        Theme::textFont(Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard));
    label->setWordWrap(true);
    return label;
}

} // namespace SettingsText
