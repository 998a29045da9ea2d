/*
 * Stacks a large symbol over a one-line title. The constructor reduces the widget's kind to a
 * single flag, which paint uses only to choose the symbol's tint; the layout is the same for every
 * kind.
 */
#include "ui/tiles/simple/FilesTile.h"

#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetContext.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr double filesSpacing = 2;
// Shared by the vertical centring and the symbol's box, so the two agree on the size.
const double filesSymbolSide = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::largeTitle));
const TextStyle filesTitleStyle { Theme::TextSize::micro, Theme::TextWeight::semibold,
                                  Theme::TextFace::standard };

} // namespace

FilesTile::FilesTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_symbol(context.definition.symbol)
    , m_title(context.titleOrName())
    , m_trash(context.widget.kind == "trash"_L1)
{
}

void FilesTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const double titleHeight = filesTitleStyle.lineHeight();
    // With a symbol of 30 and a title row of 12 the block is 30 + 2 + 12 = 44 high and starts 22
    // above the centre. The title is then placed from the symbol's bottom edge, which keeps the
    // gap exact.
    const double top = frame.center().y() - (filesSymbolSide + filesSpacing + titleHeight) / 2;
    const QRectF symbolBox(frame.center().x() - filesSymbolSide / 2, top, filesSymbolSide, filesSymbolSide);
    // A full folder reads as cyan; the trash stays quiet. A monochrome dock greys both.
    const ThemeColor tint = m_trash ? ThemeColor::muted() : ThemeColor::hue(ThemeColor::Hue::cyan);
    SymbolCatalog::shared().draw(painter, symbolBox, m_symbol, tint.resolve(scheme));
    filesTitleStyle.drawLine(
        painter, QRectF(frame.left(), symbolBox.bottom() + filesSpacing, frame.width(), titleHeight), m_title,
        ThemeColor::primary().resolve(scheme));
}
