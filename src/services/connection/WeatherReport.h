#pragma once

#include "services/connection/GeocodeCache.h"
#include "services/connection/RemoteValue.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

// What the weather service is asked and what its answers become: the geocoding and forecast
// queries, the place of a geocoding answer and the widget's value of a forecast. Pure; any
// thread.
namespace WeatherReport {

// "name=…&count=1&language=en" for the city as typed (trimmed).
QString geocodingQuery(const QString &city);

// The place of the first result; throws "City not found. Try a nearby city." without one. The
// typed city names a place the answer leaves unnamed.
GeocodeCache::Place place(const QJsonValue &answer, const QString &typed);

// The five-day forecast query for a coordinate, in the service's own order of items.
QString forecastQuery(double latitude, double longitude, bool fahrenheit);

// A coordinate as the shortest decimal that reads back the same: 52.52, 52.0, 1e-05.
QString coordinateText(double degrees);

// The widget's value of a forecast answer shown under `city`; throws "Weather response is
// missing current conditions." without a current temperature.
RemoteValue value(const QJsonValue &answer, const QString &city, const QDateTime &now);

} // namespace WeatherReport
