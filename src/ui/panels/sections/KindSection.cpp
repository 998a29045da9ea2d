#include "ui/panels/sections/KindSection.h"

#include "model/Catalog.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/theme/Theme.h"

KindSection::KindSection(WidgetPanel &panel, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    setText(Catalog::find(panel.widget().kind).name);
}
