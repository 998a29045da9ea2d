/*
 * Shows app icons in a two-column grid, or a basic tile when there are none. The constructor picks
 * the apps, loads their icons and decides on the fallback; paint only lays out what was stored, so
 * a change in the running apps needs a new tile.
 */
#include "ui/tiles/simple/AppGridTile.h"

#include "store/AppStore.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

using namespace Qt::StringLiterals;

AppGridTile::AppGridTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_mode(context.store->config().desktopOptions().appIconStyle)
{
    const QList<RunningApp> &running = context.store->runningApps();
    // QList::first must not be asked for more items than the list holds, hence the smaller of the
    // two counts.
    for (const RunningApp &app : running.first(std::min<qsizetype>(shownApps, running.size()))) {
        m_pids.append(app.pid);
        m_icons.emplace_back(context.store->appIcon(app, int(iconSide)), m_mode);
    }
    if (m_icons.empty()) {
        m_fallback = std::make_unique<BasicTile>(u"Apps"_s, u"square.grid.2x2.fill"_s,
                                                 BasicTile::accent(*context.store));
    }
}

AppGridTile::~AppGridTile() = default;

void AppGridTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    if (m_fallback) {
        m_fallback->paint(painter, frame, scheme);
        return;
    }
    // Two fixed columns, rows filled left to right, the grid centred in the tile.
    const int rows = (int(m_icons.size()) + columns - 1) / columns;
    const double width = columns * iconSide + (columns - 1) * spacing;
    // One gap fewer than rows: three icons make (3 + 1) / 2 = 2 rows and a height of 2 * 22 + 4 =
    // 48.
    const double height = rows * iconSide + (rows - 1) * spacing;
    const QPointF origin(frame.center().x() - width / 2, frame.center().y() - height / 2);
    for (int i = 0; i < int(m_icons.size()); ++i) {
        const QRectF cell(origin.x() + (i % columns) * (iconSide + spacing),
                          origin.y() + (i / columns) * (iconSide + spacing), iconSide, iconSide);
        m_icons[size_t(i)].paint(painter, cell);
    }
}
