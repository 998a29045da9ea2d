#include "ui/commandbar/StretchedImage.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace StretchedImage {

void draw(QPainter &painter, const QRectF &target, const QImage &image, double end)
{
    // Source rectangles are in the image's pixels, targets in points.
    const double ratio = image.devicePixelRatio();
    const double endPixels = end * ratio;
    const double width = image.width();
    const double middle = std::max(0.0, target.height() - 2 * end);
    painter.drawImage(QRectF(target.left(), target.top(), target.width(), end), image,
                      QRectF(0, 0, width, endPixels));
    painter.drawImage(QRectF(target.left(), target.top() + end, target.width(), middle), image,
                      QRectF(0, endPixels, width, ratio));
    painter.drawImage(QRectF(target.left(), target.top() + end + middle, target.width(), end), image,
                      QRectF(0, endPixels + ratio, width, endPixels));
}

} // namespace StretchedImage
