/*
 * Draws a fixed row of four symbols centred in the frame. The accent is read from the store once,
 * at construction, and resolved against the colour scheme at each paint.
 */
#include "ui/tiles/simple/TogglesTile.h"

#include "ui/theme/SymbolCatalog.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr double togglesSpacing = 16;
const double togglesSymbolSide = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::heading));
const std::array<QString, 4> togglesSymbols { u"wifi"_s, u"sun.max.fill"_s,
                                              u"dot.radiowaves.left.and.right"_s, u"moon.zzz.fill"_s };

} // namespace

TogglesTile::TogglesTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_accent(BasicTile::accent(*context.store))
{
}

void TogglesTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    // There is one gap fewer than there are symbols. With a side of 20 the row is 4 × 20 + 3 × 16
    // = 128 wide, so it starts 64 left of the centre.
    const double width
        = togglesSymbols.size() * togglesSymbolSide + (togglesSymbols.size() - 1) * togglesSpacing;
    const QColor ink = m_accent.resolve(scheme);
    double left = frame.center().x() - width / 2;
    for (const QString &symbol : togglesSymbols) {
        SymbolCatalog::shared().draw(
            painter,
            QRectF(left, frame.center().y() - togglesSymbolSide / 2, togglesSymbolSide, togglesSymbolSide),
            symbol, ink);
        left += togglesSymbolSide + togglesSpacing;
    }
}
