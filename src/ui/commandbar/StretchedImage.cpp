#include "ui/commandbar/StretchedImage.h"

#include "platform/painting/DevicePixels.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace StretchedImage {

void draw(QPainter &painter, const QRectF &target, const QImage &image, int end)
{
    // Source rectangles are in the image's pixels, and so are the pieces on the device: pieces that
    // met inside a pixel would both cover it in part, a line across the picture.
    const QRect device = DevicePixels::onDevice(painter, target);
    // A target shorter than the two ends shows as much of each as fits.
    const int ends = std::clamp(device.height() / 2, 0, end);
    const int middle = device.height() - 2 * ends;
    const auto piece = [&](int top, int height, int from, int rows) {
        if (height > 0) {
            const QRect pixels(device.left(), top, device.width(), height);
            painter.drawImage(DevicePixels::fromDevice(painter, pixels), image,
                              QRectF(0, from, image.width(), rows));
        }
    };
    piece(device.top(), ends, 0, ends);
    piece(device.top() + ends, middle, end, 1);
    piece(device.top() + ends + middle, ends, image.height() - ends, ends);
}

} // namespace StretchedImage
