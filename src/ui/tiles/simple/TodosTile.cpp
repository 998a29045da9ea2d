/*
 * Shows a count of open to-dos beside a fixed heading, with a headline wrapped below. The
 * constructor takes both values from the store's configuration, and paint() only lays them out, so
 * a tile keeps the figures it was built with.
 */
#include "ui/tiles/simple/TodosTile.h"

#include "model/faces/TileCaptions.h"
#include "store/AppStore.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/WrappedText.h"

#include <algorithm>

namespace {

constexpr double lineGap = 4;
const TextStyle headerStyle { Theme::TextSize::micro, Theme::TextWeight::bold, Theme::TextFace::standard };
const TextStyle countStyle { Theme::TextSize::caption, Theme::TextWeight::bold, Theme::TextFace::numeric };
const TextStyle bodyStyle { Theme::TextSize::caption, Theme::TextWeight::medium, Theme::TextFace::standard };

} // namespace

TodosTile::TodosTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_open(TileCaptions::openTodos(context.store->config().todos).size())
    , m_headline(TileCaptions::todoHeadline(context.store->config().todos))
{
}

void TodosTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor ink = ThemeColor::primary().resolve(scheme);
    const QString count = QString::number(m_open);
    const double rowHeight = std::max(headerStyle.lineHeight(), countStyle.lineHeight());
    // The body is wrapped before top is computed because its height depends on how many of the two
    // allowed lines the headline fills.
    const WrappedText body(bodyStyle, m_headline, frame.width(), 2);
    const double top = frame.center().y() - (rowHeight + lineGap + body.height()) / 2;

    // The count claims its width first and the heading gets the rest: in a frame 100 wide, a count
    // measuring 15 takes 16 and leaves 84. The cap at the frame's width keeps that rest from going
    // negative.
    const double countWidth = std::min(countStyle.width(count) + 1, frame.width());
    countStyle.drawLine(painter, QRectF(frame.right() - countWidth, top, countWidth, rowHeight), count, ink,
                        Qt::AlignRight);
    headerStyle.drawLine(painter, QRectF(frame.left(), top, frame.width() - countWidth, rowHeight),
                         QStringLiteral("TODOS"), ThemeColor::hueText(ThemeColor::Hue::mint).resolve(scheme),
                         Qt::AlignLeft);
    body.draw(painter, QPointF(frame.left(), top + rowHeight + lineGap), ink);
}
