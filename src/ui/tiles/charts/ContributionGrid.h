#pragma once

#include "platform/ColorSchemePreference.h"

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// The heat map of daily contribution counts: small green squares, seven to a column, filled
// from the top-left corner in the order given, stronger for larger counts. It knows nothing
// of dates and takes the size its caller gives it.
class ContributionGrid
{
public:
    explicit ContributionGrid(QList<double> values);

    void paint(QPainter &painter, const QRectF &rect, ColorScheme scheme) const;
    // What a screen reader says of the grid.
    static QString accessibleLabel();

private:
    QList<double> m_values;
};
