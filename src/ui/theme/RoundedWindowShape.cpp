#include "ui/theme/RoundedWindowShape.h"

#include "platform/Compositing.h"

#include <QEvent>
#include <QPainterPath>
#include <QWidget>

void RoundedWindowShape::follow(QWidget *window, double radius)
{
    new RoundedWindowShape(window, radius);
}

RoundedWindowShape::RoundedWindowShape(QWidget *window, double radius)
    : QObject(window)
    , m_window(window)
    , m_radius(radius)
{
    window->installEventFilter(this);
    if (window->isVisible()) {
        m_cut = !Compositing::running();
        apply();
    }
}

QRegion RoundedWindowShape::outline(const QSize &size, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    QRegion region;
    for (const QPolygonF &polygon : path.toFillPolygons()) {
        region += QRegion(polygon.toPolygon(), Qt::WindingFill);
    }
    return region;
}

bool RoundedWindowShape::eventFilter(QObject *watched, QEvent *event)
{
    // The compositor is asked again at every showing: one may have started or stopped meanwhile.
    if (watched == m_window && event->type() == QEvent::Show) {
        m_cut = !Compositing::running();
        apply();
    } else if (watched == m_window && event->type() == QEvent::Resize) {
        apply();
    }
    return QObject::eventFilter(watched, event);
}

void RoundedWindowShape::apply()
{
    if (!m_cut) {
        if (!m_window->mask().isEmpty()) {
            m_window->clearMask();
        }
        return;
    }
    const QRegion region = outline(m_window->size(), m_radius);
    if (region != m_window->mask()) {
        m_window->setMask(region);
    }
}
