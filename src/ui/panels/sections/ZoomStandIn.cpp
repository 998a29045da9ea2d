/*
 * Shows one line of plain text, the catalog's name for the zoomMeeting entry, and leaves the panel
 * argument unused.
 */
#include "ui/panels/sections/ZoomStandIn.h"

#include "model/catalog/Catalog.h"
#include "ui/theme/Theme.h"

using namespace Qt::StringLiterals;

ZoomStandIn::ZoomStandIn(WidgetPanel &, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(Theme::textFont(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    setText(Catalog::find(u"zoomMeeting"_s).name);
}
