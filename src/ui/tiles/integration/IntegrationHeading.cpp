/*
 * Draws the heading row from both edges inwards: the icon takes room on the left, the failure mark
 * takes room on the right, and the title gets what remains between them. All three are centred on
 * the row's middle.
 */
#include "ui/tiles/integration/IntegrationHeading.h"

#include "model/configuration/WidgetOption.h"
#include "ui/theme/AssetIcon.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double iconSize = 12;
constexpr double spacing = 5;
const TextStyle titleStyle { Theme::TextSize::micro, Theme::TextWeight::bold, Theme::TextFace::standard };
const double markSide = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::micro));

} // namespace

// The title is made from the member, because the parameter has already been moved from. This needs
// m_definition to stay declared before m_title.
IntegrationHeading::IntegrationHeading(const DockWidget &widget, WidgetDefinition definition, bool failed)
    : m_definition(std::move(definition))
    , m_title(title(widget, m_definition))
    , m_failed(failed)
{
}

QString IntegrationHeading::title(const DockWidget &widget, const WidgetDefinition &definition)
{
    // A prefix test, so "stockWatchlist" also goes by its symbol.
    if (widget.kind.startsWith("stock"_L1)) {
        return widget.options.value(WidgetOption::symbol, u"AAPL"_s);
    }
    return definition.name;
}

// Counts the icon and the mark even when neither is drawn, so a tile's rows do not shift when a
// fetch fails.
double IntegrationHeading::height() const
{
    return std::max({ iconSize, titleStyle.lineHeight(), markSide });
}

void IntegrationHeading::paint(QPainter &painter, const QRectF &row, ColorScheme scheme) const
{
    const double middle = row.center().y();
    double left = row.left();
    if (!m_definition.asset.isEmpty()) {
        AssetIcon(m_definition, iconSize)
            .paint(painter, QRectF(left, middle - iconSize / 2, iconSize, iconSize), scheme);
        left += iconSize + spacing;
    }
    double right = row.right();
    if (m_failed) {
        SymbolCatalog::shared().draw(
            painter, QRectF(right - markSide, middle - markSide / 2, markSide, markSide),
            u"exclamationmark.circle"_s, ThemeColor::hue(ThemeColor::Hue::orange).resolve(scheme));
        right -= markSide + spacing;
    }
    const double lineHeight = titleStyle.lineHeight();
    titleStyle.drawLine(painter, QRectF(left, middle - lineHeight / 2, right - left, lineHeight), m_title,
                        ThemeColor::primary().resolve(scheme), Qt::AlignLeft);
}
