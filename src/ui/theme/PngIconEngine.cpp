/*
 * Turns a requested size into one square side in device pixels, picks a file for it and decodes
 * that file scaled to the side. Both paint and pixmap go through scaledPixmap and differ only in
 * the scale they pass; mode and state change nothing in the picture. No decoded picture is kept
 * here, so each request reads its file again.
 */
#include "ui/theme/PngIconEngine.h"

#include "model/common/BoundedFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

PngIconEngine::PngIconEngine(QMap<int, QString> files)
    : m_files(std::move(files))
{
}

void PngIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
}

QPixmap PngIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap PngIconEngine::scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale)
{
    // The shorter edge decides: 24 by 32 at scale 1.5 gives 36 pixels.
    const int side = int(std::lround(std::min(size.width(), size.height()) * scale));
    if (side <= 0 || m_files.isEmpty()) {
        return {};
    }
    // The icon theme's file, the user's own folders first: read only as a regular file of
    // bounded size, so a FIFO or a huge file in its place draws nothing instead of hanging.
    BoundedFile::Result file = BoundedFile::read(fileFor(side), largestFile);
    if (!file) {
        return {};
    }
    QBuffer buffer(&file.bytes);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    reader.setScaledSize(QSize(side, side));
    QPixmap picture = QPixmap::fromImage(reader.read());
    // The side already includes the scale, so those 36 pixels count as 24 points when drawn.
    picture.setDevicePixelRatio(scale);
    return picture;
}

QSize PngIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    const int side = std::min(size.width(), size.height());
    return QSize(side, side);
}

QList<QSize> PngIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const int side : m_files.keys()) {
        sizes.append(QSize(side, side));
    }
    return sizes;
}

QIconEngine *PngIconEngine::clone() const
{
    return new PngIconEngine(m_files);
}

QString PngIconEngine::key() const
{
    return QStringLiteral("HalvornPngFiles");
}

bool PngIconEngine::isNull()
{
    return m_files.isEmpty();
}

QString PngIconEngine::fileFor(int side) const
{
    // With files for 16 and 48, a side of 24 takes 48, and 64 falls back to 48. Calling last()
    // needs a map that is not empty, which scaledPixmap checks first.
    const auto covering = m_files.lowerBound(side);
    return covering != m_files.cend() ? covering.value() : m_files.last();
}
