/*
 * Numbers each pid when it first appears, drops the numbers of pids no longer listed and sorts by
 * number, so the order carries over between calls in firstSeen and arrivals.
 */
#include "model/dock/RunningAppOrder.h"

#include <QSet>

QList<qint32> RunningAppOrder::ordered(const QList<qint32> &pids)
{
    for (const qint32 pid : pids) {
        if (!firstSeen.contains(pid)) {
            firstSeen.insert(pid, ++arrivals);
        }
    }
    const QSet<qint32> present(pids.cbegin(), pids.cend());
    firstSeen.removeIf([&](QHash<qint32, qint64>::iterator entry) { return !present.contains(entry.key()); });

    QList<qint32> result = pids;
    std::stable_sort(result.begin(), result.end(), [this](qint32 left, qint32 right) {
        return firstSeen.value(left) < firstSeen.value(right);
    });
    return result;
}
