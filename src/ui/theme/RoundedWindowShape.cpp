#include "ui/theme/RoundedWindowShape.h"

#include "platform/Compositing.h"
#include "platform/painting/ContinuousCorners.h"

#include <QEvent>
#include <QPolygonF>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How far in from the left edge the continuous outline lies at the height y, for y within its top
// corners.
double continuousInset(const QPolygonF &outline, double y)
{
    double inset = std::numeric_limits<double>::max();
    for (qsizetype i = 0; i + 1 < outline.size(); ++i) {
        const QPointF a = outline.at(i);
        const QPointF b = outline.at(i + 1);
        if (y < std::min(a.y(), b.y()) || y > std::max(a.y(), b.y())) {
            continue;
        }
        if (a.y() == b.y()) {
            inset = std::min({ inset, a.x(), b.x() });
        } else {
            inset = std::min(inset, a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()));
        }
    }
    return inset;
}

} // namespace

void RoundedWindowShape::follow(QWidget *window, double radius, Corners corners)
{
    new RoundedWindowShape(window, radius, corners);
}

RoundedWindowShape::RoundedWindowShape(QWidget *window, double radius, Corners corners)
    : QObject(window)
    , m_window(window)
    , m_radius(radius)
    , m_corners(corners)
{
    window->installEventFilter(this);
    if (window->isVisible()) {
        m_cut = !Compositing::running();
        apply();
    }
}

QRegion RoundedWindowShape::outline(const QSize &size, double radius, Corners corners)
{
    // Only pixels wholly inside the rounded outline are kept: one the curve cuts is drawn
    // part see-through, and without a compositor that part shows black along the curve. In a top
    // row the pixel's corner farthest from the middle decides, which lies on the row's top edge.
    const int width = size.width();
    const int height = size.height();
    const bool continuous = corners == Corners::continuous;
    const QRectF bounds { QPointF(), QSizeF(size) };
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2.0);
    const int rows = int(std::ceil((continuous ? ContinuousCorners::extent(bounds, radius) : r) - 1e-9));
    const QPolygonF shape
        = continuous ? ContinuousCorners::roundedRect(bounds, radius).toFillPolygon() : QPolygonF();
    QRegion region(0, rows, width, height - 2 * rows);
    for (int y = 0; y < rows; ++y) {
        double edge = 0;
        if (continuous) {
            edge = continuousInset(shape, y);
        } else {
            const double rise = r - y;
            edge = r - std::sqrt(std::max(0.0, r * r - rise * rise));
        }
        const int inset = int(std::ceil(edge - 1e-9));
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
    const QRegion region = outline(m_window->size(), m_radius, m_corners);
    if (region != m_window->mask()) {
        m_window->setMask(region);
    }
}
