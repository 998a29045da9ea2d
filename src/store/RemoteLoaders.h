#pragma once

#include "model/common/Coordinate.h"
#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

// The readers behind remote widgets. An empty function means the program's own reader; tests
// and previews set their own.
struct RemoteLoaders
{
    std::function<QCoro::Task<RemoteValue>(DockWidget)> metric;
    std::function<QCoro::Task<RemoteValue>(QString city, bool fahrenheit)> weather;
    std::function<QCoro::Task<RemoteValue>(double latitude, double longitude, QString city, bool fahrenheit)>
        forecast;
    std::function<QCoro::Task<Coordinate>()> coordinate;
    std::function<QCoro::Task<RemoteValue>()> perplexity;
};
