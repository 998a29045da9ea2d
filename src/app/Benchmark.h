#pragma once

#include "model/diagnostics/BenchmarkOptions.h"

#include <QString>
#include <optional>
#include <sys/types.h>

// A benchmark runs the normal application on a known configuration, written into a scratch
// folder "Halvorn-benchmark-<pid>" of the user's private base, with the operation counters on.
namespace Benchmark {

// Writes the scenario and switches counting on. When the scenario cannot be written, says so
// on standard error and returns false: the process then ends with status 1, counting off.
bool prepare(const BenchmarkOptions &options);
// The same in `base` (nothing: no private base) for the process `pid`.
bool prepare(const BenchmarkOptions &options, const std::optional<QString> &base, pid_t pid);

// Present once a benchmark was prepared.
const std::optional<BenchmarkOptions> &options();
// The scenario's configuration file, present once a benchmark was prepared.
const std::optional<QString> &storageURL();

} // namespace Benchmark
