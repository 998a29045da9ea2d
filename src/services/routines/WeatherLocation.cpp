#include "services/routines/WeatherLocation.h"

#include "model/common/DomainError.h"

namespace {

[[noreturn]] Coordinate locationDisabled()
{
    throw DomainError(
        QStringLiteral("Location Services are disabled. Choose a city or enable Location Services."));
}

} // namespace

WeatherLocation::WeatherLocation() = default;

QCoro::Task<Coordinate> WeatherLocation::coordinate()
{
    co_return locationDisabled();
}
