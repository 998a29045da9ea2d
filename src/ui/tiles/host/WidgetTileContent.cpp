/*
 * Keeps one view of a widget at one instant and makes it again only when something it was made
 * from has changed. A new widget, a new date, a settings change or a feed of the family ends in
 * invalidate(), which marks the view stale; view() then makes it on the next paint, press or tip.
 * advance() is the shortcut, by which a view that takes the new instant itself is kept. These
 * paths also emit changed(), for a host that draws the tile on its own painter.
 */
#include "ui/tiles/host/WidgetTileContent.h"

#include "model/catalog/Catalog.h"
#include "model/diagnostics/ProbeCounters.h"
#include "services/clipboard/ClipboardStore.h"
#include "store/AppStore.h"
#include "store/CalendarFeed.h"
#include "store/Captures.h"
#include "store/RemoteRefresh.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/TileDispatch.h"
#include "ui/tiles/host/TileFeeds.h"
#include "ui/tiles/host/WidgetContext.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

WidgetTileContent::WidgetTileContent(DockWidget widget, AppStore &store, QDateTime date, QWidget *parent)
    : QWidget(parent)
    , m_widget(std::move(widget))
    , m_store(store)
    , m_date(std::move(date))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // This connection is not in m_feeds, so it stays when follow() swaps the feeds.
    connect(&m_store, &AppStore::settingsChanged, this, &WidgetTileContent::invalidate);
    follow();
}

WidgetTileContent::~WidgetTileContent() = default;

void WidgetTileContent::setWidget(const DockWidget &widget)
{
    if (widget == m_widget) {
        return;
    }
    m_widget = widget;
    // The feeds depend on the family alone, so another kind of the same family keeps its
    // connections.
    if (Catalog::find(m_widget.kind).family != m_family) {
        follow();
    }
    invalidate();
}

void WidgetTileContent::setDate(const QDateTime &date)
{
    m_date = date;
    invalidate();
}

void WidgetTileContent::advance(const QDateTime &date)
{
    m_date = date;
    // The order matters: a stale view is not asked to advance, since it must be made again anyway,
    // and a missing one cannot be asked.
    if (m_stale || !m_view || !m_view->advance(date)) {
        invalidate();
        return;
    }
    update();
    Q_EMIT changed();
}

const TileView &WidgetTileContent::view()
{
    if (m_stale || !m_view) {
        evaluate();
    }
    return *m_view;
}

std::unique_ptr<TileView> WidgetTileContent::content(const WidgetContext &context)
{
    return TileDispatch::view(context);
}

void WidgetTileContent::follow()
{
    // The old family's connections go first; otherwise its feeds would still invalidate this tile,
    // and a feed shared by both families would do so twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_feeds)) {
        disconnect(connection);
    }
    m_feeds.clear();
    m_family = Catalog::find(m_widget.kind).family;
    const TileFeeds feeds = TileFeeds::of(m_family);
    const auto listen = [this](bool reads, const auto *feed, auto signal) {
        if (reads) {
            m_feeds.append(connect(feed, signal, this, &WidgetTileContent::invalidate));
        }
    };
    if (feeds.remote) {
        m_feeds.append(connect(&m_store.remoteValues(), &RemoteRefresh::remoteChanged, this,
                               [this](const QUuid &widget) {
                                   // The signal covers the widgets of the whole store. The id is
                                   // compared when it arrives, so the test stays right after
                                   // setWidget() has replaced the record.
                                   if (widget == m_widget.id) {
                                       invalidate();
                                   }
                               }));
    }
    listen(feeds.events, &m_store.calendarFeed(), &CalendarFeed::eventsChanged);
    listen(feeds.reminders, &m_store.calendarFeed(), &CalendarFeed::remindersChanged);
    listen(feeds.recording, &m_store.captures(), &Captures::recordingChanged);
    listen(feeds.photo, &m_store.captures(), &Captures::photoChanged);
    listen(feeds.runningApps, &m_store, &AppStore::runningAppsChanged);
    listen(feeds.todos, &m_store, &AppStore::todosChanged);
    listen(feeds.clipboard, &m_store.clipboard(), &ClipboardStore::changed);
}

void WidgetTileContent::invalidate()
{
    // Nothing is made here, so several changes before the next paint, press or tip cost one
    // evaluation.
    m_stale = true;
    update();
    Q_EMIT changed();
}

void WidgetTileContent::evaluate()
{
    ProbeCounters::bump(Probe::widgetBody);
    const WidgetContext context { m_widget, &m_store, m_date, Catalog::find(m_widget.kind) };
    // The previous view is destroyed here, and its connections go with it, so signals of old views
    // do not pile up.
    m_view = content(context);
    // A view may ask where it is drawn (the window that shows it) through its parent.
    m_view->setParent(this);
    // A view that reports a change is drawn again but not made again, so it keeps what it has
    // loaded or remembers.
    connect(m_view.get(), &TileView::changed, this, [this] {
        update();
        Q_EMIT changed();
    });
    m_stale = false;
    ++m_evaluations;
}

QRectF WidgetTileContent::frame() const
{
    // Painting, presses and tips share this frame, so a point hits the control drawn under it.
    return QRectF(rect()).adjusted(inset, 0, -inset, 0);
}

bool WidgetTileContent::press(const QPointF &point)
{
    // Called for its effect: it leaves m_view set and up to date, so the press meets the controls
    // of the current state.
    view();
    return m_view->press(point, frame());
}

QString WidgetTileContent::toolTip(const QPointF &point)
{
    view();
    return m_view->toolTip(point, frame());
}

void WidgetTileContent::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && press(event->position())) {
        event->accept();
        return;
    }
    // An ignored press is passed on by Qt to the parent widget.
    event->ignore();
}

void WidgetTileContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter);
}

void WidgetTileContent::paint(QPainter &painter)
{
    ++m_paints;
    const TileView &tileView = view();
    const ColorScheme scheme = Theme::scheme(palette());
    const QRectF frame = this->frame();

    painter.save();
    // Intersecting keeps a clip the caller has already set, which replacing it would widen.
    painter.setClipRect(rect(), Qt::IntersectClip);
    const auto hints = QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
    if (!m_store.config().monochrome) {
        painter.setRenderHints(hints);
        tileView.paint(painter, frame, scheme);
        painter.restore();
        return;
    }

    // Without colour: the view is drawn aside at the device's density and turned grey.
    const QTransform device = painter.deviceTransform();
    // The length of the transformed x axis, so a rotation does not alter it. At a factor of 1.5,
    // m11 is 1.5 and m12 is 0, and a tile of 100 by 64 gets a layer of 150 by 96 pixels.
    const double scale = std::hypot(device.m11(), device.m12());
    const double wide = std::ceil(width() * scale);
    const double high = std::ceil(height() * scale);
    // Beyond these bounds nothing is drawn. A side of 0 would give an image that cannot be painted
    // on, and the upper limit caps the memory of the layer.
    if (wide >= 1 && wide <= 16384 && high >= 1 && high <= 16384) {
        QImage layer(int(wide), int(high), QImage::Format_ARGB32_Premultiplied);
        // With this ratio the view paints in the tile's own coordinates, and drawImage() puts the
        // layer back at the tile's size.
        layer.setDevicePixelRatio(scale);
        layer.fill(Qt::transparent);
        {
            // The inner scope ends this painter before makeGrey() changes the layer's pixels.
            QPainter layerPainter(&layer);
            layerPainter.setRenderHints(hints);
            tileView.paint(layerPainter, frame, scheme);
        }
        Theme::makeGrey(layer);
        painter.drawImage(QPointF(0, 0), layer);
    }
    painter.restore();
}
