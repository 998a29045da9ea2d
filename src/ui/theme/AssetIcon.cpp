#include "ui/theme/AssetIcon.h"

#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/ThemeColor.h"

#include <algorithm>

AssetIcon::AssetIcon(WidgetDefinition definition, double size)
    : m_definition(std::move(definition))
    , m_size(size)
{
}

void AssetIcon::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const double side = std::min({ m_size, frame.width(), frame.height() });
    QRectF box(0, 0, side, side);
    box.moveCenter(frame.center());
    // Resizable and scaled to fit: the glyph's ink as large as the square lets it be.
    SymbolCatalog::shared().drawFitted(painter, box, m_definition.symbol,
                                       ThemeColor::electric().resolve(scheme));
}
