/*
 * Draws a tinted symbol over a one-line caption. Several other tiles own one as their fallback or
 * whole content and forward paint to it with their own frame. The three values are fixed at
 * construction, while colours are resolved against the scheme on each paint.
 */
#include "ui/tiles/simple/BasicTile.h"

#include "store/AppStore.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/tiles/clock/FaceLayout.h"
#include "ui/tiles/host/WidgetContext.h"

namespace {

constexpr double basicSpacing = 6;
const TextStyle symbolStyle { Theme::TextSize::title, Theme::TextWeight::regular, Theme::TextFace::standard };
const TextStyle basicCaptionStyle { Theme::TextSize::micro, Theme::TextWeight::semibold,
                                    Theme::TextFace::standard };

} // namespace

BasicTile::BasicTile(QString title, QString symbol, ThemeColor accent, QObject *parent)
    : TileView(parent)
    , m_title(std::move(title))
    , m_symbol(std::move(symbol))
    , m_accent(std::move(accent))
{
}

// Delegates to the constructor above. The accent call picks the static overload by its argument,
// so it is usable here before the members exist.
BasicTile::BasicTile(const WidgetContext &context, QObject *parent)
    : BasicTile(context.titleOrName(), context.definition.symbol, accent(*context.store), parent)
{
}

ThemeColor BasicTile::accent(const AppStore &store)
{
    return store.config().monochrome ? ThemeColor::primary() : ThemeColor::hue(ThemeColor::Hue::cyan);
}

void BasicTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const double symbolSide = SymbolCatalog::side(Theme::pointSize(symbolStyle.size));
    const double captionHeight = basicCaptionStyle.lineHeight();
    // Symbol, gap and caption are centred as one block: a symbol of 20 and a caption row of 12
    // give 38, so the symbol starts 19 above the centre.
    const double top = frame.center().y() - (symbolSide + basicSpacing + captionHeight) / 2;

    const QRectF symbolBox(frame.center().x() - symbolSide / 2, top, symbolSide, symbolSide);
    SymbolCatalog::shared().draw(painter, symbolBox, m_symbol, m_accent.resolve(scheme));

    // One line, its end cut when it is too long for the tile.
    const FacePiece caption
        = FaceLayout::text(m_title, basicCaptionStyle, ThemeColor::primary().resolve(scheme), frame.width());
    // The caption is centred by its measured size, across the tile and within its row: a piece 10
    // high in a row of 12 moves down by 1.
    caption.draw(painter,
                 QPointF(frame.center().x() - caption.size.width() / 2,
                         top + symbolSide + basicSpacing + (captionHeight - caption.size.height()) / 2));
}
