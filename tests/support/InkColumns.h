#pragma once

#include "ui/theme/SymbolCatalog.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <cmath>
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

// Where the widget draws anything on a clear ground, in pixels at twice the scale; empty when it
// draws nothing.
inline QRect inkBounds(QWidget &widget)
{
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 64) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// The size of a symbol's ink drawn as text of `points` would draw it, in pixels at twice the
// scale.
inline QSize symbolInk(const QString &name, double points)
{
    const double side = SymbolCatalog::side(points);
    QImage image(QSize(int(std::ceil(side * 2)) + 4, int(std::ceil(side * 2)) + 4),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        SymbolCatalog::shared().draw(painter, QRectF(1, 1, side, side), name, Qt::black);
    }
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 64) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds.size();
}
