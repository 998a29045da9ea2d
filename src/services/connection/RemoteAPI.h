#pragma once

#include "model/DockWidget.h"
#include "services/connection/RemoteValue.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The readings of remote widgets. Each call fails with a DomainError (or a ServiceHTTPError)
// whose sentence the store shows as the widget's failed value. Arguments are taken by value:
// the coroutines outlive their callers' frames.
namespace RemoteAPI {

// The value of a connected widget; a widget without a readable "endpoint" address has to be
// connected in its settings first.
QCoro::Task<RemoteValue> metric(DockWidget widget);

// The forecast of a named place; `fahrenheit` asks for Fahrenheit temperatures.
QCoro::Task<RemoteValue> weather(QString city, bool fahrenheit);

// The forecast at a coordinate in degrees, shown under the name `city`.
QCoro::Task<RemoteValue> forecast(double latitude, double longitude, QString city, bool fahrenheit);

} // namespace RemoteAPI
