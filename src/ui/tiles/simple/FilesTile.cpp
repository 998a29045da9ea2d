#include "ui/tiles/simple/FilesTile.h"

#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetContext.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double spacing = 2;
const double symbolSide = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::largeTitle));
const TextStyle titleStyle { Theme::TextSize::micro, Theme::TextWeight::semibold, Theme::TextFace::standard };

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
    const double titleHeight = titleStyle.lineHeight();
    const double top = frame.center().y() - (symbolSide + spacing + titleHeight) / 2;
    const QRectF symbolBox(frame.center().x() - symbolSide / 2, top, symbolSide, symbolSide);
    // A full folder reads as cyan; the trash stays quiet. A monochrome dock greys both.
    const ThemeColor tint = m_trash ? ThemeColor::muted() : ThemeColor::hue(ThemeColor::Hue::cyan);
    SymbolCatalog::shared().draw(painter, symbolBox, m_symbol, tint.resolve(scheme));
    titleStyle.drawLine(painter,
                        QRectF(frame.left(), symbolBox.bottom() + spacing, frame.width(), titleHeight),
                        m_title, ThemeColor::primary().resolve(scheme));
}
