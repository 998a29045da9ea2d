/*
 * Fixes the widget at one point across its orientation and lets it expand along it, then fills it
 * with a colour resolved from the widget's palette at each paint, so none is stored.
 */
#include "ui/theme/DividerLine.h"

#include "ui/theme/Theme.h"

#include <QPainter>

DividerLine::DividerLine(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

ThemeColor DividerLine::color()
{
    return ThemeColor::primary().withAlpha(0.1);
}

void DividerLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), color().resolve(Theme::scheme(palette())));
}
