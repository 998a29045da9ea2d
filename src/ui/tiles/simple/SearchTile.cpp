/*
 * Lays out a magnifying glass at the left edge with a prompt beside it. The prompt depends on the
 * widget's kind and is stored with the accent at construction; paint centres the glass and the
 * prompt vertically on their own.
 */
#include "ui/tiles/simple/SearchTile.h"

#include "model/faces/TileCaptions.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"
#include "ui/tiles/simple/WrappedText.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double searchSpacing = 8;
// Must stay above searchSymbolSide, which reads its size: namespace-scope objects in one file are
// initialised from top to bottom.
const TextStyle promptStyle { Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard };
// The glass takes the size of the prompt's text.
const double searchSymbolSide = SymbolCatalog::side(Theme::pointSize(promptStyle.size));

} // namespace

SearchTile::SearchTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_prompt(TileCaptions::searchPrompt(context.widget.kind))
    , m_accent(BasicTile::accent(*context.store))
{
}

void SearchTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QRectF symbolBox(frame.left(), frame.center().y() - searchSymbolSide / 2, searchSymbolSide,
                           searchSymbolSide);
    SymbolCatalog::shared().draw(painter, symbolBox, u"magnifyingglass"_s, m_accent.resolve(scheme));
    const double left = symbolBox.right() + searchSpacing;
    // The prompt wraps in the width right of the glass: 120 - 14 - 8 = 98 for a frame of 120 and a
    // glass of 14. Its wrapped height then sets its top.
    const WrappedText prompt(promptStyle, m_prompt, frame.right() - left, 0);
    prompt.draw(painter, QPointF(left, frame.center().y() - prompt.height() / 2),
                ThemeColor::muted().resolve(scheme));
}
