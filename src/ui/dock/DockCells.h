#pragma once

#include "model/configuration/DockWidget.h"
#include "platform/RunningApp.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>
#include <memory>
#include <vector>

class AppStore;
class StyledAppIcon;
class QPalette;
class WidgetTile;

// What the items of a dock's row show: each shown widget's tile host (a hidden WidgetTile the
// view draws, which keeps its own content and beat), and each running app with its icon in the
// user's style. A tile lives as long as its widget is shown, whatever its place.
class DockCells : public QObject
{
    Q_OBJECT

public:
    struct App
    {
        RunningApp app;
        std::unique_ptr<StyledAppIcon> icon;
    };

    // parent: the view, which the tiles are hidden children of.
    DockCells(AppStore &store, QWidget *parent);
    ~DockCells() override;

    WidgetTile *tile(const QUuid &widget) const { return m_tiles.value(widget); }
    QList<QUuid> tileIds() const { return m_tiles.keys(); }
    const std::vector<App> &apps() const { return m_apps; }

    // Keeps a tile for each of the widgets, sized to its width and in the palette; the others go.
    void syncTiles(const QList<DockWidget> &widgets, const QList<double> &widths, const QPalette &palette);
    // Keeps an app for each running app the row shows, in the icon style and the scheme.
    void syncApps(bool dark);

Q_SIGNALS:
    // What a tile draws changed.
    void tileChanged(const QUuid &widget);

private:
    AppStore &m_store;
    QWidget *m_view;
    QHash<QUuid, WidgetTile *> m_tiles;
    std::vector<App> m_apps;
};
