/*
 * Shows a check mark or a dashed circle over a name. Both the done flag and the name are worked
 * out at construction, and paint turns the flag into a symbol; the green tint is the same either
 * way, so only the shape tells the states apart.
 */
#include "ui/tiles/simple/HabitTile.h"

#include "model/faces/TileCaptions.h"
#include "store/AppStore.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetContext.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double nameGap = 4;
const double symbolSide = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::title));
const TextStyle nameStyle { Theme::TextSize::caption, Theme::TextWeight::semibold,
                            Theme::TextFace::standard };

} // namespace

// The store's time is turned into local time before its date is taken, so the day changes at local
// midnight: 23:30 UTC at UTC+2 already counts as the next day. The flag keeps that date's answer
// until a new tile is built.
HabitTile::HabitTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_done(TileCaptions::habitDone(context.widget, context.store->now().toLocalTime().date()))
    , m_name(TileCaptions::habitName(context.widget))
{
}

void HabitTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const double nameHeight = nameStyle.lineHeight();
    const double top = frame.center().y() - (symbolSide + nameGap + nameHeight) / 2;
    const QRectF symbolBox(frame.center().x() - symbolSide / 2, top, symbolSide, symbolSide);
    SymbolCatalog::shared().draw(painter, symbolBox, m_done ? u"checkmark.circle.fill"_s : u"circle.dashed"_s,
                                 ThemeColor::hue(ThemeColor::Hue::green).resolve(scheme));
    nameStyle.drawLine(painter, QRectF(frame.left(), symbolBox.bottom() + nameGap, frame.width(), nameHeight),
                       m_name, ThemeColor::primary().resolve(scheme));
}
