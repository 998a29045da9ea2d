#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"
#include "services/connection/ServiceContext.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The crypto widgets: a coin's price in US dollars with its 24-hour change, a watchlist of up
// to twelve coins, and a coin's price over seven days as a chart, oldest first.
namespace CoinGeckoReader {

// Reads the configured widget ("endpoint" and "coin"); a demo API key, when the user stored
// one, goes in the service's own header.
QCoro::Task<RemoteValue> read(DockWidget widget, std::optional<QString> key, ServiceContext context);

} // namespace CoinGeckoReader
