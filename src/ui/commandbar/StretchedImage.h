#pragma once

class QImage;
class QPainter;
class QRectF;

// A picture drawn once, as tall as its two ends and one row between, stretched to any height by
// repeating that row. Copying it is cheap at every repaint where filling the same translucent
// rounded shape is not: the raster engine hands a tall shape's rows to other threads and waits.
namespace StretchedImage {

// `end`: the height of each end in points; the image's one row between them fills the rest of
// `target`, which is as wide as the image.
void draw(QPainter &painter, const QRectF &target, const QImage &image, double end);

} // namespace StretchedImage
