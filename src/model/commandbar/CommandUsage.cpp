#include "model/commandbar/CommandUsage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 referenceMilliseconds = 978'307'200'000;

} // namespace

double CommandUsage::seconds(const QDateTime &moment)
{
    return double(moment.toMSecsSinceEpoch() - referenceMilliseconds) / 1000.0;
}

double CommandUsage::boost(const Record *record, double now)
{
    if (!record || record->count < 1) {
        return 0;
    }
    // A use in the future counts as now.
    const double age = std::max(now - record->last, 0.0);
    const double days = age / 86400.0;
    return std::min(std::log2(double(record->count) + 1.0), 2.0) * std::exp2(-days / 7.0);
}

void CommandUsage::record(const QString &id, const QDateTime &at)
{
    const double now = seconds(at);
    Record &entry = records[id];
    // A count read from a file may already stand at the limit; it stays there.
    if (entry.count < std::numeric_limits<qint64>::max()) {
        ++entry.count;
    }
    entry.last = now;
    if (records.size() > largestSize) {
        prune(now);
    }
}

void CommandUsage::prune(double now)
{
    std::vector<std::pair<double, QHash<QString, Record>::const_iterator>> ranked;
    ranked.reserve(std::size_t(records.size()));
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        ranked.emplace_back(boost(&it.value(), now), it);
    }
    // Equal boosts are told apart by id, so which records stay does not depend on the hash.
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first) {
            return a.first > b.first;
        }
        return a.second.key() < b.second.key();
    });
    QHash<QString, Record> kept;
    kept.reserve(prunedSize);
    for (std::size_t i = 0; i < ranked.size() && kept.size() < prunedSize; ++i) {
        kept.insert(ranked[i].second.key(), ranked[i].second.value());
    }
    records = std::move(kept);
}
