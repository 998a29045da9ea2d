#pragma once

#include "ui/theme/TextStyle.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <limits>

class QPainter;

// A piece of a tile face: its size and how it draws itself with its top-left corner at a point.
// Faces are built from rows and columns of pieces and drawn centred in the tile.
struct FacePiece
{
    QSizeF size;
    std::function<void(QPainter &, const QPointF &)> draw;
    // A spacer: takes whatever width its row has left, at least none.
    bool stretches = false;
};

namespace FaceLayout {

constexpr double unlimited = std::numeric_limits<double>::infinity();

// One line of plain text in the style, cut with an ellipsis beyond the width. A text too wide
// shrinks first, down to the smallest scale.
FacePiece text(const QString &text, const TextStyle &style, const QColor &color, double maxWidth = unlimited,
               double smallestScale = 1);
// Up to `lines` lines of plain text broken at word boundaries, the last one cut with an ellipsis.
FacePiece wrapped(const QString &text, const TextStyle &style, const QColor &color, double maxWidth,
                  int lines);
// A named system symbol as large as the text of the size step.
FacePiece symbol(const QString &name, Theme::TextSize size, const QColor &color, double degrees = 0);
// A piece of a fixed size drawn by the caller into its rectangle.
FacePiece box(const QSizeF &size, std::function<void(QPainter &, const QRectF &)> draw);
FacePiece spacer();
// Pieces above each other, aligned left, centred or right.
FacePiece column(const QList<FacePiece> &pieces, double spacing,
                 Qt::AlignmentFlag alignment = Qt::AlignHCenter);
// Pieces side by side, vertically centred. With a width, spacers share what the others leave.
FacePiece row(const QList<FacePiece> &pieces, double spacing, double width = -1);
// The piece with room around it, and something drawn behind it.
FacePiece padded(const FacePiece &piece, double horizontal, double vertical,
                 std::function<void(QPainter &, const QRectF &)> background = {});

// Draws the piece centred in the frame.
void drawCentred(QPainter &painter, const QRectF &frame, const FacePiece &piece);

} // namespace FaceLayout
