/*
 * Sums the user and system CPU time of the process, all its threads included, from getrusage().
 */
#include "services/diagnostics/ProcessCost.h"

#include <sys/resource.h>

namespace ProcessCost {

double cpuSeconds()
{
    rusage usage {};
    if (::getrusage(RUSAGE_SELF, &usage) != 0) {
        return 0;
    }
    // 2 s and 500000 us give 2.5.
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1'000'000; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace ProcessCost
