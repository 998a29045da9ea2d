#pragma once

#include <QImage>

// The one drawing behind app and folder icons: a picture scaled to cover a square canvas,
// centred (the longer side loses its ends equally), and kept only where a mask of the same side
// is opaque, weighted by the mask's edge. Safe on any thread.
namespace CoveredSquare {

// The canvas, `mask.width()` pixels square, sRGB with premultiplied alpha; a null image when
// it cannot be made.
QImage draw(const QImage &picture, const QImage &mask);

} // namespace CoveredSquare
