#pragma once

#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

// What an idle second is timed with: the calling thread's own CPU time, and caches left about as
// empty as other programs leave them for a program that sleeps a second between two wake-ups.

inline double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Writes so many bytes elsewhere that little of what ran before stays in the processor's caches.
inline void evictCaches()
{
    static std::vector<char> elsewhere(64 * 1024 * 1024);
    for (size_t i = 0; i < elsewhere.size(); i += 64) {
        elsewhere[i] = char(elsewhere[i] + 1);
    }
    benchmark::DoNotOptimize(elsewhere.data());
}
