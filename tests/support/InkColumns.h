#pragma once

#include "ui/theme/SymbolCatalog.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>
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

// A symbol and the text after it in one row of a picture drawn at twice the scale: the symbol's
// ink and the first column of the text's ink, in pixels. Ink is what differs from the picture's
// colour at `ground` by more than a shade in a colour channel, within the rows and columns of
// `band`; the symbol is the first run of inked columns, the text starts at the next inked column
// (-1 when there is none).
struct SymbolAndText
{
    QRect symbol;
    int text = -1;
};

inline SymbolAndText symbolAndText(const QImage &picture, const QRect &band, const QPoint &ground)
{
    const QRgb plain = picture.pixel(ground);
    const auto inked = [&](int x, int y) {
        const QRgb here = picture.pixel(x, y);
        return std::max({ std::abs(qRed(here) - qRed(plain)), std::abs(qGreen(here) - qGreen(plain)),
                          std::abs(qBlue(here) - qBlue(plain)) })
            > 48;
    };
    const auto columnInked = [&](int x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            if (inked(x, y)) {
                return true;
            }
        }
        return false;
    };
    SymbolAndText found;
    int x = band.left();
    while (x <= band.right() && !columnInked(x)) {
        ++x;
    }
    for (; x <= band.right() && columnInked(x); ++x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            if (inked(x, y)) {
                found.symbol |= QRect(x, y, 1, 1);
            }
        }
    }
    for (; x <= band.right(); ++x) {
        if (columnInked(x)) {
            found.text = x;
            break;
        }
    }
    return found;
}
