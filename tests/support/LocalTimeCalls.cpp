/*
 * Defines mktime and localtime_r in front of the C library's, so that calls from the main thread
 * add to one total before the real function does the work.
 */
#include "support/LocalTimeCalls.h"

#include <atomic>
#include <ctime>
#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic<qint64> mainThreadCalls { 0 };

void counted()
{
    // On Linux the main thread's id equals the process id, so other threads fail this test.
    if (::gettid() == ::getpid()) {
        mainThreadCalls.fetch_add(1, std::memory_order_relaxed);
    }
}

// The C library's own function of that name, which the definitions below stand in front of.
template<typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

qint64 LocalTimeCalls::onMainThread()
{
    // The total is never reset, so measure a stretch of work by subtracting an earlier reading.
    return mainThreadCalls.load(std::memory_order_relaxed);
}

extern "C" time_t mktime(struct tm *local) noexcept
{
    static const auto real = next<time_t (*)(struct tm *)>("mktime");
    counted();
    return real(local);
}

extern "C" struct tm *localtime_r(const time_t *instant, struct tm *local) noexcept
{
    static const auto real = next<struct tm *(*)(const time_t *, struct tm *)>("localtime_r");
    counted();
    return real(instant, local);
}
