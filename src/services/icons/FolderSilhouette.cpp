#include "services/icons/FolderSilhouette.h"

#include <QPainter>

namespace FolderSilhouette {

QPainterPath path(const QRectF &box)
{
    const double s = std::min(box.width(), box.height());
    const QPointF origin = box.center() - QPointF(s, s) / 2;
    const auto at = [&](double x, double y) { return origin + QPointF(x * s, y * s); };
    QPainterPath body;
    body.addRoundedRect(QRectF(at(0.06, 0.24), at(0.94, 0.86)), 0.06 * s, 0.06 * s);
    // The tab: rounded at its top corners, its right side sloping down into the body.
    QPainterPath tab;
    const double radius = 0.04 * s;
    tab.moveTo(at(0.06, 0.30));
    tab.lineTo(at(0.06, 0.14) + QPointF(0, radius));
    tab.quadTo(at(0.06, 0.14), at(0.06, 0.14) + QPointF(radius, 0));
    tab.lineTo(at(0.38, 0.14) - QPointF(radius, 0));
    tab.quadTo(at(0.38, 0.14), at(0.38, 0.14) + QPointF(radius * 0.7, radius * 0.5));
    tab.lineTo(at(0.46, 0.24));
    tab.lineTo(at(0.46, 0.30));
    tab.closeSubpath();
    QPainterPath outline = body.united(tab);
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

QImage mask(int side)
{
    if (side < 1) {
        return {};
    }
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(QRectF(0, 0, side, side)), Qt::black);
    return image;
}

} // namespace FolderSilhouette
