#include "ui/system/TemperatureTile.h"

#include "services/system/SystemTemperature.h"

TemperatureTile::TemperatureTile(SystemTemperature &sensor, bool chart, QObject *parent)
    : BasicTile(QStringLiteral("Temperature"), QStringLiteral("thermometer.medium"),
                ThemeColor::hue(ThemeColor::Hue::orange), parent)
    , m_chart(chart)
{
    connect(&sensor, &SystemTemperature::changed, this, &TileView::changed);
}
