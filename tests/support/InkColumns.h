#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <utility>

// The first and the last column, in pixels at twice the scale, in which the widget draws anything
// on a clear ground; (-1, -1) when it draws nothing.
inline std::pair<int, int> inkColumns(QWidget &widget)
{
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    std::pair<int, int> columns(-1, -1);
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                if (columns.first < 0) {
                    columns.first = x;
                }
                columns.second = x;
                break;
            }
        }
    }
    return columns;
}
