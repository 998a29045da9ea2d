#include "services/icons/CoveredSquare.h"

#include <QColorSpace>
#include <QPainter>
#include <algorithm>

QImage CoveredSquare::draw(const QImage &picture, const QImage &mask)
{
    const int s = mask.width();
    if (picture.isNull() || s < 1) {
        return {};
    }
    QImage canvas(s, s, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        return {};
    }
    canvas.setColorSpace(QColorSpace::SRgb);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    if (!painter.isActive()) {
        return {};
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const double factor = std::max(double(s) / picture.width(), double(s) / picture.height());
    const double width = picture.width() * factor;
    const double height = picture.height() * factor;
    painter.drawImage(QRectF((s - width) * 0.5, (s - height) * 0.5, width, height), picture);
    // Keeping only what lies under the mask cuts the picture with smooth edges, which a clip
    // path of the raster engine would not give.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    painter.end();
    return canvas;
}
