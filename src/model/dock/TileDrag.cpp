/*
 * Works out where a dragged tile would land and how far the other tiles move to make room.
 */
#include "model/dock/TileDrag.h"

#include "model/dock/Magnification.h"

int TileDrag::landing(const QList<double> &widths, double spacing, int index, double translation)
{
    const int count = int(widths.size());
    if (index < 0 || index >= count) {
        return index;
    }
    const QList<double> centres = Magnification::centres(widths, spacing, 0);
    const double moved = centres.at(index) + translation;
    int landing = index;
    // For widths of 50 and a spacing of 10 the centres are 25, 85 and 145: tile 0 moved by 60
    // stays, by 61 it lands at 1.
    while (landing + 1 < count && moved > centres.at(landing + 1)) {
        ++landing;
    }
    while (landing - 1 >= 0 && centres.at(landing - 1) > moved) {
        --landing;
    }
    return landing;
}

double TileDrag::shift(int index, const QList<double> &widths, double spacing) const
{
    if (index == from) {
        return offset;
    }
    if (from < 0 || from >= widths.size() || from == destination) {
        return 0;
    }
    const double step = widths.at(from) + spacing;
    // Dragging from 0 to 2 moves tiles 1 and 2 back one step.
    if (from < destination && index > from && index <= destination) {
        return -step;
    }
    if (from > destination && index >= destination && index < from) {
        return step;
    }
    return 0;
}
