/*
 * Brings tiles and app cells in line with the store, reusing what exists. Both passes move the
 * entries they keep into a new collection and discard what stays behind in the old one. Tiles are
 * matched by widget id and apps by pid, so a change of order keeps their state.
 */
#include "ui/dock/DockCells.h"

#include "model/dock/DockMetrics.h"
#include "store/AppStore.h"
#include "ui/theme/StyledAppIcon.h"
#include "ui/tiles/host/WidgetTile.h"

#include <cmath>

DockCells::DockCells(AppStore &store, QWidget *parent)
    : QObject(parent)
    , m_store(store)
    , m_view(parent)
{
}

DockCells::~DockCells() = default;

void DockCells::syncTiles(const QList<DockWidget> &widgets, const QList<double> &widths,
                          const QPalette &palette)
{
    QHash<QUuid, WidgetTile *> tiles;
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        const DockWidget &widget = widgets.at(i);
        // A widget listed twice keeps one tile, with the width of its first place; a second would
        // push the first out of the hash undeleted.
        if (tiles.contains(widget.id)) {
            continue;
        }
        WidgetTile *cell = m_tiles.take(widget.id);
        if (!cell) {
            cell = new WidgetTile(widget, m_store, m_view);
            cell->hide();
            cell->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Copied for the connection, since the widget is a reference into the caller's list.
            const QUuid id = widget.id;
            connect(cell, &WidgetTile::changed, this, [this, id] { Q_EMIT tileChanged(id); });
        } else {
            cell->setWidget(widget);
        }
        // Rounded up so that a part of a pixel still has room: 120.3 gives 121.
        const QSize size(int(std::ceil(widths.at(i))), int(DockMetrics::tileHeight));
        if (cell->size() != size) {
            cell->resize(size);
        }
        if (cell->palette() != palette) {
            cell->setPalette(palette);
        }
        tiles.insert(widget.id, cell);
    }
    // What is left belongs to widgets the dock no longer shows.
    qDeleteAll(m_tiles);
    m_tiles = std::move(tiles);
}

void DockCells::syncApps(bool dark)
{
    const DockConfiguration &configuration = m_store.config();
    const QList<RunningApp> apps
        = configuration.liveApps ? m_store.unpinnedRunningApps() : QList<RunningApp>();
    const QString mode = configuration.desktopOptions().appIconStyle;
    const ColorScheme scheme = dark ? ColorScheme::dark : ColorScheme::light;

    std::vector<App> cells;
    cells.reserve(size_t(apps.size()));
    for (const RunningApp &app : apps) {
        App cell;
        for (App &old : m_apps) {
            // An icon already moved to a new cell is null here and is passed over.
            if (old.icon && old.app.pid == app.pid) {
                cell.icon = std::move(old.icon);
                break;
            }
        }
        cell.app = app;
        const QImage image = m_store.appIcon(app, int(DockMetrics::appIconSide));
        if (!cell.icon) {
            cell.icon = std::make_unique<StyledAppIcon>(image, mode);
        }
        // Needed for a new icon too, which was made without the scheme.
        cell.icon->update(image, mode, scheme);
        cells.push_back(std::move(cell));
    }
    m_apps = std::move(cells);
}
