/*
 * Shows one fixed, wrapping line of plain text; the panel argument is unused, so the hint never
 * depends on the widget.
 */
#include "ui/panels/sections/HintSection.h"

#include "ui/theme/Theme.h"

using namespace Qt::StringLiterals;

HintSection::HintSection(WidgetPanel &, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    setText(u"Adjust this widget from its settings."_s);
}
