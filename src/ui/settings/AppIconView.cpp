/*
 * Draws the application's icon in a fixed square, taking it from the theme at each paint and
 * filling the widget's rectangle.
 */
#include "ui/settings/AppIconView.h"

#include "ui/theme/Theme.h"

#include <QPainter>

AppIconView::AppIconView(int side, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("Halvorn"));
}

void AppIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Theme::appIcon().paint(&painter, rect());
}
