/*
 * Chooses one view when it is built and forwards painting to it for the rest of its life. The
 * store's value is looked up at that moment and copied into the view, so a later fetch does not
 * alter this tile.
 */
#include "ui/tiles/integration/IntegrationFamilyTile.h"

#include "model/configuration/WidgetOption.h"
#include "store/AppStore.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/integration/IntegrationTile.h"
#include "ui/windows/ZoomMeetingTile.h"

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TileView> chooseView(const WidgetContext &context)
{
    // An endpoint of blanks still counts as set: the widget is connected to a service.
    if (context.widget.kind == "zoomMeeting"_L1
        && context.value(WidgetOption::endpoint, QString()).isEmpty()) {
        return std::make_unique<ZoomMeetingTile>(context.store->zoom());
    }
    const auto &remote = context.store->remote();
    const auto found = remote.constFind(context.widget.id);
    // A widget without an entry hands on an empty optional, which the tile shows as its connect
    // row.
    std::optional<RemoteValue> value;
    if (found != remote.constEnd()) {
        value = *found;
    }
    return std::make_unique<IntegrationTile>(context.widget, std::move(value));
}

} // namespace

IntegrationFamilyTile::IntegrationFamilyTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_shown(chooseView(context))
{
    // Relays the inner view's signal, so a listener needs to know only this outer tile.
    connect(m_shown.get(), &TileView::changed, this, &TileView::changed);
}

IntegrationFamilyTile::~IntegrationFamilyTile() = default;

void IntegrationFamilyTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    m_shown->paint(painter, frame, scheme);
}
