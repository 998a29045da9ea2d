/*
 * Draws two pictures at the window's own pixels, one for beneath a tile's content and one for over
 * it, and copies them back on later paints. prepare must run first with the current look; the
 * paint calls then use only the kept images, and draw nothing where one is null.
 */
#include "ui/dock/TileBackdrop.h"

#include <QPainter>

namespace {

QImage layerImage(const TileBackdrop::Look &look, QImage::Format format, const TileBackdrop::Layer &layer)
{
    QImage image(look.pixels.size(), format);
    image.fill(format == QImage::Format_RGB32 ? look.windowFill : QColor(Qt::transparent));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Points go through toDevice first and are then shifted to the image's origin: with pixels
    // starting at (100, 20), window pixel (103, 25) becomes image pixel (3, 5).
    painter.setTransform(look.toDevice * QTransform::fromTranslate(-look.pixels.x(), -look.pixels.y()));
    layer(painter);
    return image;
}

bool isClear(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

void TileBackdrop::prepare(const Look &look, const Layer &under, const Layer &over)
{
    if (isPrepared() && look == m_look) {
        return;
    }
    m_look = look;
    if (look.pixels.isEmpty()) {
        m_under = QImage();
        m_over = QImage();
        return;
    }
    // Over an opaque window the copy beneath is opaque too, which the raster engine copies line
    // by line instead of blending.
    const bool opaque = look.windowFill.alpha() == 255;
    m_under = layerImage(look, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied, under);
    m_over = layerImage(look, QImage::Format_ARGB32_Premultiplied, over);
    // A layer without a single visible pixel is dropped, which spares a blend of the whole tile on
    // each paint.
    if (isClear(m_over)) {
        m_over = QImage();
    }
}

void TileBackdrop::paintUnder(QPainter &painter) const
{
    if (m_under.isNull()) {
        return;
    }
    painter.save();
    // What lies beneath replaces what the window held there.
    if (m_under.hasAlphaChannel()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    }
    painter.drawImage(m_look.pixels.topLeft(), m_under);
    painter.restore();
}

void TileBackdrop::paintOver(QPainter &painter) const
{
    if (!m_over.isNull()) {
        painter.drawImage(m_look.pixels.topLeft(), m_over);
    }
}
