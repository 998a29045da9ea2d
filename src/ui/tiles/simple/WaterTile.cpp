/*
 * Stacks a drop symbol, a count line and a unit label, centred as one block in the frame. The
 * count line is composed once in the constructor from the store's count for this widget and the
 * goal derived from the same widget. After that paint() needs nothing from the store, and a new
 * count does not alter an existing tile's text.
 */
#include "ui/tiles/simple/WaterTile.h"

#include "model/faces/TileCaptions.h"
#include "store/AppStore.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetContext.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double waterSpacing = 2;
// The drop takes the size of plain body text.
const double waterSymbolSide = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
const TextStyle waterCountStyle { Theme::TextSize::heading, Theme::TextWeight::bold,
                                  Theme::TextFace::numeric };
const TextStyle unitStyle { Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard };

} // namespace

WaterTile::WaterTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_line(TileCaptions::waterLine(context.store->waterCount(context.widget),
                                     TileCaptions::waterGoal(context.widget)))
{
}

void WaterTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const double countHeight = waterCountStyle.lineHeight();
    const double unitHeight = unitStyle.lineHeight();
    // The two gaps belong to the block's height. With a symbol of 16 and lines of 20 and 12, the
    // block is 16 + 20 + 12 + 4 = 52 high and starts 26 above the centre.
    const double top
        = frame.center().y() - (waterSymbolSide + countHeight + unitHeight + 2 * waterSpacing) / 2;

    const QRectF symbolBox(frame.center().x() - waterSymbolSide / 2, top, waterSymbolSide, waterSymbolSide);
    SymbolCatalog::shared().draw(painter, symbolBox, u"drop.fill"_s,
                                 ThemeColor::hue(ThemeColor::Hue::cyan).resolve(scheme));
    // Each row is placed from the bottom of the one before, so a row's height or gap must change
    // here and in the sum for top alike.
    const double countTop = symbolBox.bottom() + waterSpacing;
    waterCountStyle.drawLine(painter, QRectF(frame.left(), countTop, frame.width(), countHeight), m_line,
                             ThemeColor::primary().resolve(scheme));
    unitStyle.drawLine(painter,
                       QRectF(frame.left(), countTop + countHeight + waterSpacing, frame.width(), unitHeight),
                       u"glasses"_s, ThemeColor::muted().resolve(scheme));
}
