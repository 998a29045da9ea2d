#pragma once

#include "model/configuration/DockWidget.h"
#include "ui/tiles/host/TickCadence.h"

#include <QWidget>
#include <memory>

class AppStore;
class QPainter;
class Ticking;
class WidgetTileContent;

// The one view that shows a widget as a tile: it picks how often the tile draws again from the
// widget's catalog family, kind and timer, and hands each instant of that beat to its content.
// Callers give it its frame (on the dock, the kind's catalog width by 64 points) and hand it its
// widget's new record when it changes.
class WidgetTile : public QWidget
{
    Q_OBJECT

public:
    WidgetTile(DockWidget widget, AppStore &store, QWidget *parent = nullptr);
    ~WidgetTile() override;

    const DockWidget &widget() const { return m_widget; }
    // Takes a changed widget; a tile whose cadence changes gets new content and a new beat.
    void setWidget(const DockWidget &widget);

    TickCadence cadence() const;
    WidgetTileContent &content() const { return *m_content; }
    // Draws the tile on a painter whose origin is the tile's corner, for callers that draw the
    // tile themselves; cheaper than rendering the widget, which a ticking tile does every second.
    void paint(QPainter &painter);
    // A press at a point of the tile, for callers that draw the tile themselves: true when a
    // control of the tile's view took it; otherwise the press is the caller's.
    bool press(const QPointF &point);
    // The tip of a control of the tile's view at a point of the tile; empty where there is none.
    QString toolTip(const QPointF &point);

Q_SIGNALS:
    // What the tile draws changed; whoever draws it elsewhere (the dock) draws it again.
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Gives the content the tile's size.
    void followSize();
    void evaluate();

    DockWidget m_widget;
    AppStore &m_store;
    std::unique_ptr<Ticking> m_ticking;
    WidgetTileContent *m_content = nullptr;
};
