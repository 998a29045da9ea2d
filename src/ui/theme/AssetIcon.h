#pragma once

#include "model/catalog/WidgetDefinition.h"
#include "platform/ColorSchemePreference.h"

#include <QRectF>

class QPainter;

// A widget kind's icon: the kind's symbol in the accent colour, scaled to fit a square `size`
// points wide. The program ships no brand pictures, so the symbol stands for every kind.
class AssetIcon
{
public:
    AssetIcon(WidgetDefinition definition, double size);

    // Draws the icon centred in the frame, at most `size` points wide.
    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    WidgetDefinition m_definition;
    double m_size;
};
