#pragma once

class QImage;
class QPainter;
class QRectF;

// A picture drawn once, as tall as its two ends and one row between, stretched to any height by
// repeating that row. Copying it is cheap at every repaint where filling the same translucent
// rounded shape is not: the raster engine hands a tall shape's rows to other threads and waits.
namespace StretchedImage {

// `end`: the height of each end in the image's pixels. The target's edges are taken to the nearest
// device pixels, and the ends are copied there pixel for pixel, so the image is made as wide as the
// target is in device pixels; its one row between the ends fills the rest.
void draw(QPainter &painter, const QRectF &target, const QImage &image, int end);

} // namespace StretchedImage
