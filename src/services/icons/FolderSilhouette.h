#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>

// The outline of a folder as this program draws folder icons: a body with a tab at its top
// left, centred in a square. Folder artwork is cut to it. Safe on any thread.
namespace FolderSilhouette {

// The outline filling the square `box` (the folder is wider than high, so it leaves room above
// and below).
QPainterPath path(const QRectF &box);

// The outline filled opaque on transparency, `side` pixels square; a null image when it cannot
// be made.
QImage mask(int side);

} // namespace FolderSilhouette
