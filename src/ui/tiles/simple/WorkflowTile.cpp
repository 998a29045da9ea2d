/*
 * Stacks a symbol, a title and a line about the number of steps, centred as one block in the
 * frame. The constructor derives the texts and the accent from the context, and paint() only
 * measures and places them. The steps themselves are not kept, only the line made from their
 * count.
 */
#include "ui/tiles/simple/WorkflowTile.h"

#include "model/configuration/WidgetOption.h"
#include "model/configuration/Workflow.h"
#include "model/faces/TileCaptions.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double workflowSpacing = 2;
const double workflowSymbolSide = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::title));
const TextStyle workflowTitleStyle { Theme::TextSize::micro, Theme::TextWeight::semibold,
                                     Theme::TextFace::standard };
const TextStyle stepStyle { Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard };

} // namespace

WorkflowTile::WorkflowTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_symbol(context.definition.symbol)
    , m_title(context.titleOrName())
    , m_stepLine(
          TileCaptions::stepLine(Workflow::steps(context.value(WidgetOption::steps, QString())).size()))
    , m_accent(BasicTile::accent(*context.store))
{
}

void WorkflowTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const double titleHeight = workflowTitleStyle.lineHeight();
    const double stepHeight = stepStyle.lineHeight();
    // Three rows have two gaps between them. With a symbol of 24 and two lines of 12, the block is
    // 24 + 12 + 12 + 4 = 52 high, so it starts 26 above the centre.
    const double top
        = frame.center().y() - (workflowSymbolSide + titleHeight + stepHeight + 2 * workflowSpacing) / 2;

    const QRectF symbolBox(frame.center().x() - workflowSymbolSide / 2, top, workflowSymbolSide,
                           workflowSymbolSide);
    SymbolCatalog::shared().draw(painter, symbolBox, m_symbol, m_accent.resolve(scheme));
    // The title hangs from the symbol's bottom edge and the step line from the title, which keeps
    // the rows in step with the height summed for top.
    const double titleTop = symbolBox.bottom() + workflowSpacing;
    workflowTitleStyle.drawLine(painter, QRectF(frame.left(), titleTop, frame.width(), titleHeight), m_title,
                                ThemeColor::primary().resolve(scheme));
    stepStyle.drawLine(
        painter, QRectF(frame.left(), titleTop + titleHeight + workflowSpacing, frame.width(), stepHeight),
        m_stepLine, ThemeColor::muted().resolve(scheme));
}
