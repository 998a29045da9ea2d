#include "ui/theme/RoundedWindowShape.h"

#include "platform/Compositing.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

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
    // Only pixels wholly inside the rounded outline are kept: one the curve cuts is drawn
    // part see-through, and without a compositor that part shows black along the curve.
    const int width = size.width();
    const int height = size.height();
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2.0);
    const int rows = int(std::ceil(r));
    QRegion region(0, rows, width, height - 2 * rows);
    for (int y = 0; y < rows; ++y) {
        // The row's pixel corner farthest from the arc's centre decides.
        const double rise = r - y;
        const int inset = int(std::ceil(r - std::sqrt(std::max(0.0, r * r - rise * rise)) - 1e-9));
        region += QRect(inset, y, width - 2 * inset, 1);
        region += QRect(inset, height - 1 - y, width - 2 * inset, 1);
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
