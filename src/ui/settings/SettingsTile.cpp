/*
 * Lays out a row of parts that the caller adds through line(), and paints the tile's rounded fill
 * behind them.
 */
#include "ui/settings/SettingsTile.h"

#include "platform/painting/ContinuousCorners.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

SettingsTile::SettingsTile(int padding, double radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_line(new QHBoxLayout(this))
{
    m_line->setContentsMargins(padding, padding, padding, padding);
    m_line->setSpacing(Theme::defaultSpacing);
}

void SettingsTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = ContinuousCorners::roundedRect(QRectF(rect()), m_radius);
    // The scheme is read from the palette at each painting, so a change between light and dark
    // needs no stored colour to be updated.
    painter.fillPath(shape, ThemeColor::tile().resolve(Theme::scheme(palette())));
}
