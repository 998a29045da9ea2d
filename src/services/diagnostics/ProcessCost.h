#pragma once

// What the process has cost so far.
namespace ProcessCost {

// User plus system CPU time of this process in seconds; 0 when the kernel does not say.
double cpuSeconds();

} // namespace ProcessCost
