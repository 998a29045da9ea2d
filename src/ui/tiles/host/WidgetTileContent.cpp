#include "ui/tiles/host/WidgetTileContent.h"

#include "model/Catalog.h"
#include "model/ProbeCounters.h"
#include "store/AppStore.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/TileDispatch.h"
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
    const auto changed = [this] { invalidate(); };
    connect(&m_store, &AppStore::configChanged, this, changed);
    connect(&m_store, &AppStore::errorChanged, this, changed);
    connect(&m_store, &AppStore::remoteChanged, this, changed);
    connect(&m_store, &AppStore::runningAppsChanged, this, changed);
    connect(&m_store, &AppStore::eventsChanged, this, changed);
    connect(&m_store, &AppStore::remindersChanged, this, changed);
    connect(&m_store, &AppStore::recordingChanged, this, changed);
    connect(&m_store, &AppStore::photoChanged, this, changed);
}

WidgetTileContent::~WidgetTileContent() = default;

void WidgetTileContent::setWidget(const DockWidget &widget)
{
    if (widget == m_widget) {
        return;
    }
    m_widget = widget;
    invalidate();
}

void WidgetTileContent::setDate(const QDateTime &date)
{
    m_date = date;
    invalidate();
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

void WidgetTileContent::invalidate()
{
    m_stale = true;
    update();
}

void WidgetTileContent::evaluate()
{
    ProbeCounters::bump(Probe::widgetBody);
    const WidgetContext context { m_widget, &m_store, m_date, Catalog::find(m_widget.kind) };
    m_view = content(context);
    connect(m_view.get(), &TileView::changed, this, qOverload<>(&QWidget::update));
    m_stale = false;
    ++m_evaluations;
}

QRectF WidgetTileContent::frame() const
{
    return QRectF(rect()).adjusted(inset, 0, -inset, 0);
}

bool WidgetTileContent::press(const QPointF &point)
{
    view();
    return m_view->press(point, frame());
}

void WidgetTileContent::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && press(event->position())) {
        event->accept();
        return;
    }
    event->ignore();
}

void WidgetTileContent::paintEvent(QPaintEvent *)
{
    const TileView &tileView = view();
    const ColorScheme scheme = Theme::scheme(palette());
    const QRectF frame = this->frame();

    QPainter painter(this);
    painter.setClipRect(rect());
    const auto hints = QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
    if (!m_store.config().monochrome) {
        painter.setRenderHints(hints);
        tileView.paint(painter, frame, scheme);
        return;
    }

    // Without colour: the view is drawn aside at the device's density and turned grey.
    const QTransform device = painter.deviceTransform();
    const double scale = std::hypot(device.m11(), device.m12());
    const double wide = std::ceil(width() * scale);
    const double high = std::ceil(height() * scale);
    if (!(wide >= 1 && wide <= 16384 && high >= 1 && high <= 16384)) {
        return;
    }
    QImage layer(int(wide), int(high), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(hints);
        tileView.paint(layerPainter, frame, scheme);
    }
    Theme::makeGrey(layer);
    painter.drawImage(QPointF(0, 0), layer);
}
