#pragma once

#include "model/common/Coordinate.h"

#include <qcoro/qcorotask.h>

// The current location of weather widgets set to "current". Main thread only.
class WeatherLocation
{
public:
    // Asks for nothing until a request comes.
    WeatherLocation();

    // The current coordinate. No location service is wired yet, so every request fails with
    // DomainError as if location were switched off.
    QCoro::Task<Coordinate> coordinate();
};
