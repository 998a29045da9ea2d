/*
 * Wraps a basic tile built from the store's clipboard headline. The headline is read once, so a
 * newer one needs a new tile.
 */
#include "ui/tiles/simple/ClipboardTile.h"

#include "store/AppStore.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

using namespace Qt::StringLiterals;

ClipboardTile::ClipboardTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_basic(std::make_unique<BasicTile>(context.store->clipboardHeadline(), u"doc.on.clipboard"_s,
                                          BasicTile::accent(*context.store)))
{
}

// Defined here because unique_ptr needs the complete BasicTile to delete it.
ClipboardTile::~ClipboardTile() = default;

void ClipboardTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    m_basic->paint(painter, frame, scheme);
}
