#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/HTTPContract.h"
#include "services/connection/MetricRoute.h"
#include "services/connection/RemoteValue.h"
#include "services/connection/ServiceHosts.h"

#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class Cancellation;
class GeocodeCache;
class Keychain;

// What the readings of remote widgets use besides the widget: its credentials, the services'
// addresses, the geocoding cache and whether the work was given up.
struct ServiceContext
{
    // No keychain reads no credential. Not const: reading a browser sign-in's token may
    // refresh it and write the new one back.
    Keychain *keychain = nullptr;
    ServiceHosts hosts;
    // The program's shared cache when none is given.
    GeocodeCache *geocodeCache = nullptr;
    // Where a reader that sends several requests learns that its job was cancelled; none: never.
    std::shared_ptr<Cancellation> cancellation;
    // How long the weather's requests may take each.
    std::chrono::milliseconds requestLimit = HTTPContract::timeout;
    // When set, reads every route but the generic endpoint in place of the program's readers
    // (previews and tests).
    std::function<QCoro::Task<RemoteValue>(MetricRoute, DockWidget)> reader;
};
