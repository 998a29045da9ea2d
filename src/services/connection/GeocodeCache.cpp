/*
 * Pairs a hash of places with a list of the same names in storing order; both change under one
 * mutex, so they stay in step.
 */
#include "services/connection/GeocodeCache.h"

GeocodeCache &GeocodeCache::shared()
{
    static GeocodeCache cache;
    return cache;
}

std::optional<GeocodeCache::Place> GeocodeCache::place(const QString &city) const
{
    const QMutexLocker lock(&m_mutex);
    const auto found = m_places.constFind(city.toLower());
    if (found == m_places.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

void GeocodeCache::store(const QString &city, const Place &place)
{
    const QMutexLocker lock(&m_mutex);
    const QString key = city.toLower();
    if (m_places.contains(key)) {
        return;
    }
    m_places.insert(key, place);
    m_order.append(key);
    // A call adds at most one name, so dropping one restores the limit.
    if (m_order.size() > limit) {
        m_places.remove(m_order.takeFirst());
    }
}
