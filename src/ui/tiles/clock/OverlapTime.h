#pragma once

#include "platform/ColorSchemePreference.h"

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// The time of a zone in large digits that overlap their neighbours, in two alternating colours.
class OverlapTime
{
public:
    OverlapTime(QDateTime date, std::optional<QString> zone);

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    QDateTime m_date;
    std::optional<QString> m_zone;
};
