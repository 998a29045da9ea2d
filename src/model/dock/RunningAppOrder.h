#pragma once

#include <QHash>
#include <QList>
#include <algorithm>

// Gives running apps a stable place: an app keeps the position it got when first seen,
// whatever order the system lists apps in, and new apps join at the end.
struct RunningAppOrder
{
    // Arrival number of every process identifier present at the last ordering.
    QHash<qint32, qint64> firstSeen;
    // The last arrival number handed out; never goes down.
    qint64 arrivals = 0;

    // The identifiers in first-seen order. Identifiers missing from the list are forgotten, so
    // a reused identifier arrives anew.
    QList<qint32> ordered(const QList<qint32> &pids);

    // The items in first-seen order of their process identifiers, which must be distinct.
    template<typename Item, typename PidOf>
    QList<Item> ordered(const QList<Item> &items, PidOf pidOf)
    {
        QList<qint32> pids;
        pids.reserve(items.size());
        for (const Item &item : items) {
            pids.append(pidOf(item));
        }
        const QList<qint32> order = ordered(pids);
        QHash<qint32, qsizetype> position;
        position.reserve(order.size());
        for (qsizetype i = 0; i < order.size(); ++i) {
            position.insert(order.at(i), i);
        }
        QList<Item> result = items;
        std::stable_sort(result.begin(), result.end(), [&](const Item &left, const Item &right) {
            return position.value(pidOf(left)) < position.value(pidOf(right));
        });
        return result;
    }
};
