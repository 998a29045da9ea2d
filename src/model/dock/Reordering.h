#pragma once

#include <QList>

namespace Reordering {

// The list with the element at `from` taken out and put back so that it ends at `to`; the
// list unchanged when either position is out of range or both are equal.
template<typename T>
QList<T> reordered(QList<T> items, qsizetype from, qsizetype to)
{
    const qsizetype count = items.size();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) {
        return items;
    }
    items.move(from, to);
    return items;
}

} // namespace Reordering
