#include "ui/media/NowPlayingTile.h"

#include "services/media/MediaService.h"
#include "model/Catalog.h"

NowPlayingTile::NowPlayingTile(const DockWidget &widget, QDateTime now, MediaService &media, QObject *parent)
    : BasicTile(widget.title.isEmpty() ? Catalog::find(widget.kind).name : widget.title,
                Catalog::find(widget.kind).symbol, ThemeColor::hue(ThemeColor::Hue::cyan), parent)
    , m_now(std::move(now))
{
    connect(&media, &MediaService::changed, this, &TileView::changed);
}
