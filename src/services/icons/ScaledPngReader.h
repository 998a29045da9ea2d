#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Reads a PNG row by row and averages each block of its pixels into the one pixel the block
// becomes, so a large picture asked for at a small size is never held whole: Qt's PNG reader
// decodes the full picture before it scales. Safe on any thread.
namespace ScaledPngReader {

// The PNG's picture at `size` (no larger than the picture, at least 1 × 1), each pixel the mean of
// the pixels it covers, with the colour space the file names; premultiplied when the picture has
// transparency. A null image when the bytes are no PNG, do not decode, or the picture has more
// than `pixelLimit` pixels.
QImage read(const QByteArray &bytes, QSize size, qint64 pixelLimit);

} // namespace ScaledPngReader
