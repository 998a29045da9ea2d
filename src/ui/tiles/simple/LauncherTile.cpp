/*
 * Draws one centred app icon, or a basic tile when the path is empty. The constructor fills
 * exactly one of the icon and the fallback, and paint relies on that.
 */
#include "ui/tiles/simple/LauncherTile.h"

#include "model/configuration/WidgetOption.h"
#include "store/AppStore.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

using namespace Qt::StringLiterals;

LauncherTile::LauncherTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_path(context.value(WidgetOption::path, QString()))
{
    if (m_path.isEmpty()) {
        m_fallback
            = std::make_unique<BasicTile>(u"Choose app"_s, u"plus.app"_s, BasicTile::accent(*context.store));
        // Leaves m_icon unset, so no icon is requested for an empty path.
        return;
    }
    m_icon.emplace(context.store->appIcon(m_path, int(iconSide)),
                   context.store->config().desktopOptions().appIconStyle);
}

LauncherTile::~LauncherTile() = default;

void LauncherTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    if (m_fallback) {
        m_fallback->paint(painter, frame, scheme);
        return;
    }
    QRectF box(0, 0, iconSide, iconSide);
    box.moveCenter(frame.center());
    // Dereferencing is valid because a tile without a fallback has its icon set by the
    // constructor.
    m_icon->paint(painter, box);
}
