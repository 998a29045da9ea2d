#include "ui/dock/TickDrawing.h"

#include "ui/dock/DockPainter.h"
#include "ui/dock/DockPanel.h"
#include "ui/dock/DockView.h"
#include "ui/tiles/host/TileClock.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QWindow>
#include <cmath>

TickDrawing::TickDrawing(DockView &view, DockPainter &painter)
    : QObject(&view)
    , m_view(view)
    , m_painter(painter)
{
}

void TickDrawing::tileChanged(const QUuid &widget)
{
    const QRect pixels = m_view.pixelsOf(m_view.dirtyFrameAt(m_view.layout().indexOf(widget)));
    if (pixels.isEmpty()) {
        return;
    }
    if (!m_changedTiles.contains(pixels)) {
        m_changedTiles.append(pixels);
    }
    // After the events at hand, as Qt's own update would: a burst of changes is drawn once. A
    // tick's are drawn as it ends.
    if (!m_drawPosted && !TileClock::of(m_view.store()).isTicking()) {
        m_drawPosted = true;
        QMetaObject::invokeMethod(this, &TickDrawing::drawChangedTiles, Qt::QueuedConnection);
    }
}

void TickDrawing::tickEnded()
{
    if (!m_changedTiles.isEmpty()) {
        drawChangedTiles();
    }
}

void TickDrawing::drawChangedTiles()
{
    m_drawPosted = false;
    const QList<QRect> changed = std::exchange(m_changedTiles, {});
    QList<DockWindowSystem::PlacedImage> images;
    for (const QRect &pixels : changed) {
        if (!drawOnScreen(pixels, images)) {
            m_view.update(pixels);
        }
    }
    if (!images.isEmpty()) {
        if (auto *const panel = qobject_cast<DockPanel *>(m_view.window())) {
            panel->putImages(images);
        }
    }
}

bool TickDrawing::drawOnScreen(const QRect &pixels, QList<DockWindowSystem::PlacedImage> &images)
{
    auto *const panel = qobject_cast<DockPanel *>(m_view.window());
    QWindow *const handle = panel ? panel->windowHandle() : nullptr;
    if (!handle || !handle->isExposed() || !m_view.isVisible() || !m_view.updatesEnabled()
        || !QRegion(pixels).subtracted(m_view.visibleRegion()).isEmpty()) {
        return false;
    }
    // A dock on its way in or out draws through its opacity effect, which only Qt applies.
    for (const QWidget *widget = &m_view; widget; widget = widget->parentWidget()) {
        if (widget->graphicsEffect() && widget->graphicsEffect()->isEnabled()) {
            return false;
        }
    }
    // The window's pixels as Qt's own painter reaches them, and the part this image holds.
    const QTransform device = m_painter.windowDevice();
    if (device.m11() <= 0 || device.m11() != std::round(device.m11())) {
        return false;
    }
    const QImage::Format format = panel->imageFormat();
    if (format == QImage::Format_Invalid) {
        return false;
    }
    const QRect target = device.mapRect(QRectF(pixels)).toAlignedRect();
    {
        QPainter painter(&m_onScreen.canvas(target, format));
        painter.setWorldTransform(device * QTransform::fromTranslate(-target.x(), -target.y()));
        if (!m_painter.paintRestingTiles(painter, pixels, device)) {
            return false;
        }
    }
    const OnScreenPictures::Part changed = m_onScreen.shown(target);
    if (!changed.isEmpty()) {
        images.append({ changed.pixels, target.topLeft() + changed.offset });
    }

    m_behind += pixels;
    if (m_exposures != handle) {
        if (m_exposures) {
            m_exposures->removeEventFilter(this);
        }
        m_exposures = handle;
        handle->installEventFilter(this);
    }
    return true;
}

bool TickDrawing::eventFilter(QObject *watched, QEvent *event)
{
    // Asked for before Qt answers the exposure, which then draws it along with the exposed part.
    if (watched == m_exposures && event->type() == QEvent::Expose) {
        // What the window shows again comes from Qt's picture of it, not from the pictures put.
        m_onScreen.forget();
        if (!m_behind.isEmpty()) {
            m_view.update(std::exchange(m_behind, {}));
        }
    }
    return QObject::eventFilter(watched, event);
}
