/*
 * Joins a widget's record, the beat it needs and the content that draws it. A new or changed
 * record goes through evaluate(), which works out the cadence and then either updates the content
 * in place or replaces beat and content together. The constructor runs it once, so m_ticking and
 * m_content are set from then on and the other methods use them unchecked. Painting, presses and
 * tips go to the content after its size is brought in line.
 */
#include "ui/tiles/host/WidgetTile.h"

#include "model/catalog/Catalog.h"
#include "store/AppStore.h"
#include "ui/tiles/host/Ticking.h"
#include "ui/tiles/host/TileClock.h"
#include "ui/tiles/host/WidgetTileContent.h"

WidgetTile::WidgetTile(DockWidget widget, AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_widget(std::move(widget))
    , m_store(store)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A still tile draws the instant of its widget's latest change.
    connect(&m_store, &AppStore::widgetsChanged, this, [this](const QSet<QUuid> &widgets) {
        // The record held here may be unchanged. A ticking tile then does nothing more, while a
        // still one takes the clock's present reading.
        if (widgets.contains(m_widget.id)) {
            evaluate();
        }
    });
    evaluate();
}

WidgetTile::~WidgetTile() = default;

void WidgetTile::setWidget(const DockWidget &widget)
{
    if (widget == m_widget) {
        return;
    }
    m_widget = widget;
    evaluate();
}

TickCadence WidgetTile::cadence() const
{
    return m_ticking->cadence();
}

void WidgetTile::paint(QPainter &painter)
{
    followSize();
    m_content->paint(painter);
}

bool WidgetTile::press(const QPointF &point)
{
    followSize();
    return m_content->press(point);
}

QString WidgetTile::toolTip(const QPointF &point)
{
    followSize();
    return m_content->toolTip(point);
}

void WidgetTile::followSize()
{
    // A hidden tile hears of its new size only when it is shown or rendered; it may be drawn or
    // pressed first.
    if (m_content->geometry() != rect()) {
        m_content->setGeometry(rect());
    }
}

void WidgetTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_content->setGeometry(rect());
}

void WidgetTile::evaluate()
{
    const WidgetDefinition definition = Catalog::find(m_widget.kind);
    const bool running = TickCadence::timerIsRunning(m_widget);
    const TickCadence cadence = TickCadence::widget(definition.family, m_widget.kind, running);

    if (m_ticking && m_ticking->cadence() == cadence) {
        if (cadence == TickCadence::still) {
            // A still Ticking has no subscription and keeps its first instant, so the date is read
            // from the clock here. setDate() makes the view stale even if the widget below turns
            // out to be equal.
            m_content->setDate(TileClock::of(m_store).now());
        }
        m_content->setWidget(m_widget);
        return;
    }

    // Another beat: the content is replaced rather than updated, under a new schedule.
    m_ticking = std::make_unique<Ticking>(cadence, TileClock::of(m_store));
    // Null on the first run, which delete accepts. Deleting the old content also removes its
    // connections.
    delete m_content;
    m_content = new WidgetTileContent(m_widget, m_store, m_ticking->instant(), this);
    m_content->setGeometry(rect());
    m_content->show();
    // The content is the connection's context object, so the raw pointer held by the lambda is
    // never used after the content is gone.
    connect(m_ticking.get(), &Ticking::advanced, m_content,
            [content = m_content](const QDateTime &instant, bool afresh) {
                // After a possible clock jump the view is made again; on an ordinary beat it may
                // take the new instant and stay.
                if (afresh) {
                    content->setDate(instant);
                } else {
                    content->advance(instant);
                }
            });
    connect(m_content, &WidgetTileContent::changed, this, &WidgetTile::changed);
    Q_EMIT changed();
}
