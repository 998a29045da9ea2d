#pragma once

#include "model/configuration/DockWidget.h"
#include "model/dock/DockMetrics.h"
#include "ui/tiles/host/TileView.h"

#include <QDateTime>
#include <QWidget>
#include <memory>

class AppStore;
struct WidgetContext;

// A widget's tile at one instant: it picks the view of the widget's catalog family and gives
// every tile the same treatment: the view fills the tile with 8 points clear on the left and
// right, turns grey on a monochrome dock, and is clipped to the tile. It draws again when its
// widget, its instant, a setting or a feed its family reads changed (see TileFeeds), and is
// evaluated afresh before the next paint. It has no pointer handling of its own; clicks belong
// to whoever shows the tile.
class WidgetTileContent : public QWidget
{
    Q_OBJECT

public:
    static constexpr double inset = DockMetrics::tileInset;

    WidgetTileContent(DockWidget widget, AppStore &store, QDateTime date, QWidget *parent = nullptr);
    ~WidgetTileContent() override;

    const DockWidget &widget() const { return m_widget; }
    void setWidget(const DockWidget &widget);
    QDateTime date() const { return m_date; }
    // Draws another instant, with the view made afresh.
    void setDate(const QDateTime &date);
    // Draws the next instant of the tile's beat, handed to the view where it takes it.
    void advance(const QDateTime &date);

    // The family view of the latest evaluation, evaluating first when something changed.
    const TileView &view();
    // Draws the content on a painter whose origin is the content's corner, as its paint event
    // does; the painter's state is left as it was.
    void paint(QPainter &painter);
    // A press at a point of the content: true when a control of the view took it.
    bool press(const QPointF &point);
    // The tip of a control of the view at a point of the content; empty where there is none.
    QString toolTip(const QPointF &point);
    // How many times the content was evaluated, and drawn.
    int evaluations() const { return m_evaluations; }
    int paints() const { return m_paints; }

    // The family view for a context: exactly one of the dispatch's alternatives.
    static std::unique_ptr<TileView> content(const WidgetContext &context);

Q_SIGNALS:
    // What the content draws changed; whoever draws it elsewhere draws it again.
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    // A press on a control of the view is the view's; any other goes on to the parent.
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Follows the feeds the widget's family reads, and those alone.
    void follow();
    void invalidate();
    void evaluate();
    QRectF frame() const;

    DockWidget m_widget;
    AppStore &m_store;
    QDateTime m_date;
    std::unique_ptr<TileView> m_view;
    QString m_family;
    QList<QMetaObject::Connection> m_feeds;
    bool m_stale = true;
    int m_evaluations = 0;
    int m_paints = 0;
};
