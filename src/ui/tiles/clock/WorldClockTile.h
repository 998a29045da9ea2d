#pragma once

#include "platform/ColorSchemePreference.h"

#include <QDateTime>
#include <QRectF>
#include <QString>

class QPainter;

// Up to three rows, one per zone of a comma-separated list: the place, the time there and its
// offset from local time.
class WorldClockTile
{
public:
    WorldClockTile(QDateTime date, QString zones);

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    QDateTime m_date;
    QString m_zones;
};
