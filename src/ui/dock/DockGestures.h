#pragma once

#include "ui/dock/DockTarget.h"

#include <QPointF>
#include <QString>
#include <QUuid>
#include <optional>

class WidgetTile;

class DockView;
class QMouseEvent;
class QPoint;

// What the pointer does on a dock view: it magnifies the tiles it passes and previews an app's
// windows on its icon; a press shrinks what it holds and a release on it acts (opens a widget,
// brings an app forward, opens the library, shows a profile); a tile dragged along the row
// lands where it is let go; a long sideways swipe shows the next or previous profile. A press on
// the background of a floating dock goes to its window, which it moves.
class DockGestures
{
public:
    // Pointer travel before a press on a tile becomes a drag, and before one becomes a swipe.
    static constexpr double dragThreshold = 10;
    static constexpr double swipeThreshold = 45;

    explicit DockGestures(DockView &view);

    // A tile is being dragged, and until just after its release.
    bool isCarrying() const { return m_carrying; }
    // What is at a point of the view: a tile where it is drawn (the lifted one above the others;
    // one held down keeps its place for the pointer while it shrinks), an app, the add button,
    // a tab while the tabs show.
    DockTarget targetAt(const QPointF &point) const;

    void hoverAt(const QPointF &point);
    void leave();
    void press(QMouseEvent *event);
    void move(QMouseEvent *event);
    void release(QMouseEvent *event);
    // Shows the name of what is at the point, or hides the tip.
    void showTooltip(const QPointF &point, const QPoint &global);
    // What a click on the target does, also when a screen reader presses it.
    void click(const DockTarget &target);

private:
    void setHoverTarget(const DockTarget &target);
    void dragTile(int index, double translation);
    void endTileDrag();
    // A press on a control inside a tile, which the tile's view then acts on.
    bool pressControl(int index, const QPointF &point);
    // The tip of a control inside a tile; empty where there is none.
    QString controlTip(int index, const QPointF &point) const;
    // The tile at the index and the point in its own points; null when there is none.
    WidgetTile *tileAt(int index, const QPointF &point, QPointF &local) const;
    void activateApp(int index);
    void setPressed(const DockTarget &target, bool pressed);

    DockView &m_view;
    bool m_carrying = false;
    DockTarget m_hovered;
    DockTarget m_pressed;
    std::optional<QPointF> m_pressPoint;
    std::optional<QUuid> m_pressedWidget;
    // The press went to the window, which the pointer moves until its release.
    bool m_movingWindow = false;
};
