/*
 * Stacks an icon over a wrapped title. The constructor takes the definition and title from the
 * context, and paint measures the title before drawing anything, since its height decides where
 * the icon starts.
 */
#include "ui/tiles/simple/ActionTile.h"

#include "ui/theme/AssetIcon.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/WrappedText.h"

namespace {

constexpr double actionSpacing = 4;
const TextStyle actionTitleStyle { Theme::TextSize::micro, Theme::TextWeight::semibold,
                                   Theme::TextFace::standard };

} // namespace

ActionTile::ActionTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_definition(context.definition)
    , m_title(context.titleOrName())
{
}

void ActionTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const WrappedText title(actionTitleStyle, m_title, frame.width(), 0);
    // Icon, gap and title are centred as one block: a title 24 high gives 28 + 4 + 24 = 56, so the
    // icon starts 28 above the centre.
    const double top = frame.center().y() - (iconSize + actionSpacing + title.height()) / 2;
    AssetIcon(m_definition, iconSize)
        .paint(painter, QRectF(frame.left(), top, frame.width(), iconSize), scheme);
    title.draw(painter, QPointF(frame.left(), top + iconSize + actionSpacing),
               ThemeColor::primary().resolve(scheme), Qt::AlignHCenter);
}
