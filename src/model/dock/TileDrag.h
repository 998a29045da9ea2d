#pragma once

#include <QList>
#include <QUuid>

// One tile being dragged along the dock to a new place. Positions are indices into the list of
// tiles the dock shows; widths are the tiles' catalog widths, unscaled.
struct TileDrag
{
    // The dragged widget.
    QUuid id;
    // Where the tile stood when the drag began.
    int from = 0;
    // How far the pointer has moved along the row since then, in points.
    double offset = 0;
    // Where the tile lands if it is released now.
    int destination = 0;

    bool operator==(const TileDrag &) const = default;

    // Where tile `index`, moved by `translation`, lands: its moved centre passes a neighbour's
    // centre only when strictly beyond it. An index outside the list stays where it is.
    static int landing(const QList<double> &widths, double spacing, int index, double translation);

    // How far tile `index` is drawn from its place: the dragged tile follows the pointer, the
    // tiles between its place and its landing step aside by its width and one spacing.
    double shift(int index, const QList<double> &widths, double spacing) const;
};
