#include "ui/dock/DockPanel.h"

#include "model/dock/DockMetrics.h"
#include "services/icons/DockBackgroundService.h"
#include "ui/dock/DockContentContainer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <array>
#include <memory>

// The dock draws its own shadow: a compositor's would be cast by the whole window, the room the
// dock slides in and around included.
DockPanel::DockPanel(DockWindowSystem &system, bool translucent, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                  | Qt::NoDropShadowWindowHint)
    , m_system(system)
    , m_translucent(translucent)
{
    setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The dock is never the active window, and Qt shows tool tips only in that one otherwise.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    if (!translucent) {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(36, 36, 40));
        setPalette(palette);
    }
    setWindowTitle(QStringLiteral("Halvorn Dock"));
    // The window must exist before the window system can shape it or reserve its band.
    winId();
    windowHandle()->installEventFilter(this);
}

DockPanel::~DockPanel() = default;

void DockPanel::release(QWidget *widget)
{
    widget->hide();
    const auto nested = [] { return QApplication::activePopupWidget() || QApplication::activeModalWidget(); };
    QAbstractEventDispatcher *const dispatcher = QAbstractEventDispatcher::instance();
    if (!nested() || !dispatcher) {
        // Goes when control returns to the event loop, after the handler now running.
        widget->deleteLater();
        return;
    }
    // Asked each time the event loop has dispatched; once the menu or window has closed, the
    // deletion waits for the loop that opened it.
    auto connections = std::make_shared<std::array<QMetaObject::Connection, 2>>();
    const auto check = [widget, connections, nested] {
        if (nested()) {
            return;
        }
        for (const QMetaObject::Connection &connection : *connections) {
            disconnect(connection);
        }
        widget->deleteLater();
    };
    (*connections)[0] = connect(dispatcher, &QAbstractEventDispatcher::awake, widget, check);
    (*connections)[1] = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, widget, check);
}

void DockPanel::setContainer(DockContentContainer *container)
{
    if (m_container) {
        disconnect(m_container, nullptr, this, nullptr);
        disconnect(m_container->content(), nullptr, this, nullptr);
        release(m_container);
    }
    m_container = container;
    m_outline = QPainterPath();
    if (container) {
        container->setParent(this);
        container->setGeometry(
            rect().marginsRemoved(QMargins(shadowRoom(), shadowRoom(), shadowRoom(), shadowRoom())));
        container->show();
        connect(container, &DockContentContainer::progressChanged, this, &DockPanel::updateWindow);
    }
    updateWindow();
}

void DockPanel::setOutline(const QPainterPath &outline)
{
    if (outline == m_outline) {
        return;
    }
    m_outline = outline;
    updateWindow();
}

int DockPanel::shadowRoom() const
{
    return m_translucent ? DockMetrics::windowShadowRoom : 0;
}

QRect DockPanel::frame() const
{
    return geometry().marginsRemoved(QMargins(shadowRoom(), shadowRoom(), shadowRoom(), shadowRoom()));
}

QImage::Format DockPanel::imageFormat()
{
    // The window's visual is chosen once, when it is made.
    if (!m_imageFormat) {
        m_imageFormat = m_system.imageFormat(windowHandle());
    }
    return *m_imageFormat;
}

void DockPanel::putImages(const QList<DockWindowSystem::PlacedImage> &images)
{
    m_system.putImages(windowHandle(), images);
}

void DockPanel::place(const QRect &frame)
{
    const QMargins room(shadowRoom(), shadowRoom(), shadowRoom(), shadowRoom());
    const QRect window = frame.marginsAdded(room);
    m_frame = window;
    if (geometry() != window) {
        setGeometry(window);
    } else {
        confirmPlace();
    }
    const QRect inner = rect().marginsRemoved(room);
    if (m_container && m_container->geometry() != inner) {
        m_container->setGeometry(inner);
    }
    updateWindow();
}

void DockPanel::confirmPlace()
{
    if (m_frame && windowHandle()->geometry() != *m_frame) {
        // The window manager's reparenting can leave Qt with the window's place inside its new
        // frame instead of on the screen, and drops are then looked for there. Setting the place
        // again has the window system confirm it.
        windowHandle()->setGeometry(*m_frame);
    }
}

bool DockPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Qt finds a drag's target from its own record of the window's place, which the window
    // manager can leave stale long after the last layout: a card brought over the dock would
    // find nothing to land on. Set right as the drag comes over, its next move finds the row.
    if (watched == windowHandle()
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        confirmPlace();
    }
    if (watched == windowHandle() && event->type() == QEvent::Leave) {
        Q_EMIT pointerLeft();
    }
    return QWidget::eventFilter(watched, event);
}

void DockPanel::setReservation(const std::optional<DockReservation> &reservation)
{
    if (reservation == m_reservation) {
        return;
    }
    m_reservation = reservation;
    m_system.reserve(windowHandle(), reservation);
}

void DockPanel::orderFront()
{
    m_front = true;
    updateWindow();
}

void DockPanel::orderOut()
{
    m_front = false;
    updateWindow();
}

void DockPanel::setRevealed(bool revealed, bool animated, bool reduceMotion)
{
    m_revealed = revealed;
    // A withdrawn window is mapped before it slides in, so that the slide can run.
    updateWindow();
    if (m_container) {
        m_container->setRevealed(revealed, animated, reduceMotion);
    }
}

void DockPanel::updateWindow()
{
    const double progress = m_container ? m_container->progress() : 0;
    const bool wanted = m_front && (m_translucent || m_revealed || progress > 0);
    if (const bool shown = m_front && (m_revealed || progress > 0); shown != m_shown) {
        m_shown = shown;
        Q_EMIT shownChanged(shown);
    }
    if (!wanted) {
        if (isVisible()) {
            hide();
        }
        return;
    }

    // A dock that is hidden or on its way out takes no clicks, nor does the room for its shadow.
    const QRect hit
        = m_container && m_revealed ? m_container->hitFrame().translated(m_container->pos()) : QRect();
    const std::optional<QRegion> input = QRegion(hit.intersected(rect()));
    if (input != m_inputShape) {
        m_inputShape = input;
        m_system.setInputShape(windowHandle(), input);
    }
    if (!m_translucent) {
        // Only what the content draws, where it is now, is shown; the rest of the window shows
        // what lies below.
        QPainterPath visible;
        if (m_container) {
            const QRect content = m_container->contentFrame().translated(m_container->pos());
            if (m_outline.isEmpty()) {
                visible.addRect(content);
            } else {
                visible = m_outline.translated(content.topLeft());
            }
        }
        if (visible != m_visibleShape) {
            m_visibleShape = visible;
            m_system.setVisibleShape(windowHandle(), visible);
        }
    }
    if (m_translucent) {
        // The shadow follows the content: where it was and where it is now are drawn again.
        const QRect content
            = m_container ? m_container->contentFrame().translated(m_container->pos()) : QRect();
        const QRect area = content.isEmpty()
            ? QRect()
            : content.marginsAdded(QMargins(shadowRoom(), shadowRoom(), shadowRoom(), shadowRoom()));
        if (area != m_shadowArea) {
            update(QRegion(m_shadowArea) + area);
            m_shadowArea = area;
        }
    }
    if (!isVisible()) {
        // The window manager forgets a window's desktops and states when it is hidden: marked
        // again before each showing, the dock stays on every workspace.
        m_system.prepare(windowHandle());
        show();
    }
}

const QImage &DockPanel::shadow()
{
    const QSize size = m_container ? m_container->contentFrame().size() : QSize();
    const double density = devicePixelRatioF();
    if (size == m_shadowSize && m_outline == m_shadowOutline && density == m_shadowDensity) {
        return m_shadow;
    }
    m_shadowSize = size;
    m_shadowOutline = m_outline;
    m_shadowDensity = density;
    m_shadow = QImage();
    if (size.isEmpty()) {
        return m_shadow;
    }
    const int room = shadowRoom();
    QImage shape((size + QSize(2 * room, 2 * room)) * density, QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull()) {
        return m_shadow;
    }
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(density, density);
        painter.translate(room, room);
        QPainterPath outline = m_outline;
        if (outline.isEmpty()) {
            outline.addRect(QRectF(QPointF(), QSizeF(size)));
        }
        painter.fillPath(outline, QColor::fromRgbF(0, 0, 0, DockMetrics::windowShadowOpacity));
    }
    m_shadow = DockBackgroundService::blurred(shape, DockMetrics::windowShadowDeviation * density);
    m_shadow.setDevicePixelRatio(density);
    return m_shadow;
}

void DockPanel::paintEvent(QPaintEvent *event)
{
    if (!m_translucent || !m_container) {
        return;
    }
    // A dock on its way out takes its shadow with it.
    const double presence = std::clamp(m_container->progress(), 0.0, 1.0);
    const QImage &picture = shadow();
    if (!(presence > 0) || picture.isNull()) {
        return;
    }
    const QPoint content = m_container->pos() + m_container->contentFrame().topLeft();
    QPainterPath dock = m_outline;
    if (dock.isEmpty()) {
        dock.addRect(QRectF(QPointF(), QSizeF(m_container->contentFrame().size())));
    }
    dock.translate(content);
    // A tile drawn again within the dock has no shadow around it to draw.
    if (dock.contains(QRectF(event->rect()))) {
        return;
    }
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // Nothing under the dock itself: a see-through surface shows the desktop, not its shadow.
    painter.setClipPath(outside.subtracted(dock), Qt::IntersectClip);
    painter.setOpacity(presence);
    const int room = shadowRoom();
    painter.drawImage(QPointF(content.x() - room, content.y() - room + DockMetrics::windowShadowDrop),
                      picture);
}

void DockPanel::mousePressEvent(QMouseEvent *event)
{
    if (m_movable && event->button() == Qt::LeftButton) {
        m_dragStart = event->globalPosition().toPoint();
        m_dragOrigin = pos();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DockPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragStart) {
        move(m_dragOrigin + event->globalPosition().toPoint() - *m_dragStart);
        m_frame = geometry();
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void DockPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragStart) {
        const bool moved = pos() != m_dragOrigin;
        m_dragStart.reset();
        if (moved) {
            Q_EMIT dragged();
        }
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
