/*
 * Draws a yellow header row, symbol and label side by side, with the note's wrapped text below.
 * The text is read at construction; paint measures both parts first so that the whole block can be
 * centred vertically, then draws them from the left edge.
 */
#include "ui/tiles/simple/NotesTile.h"

#include "model/configuration/WidgetOption.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/WrappedText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double notesSpacing = 4;
constexpr double labelSpacing = 4;
const TextStyle labelStyle { Theme::TextSize::micro, Theme::TextWeight::bold, Theme::TextFace::standard };
const TextStyle textStyle { Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard };

} // namespace

// The placeholder is stored like a real note: text() returns it and paint draws it in the same
// colour.
NotesTile::NotesTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_text(context.value(WidgetOption::text, u"Capture a thought…"_s))
{
}

void NotesTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor yellow = ThemeColor::hueText(ThemeColor::Hue::yellow).resolve(scheme);
    const double symbolSide = SymbolCatalog::side(Theme::pointSize(labelStyle.size));
    // The row takes the taller of symbol and label. With a symbol of 9 and a line of 12 it is 12
    // high, and the symbol is shifted down by 1.5 to sit in its middle.
    const double labelHeight = std::max(symbolSide, labelStyle.lineHeight());
    const WrappedText text(textStyle, m_text, frame.width(), 2);
    // An empty note still keeps its line under the header.
    const double textHeight = std::max(text.height(), textStyle.lineHeight());
    const double top = frame.center().y() - (labelHeight + notesSpacing + textHeight) / 2;

    const QRectF symbolBox(frame.left(), top + (labelHeight - symbolSide) / 2, symbolSide, symbolSide);
    SymbolCatalog::shared().draw(painter, symbolBox, u"note.text"_s, yellow);
    const double titleLeft = symbolBox.right() + labelSpacing;
    // The label gets the width left between the symbol's gap and the frame's right edge.
    labelStyle.drawLine(painter, QRectF(titleLeft, top, frame.right() - titleLeft, labelHeight), u"NOTES"_s,
                        yellow, Qt::AlignLeft);
    text.draw(painter, QPointF(frame.left(), top + labelHeight + notesSpacing),
              ThemeColor::primary().resolve(scheme));
}
