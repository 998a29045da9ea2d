#pragma once

#include "services/connection/HTTPContract.h"
#include "services/connection/ServiceHosts.h"

#include <QJsonArray>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

class Cancellation;
class QIODevice;

// The unattended diagnostic modes and their instruments.
namespace Diagnostics {

// What the network check asks and how long it may take. The command line uses the defaults;
// tests point the hosts at a loopback server and shorten the waits.
struct NetworkCheck
{
    ServiceHosts hosts;
    // The whole check: past it, only the time-out line is printed.
    std::chrono::milliseconds deadline = std::chrono::seconds(55);
    // Each request.
    std::chrono::milliseconds requestLimit = HTTPContract::timeout;
};

// The check itself: the exchange rate, a named city's weather and a public repository's star
// count, one after another through the program's own request code, as three result objects in
// that order. A case that fails records its sentence and the next one runs. Cancelled, it ends
// with TaskCancelled and reports nothing.
QCoro::Task<QJsonArray> networkReport(NetworkCheck check, std::shared_ptr<Cancellation> cancellation);

// The --network-diagnose mode, on the main thread with no event loop running: runs the check
// while turning the event loop in 50 ms slices, and writes the report (pretty, sorted JSON and a
// line feed) to `out`, or "Network diagnostic timed out." when the deadline comes first.
// Returns once either is written; never throws.
void network(const NetworkCheck &check, QIODevice &out);

// The same with the public services and standard output.
void network();

} // namespace Diagnostics
