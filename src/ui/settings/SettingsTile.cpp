#include "ui/settings/SettingsTile.h"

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
}

void SettingsTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(shape, ThemeColor::tile().resolve(Theme::scheme(palette())));
}
