#pragma once

#include "model/diagnostics/BenchmarkOptions.h"

#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

class PermissionProbes;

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

// The last step of launching; nothing without a prepared benchmark. After the warm-up and the
// measured window the report goes to standard output and to the output file, `handBack` gives
// the desktop its dock and the apps their sound levels back, the scenario folder goes, and
// the process ends at once with status 0: the store neither shuts down nor saves, as its
// folder is gone. `permissions` tells whether window control is granted, asked at the end.
void arm(PermissionProbes &permissions, std::function<void()> handBack);

} // namespace Benchmark
