/*
 * Draws a widget's icon with a grid of its action symbols to the right, the pair centred in the
 * frame. The definition and the actions are looked up by kind once, at construction, and paint()
 * derives the grid from the number of actions.
 */
#include "ui/tiles/studio/StudioTile.h"

#include "model/catalog/Catalog.h"
#include "ui/theme/AssetIcon.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <algorithm>

namespace {

constexpr double iconSize = 22;
constexpr double spacing = 14;
constexpr int columns = 3;
constexpr double cellWidth = 22;
constexpr double cellHeight = 18;
constexpr double columnSpacing = 10;
constexpr double rowSpacing = 10;
const double symbolSide = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));

} // namespace

StudioTile::StudioTile(const DockWidget &widget, QObject *parent)
    : TileView(parent)
    , m_definition(Catalog::find(widget.kind))
    , m_actions(StudioLinks::actions(widget.kind))
{
}

void StudioTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    // Rounds up so a part-filled row counts: 6 actions give 2 rows, 7 give 3 and none give 0.
    const int rows = (int(m_actions.size()) + columns - 1) / columns;
    const double gridWidth = columns * cellWidth + (columns - 1) * columnSpacing;
    // Without the clamp, an empty list would give a height of -10. Two rows give 2 × 18 + 10 = 46.
    const double gridHeight = rows * cellHeight + std::max(rows - 1, 0) * rowSpacing;
    // The grid is 3 × 22 + 2 × 10 = 86 wide, so with the icon and gap the whole is 122 and starts
    // 61 left of the centre.
    const double left = frame.center().x() - (iconSize + spacing + gridWidth) / 2;

    AssetIcon(m_definition, iconSize)
        .paint(painter, QRectF(left, frame.center().y() - iconSize / 2, iconSize, iconSize), scheme);

    const QPointF origin(left + iconSize + spacing, frame.center().y() - gridHeight / 2);
    const QColor ink = ThemeColor::primary().resolve(scheme);
    for (int i = 0; i < int(m_actions.size()); ++i) {
        const QRectF cell(origin.x() + (i % columns) * (cellWidth + columnSpacing),
                          origin.y() + (i / columns) * (cellHeight + rowSpacing), cellWidth, cellHeight);
        QRectF box(0, 0, symbolSide, symbolSide);
        box.moveCenter(cell.center());
        SymbolCatalog::shared().draw(painter, box, m_actions.at(i).symbol, ink);
    }
}
