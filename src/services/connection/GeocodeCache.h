#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <optional>

// Places found for city names, so a named city is geocoded once per run: at most 32 names, the
// oldest stored going first; a lookup does not keep a name longer. Names are compared
// lower-cased. Safe on any thread.
class GeocodeCache
{
public:
    struct Place
    {
        double latitude = 0;
        double longitude = 0;
        // The geocoder's name of the place, or the city as typed when it gave none.
        QString name;

        bool operator==(const Place &) const = default;
    };

    static constexpr int limit = 32;

    // The one every weather reading of the program shares.
    static GeocodeCache &shared();

    std::optional<Place> place(const QString &city) const;
    // The first place stored under a name stays.
    void store(const QString &city, const Place &place);

private:
    mutable QMutex m_mutex;
    QHash<QString, Place> m_places;
    QStringList m_order;
};
