// What the instruments cost the code they watch: a counting site with counting off and on (also
// from eight threads at once), and the main thread's share of one monitor probe.

#include "model/diagnostics/ProbeCounters.h"
#include "services/diagnostics/MainThreadMonitor.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <mutex>

namespace {

void bumpOff(benchmark::State &state)
{
    ProbeCounters::setEnabled(false);
    for (auto _ : state) {
        ProbeCounters::bump(Probe::widgetBody);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bumpOff);

// Counting is never switched back off in the application; the benchmark does so only to measure
// the idle site above in the same program.
void bumpOn(benchmark::State &state)
{
    if (state.thread_index() == 0) {
        ProbeCounters::setEnabled(true);
    }
    for (auto _ : state) {
        ProbeCounters::bump(Probe::widgetBody);
    }
    if (state.thread_index() == 0) {
        ProbeCounters::setEnabled(false);
    }
}
BENCHMARK(bumpOn);
BENCHMARK(bumpOn)->Threads(8)->UseRealTime();

// Peer: a bare uncontended lock and increment.
void lockedIncrement(benchmark::State &state)
{
    std::mutex lock;
    long long count = 0;
    for (auto _ : state) {
        const std::lock_guard guard(lock);
        ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(lockedIncrement);

// The main thread's work when a probe is answered: a clock read and a locked update (with the
// tick that queued it, which is the monitor thread's and costs a comparison).
void monitorAnswer(benchmark::State &state)
{
    std::mutex lock;
    MainThreadMonitor::State monitor;
    for (auto _ : state) {
        monitor.tick(0);
        if (monitor.latencies.size() >= 40000) {
            monitor.latencies.clear();
        }
        const double at = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        const std::lock_guard guard(lock);
        monitor.answer(at, 40000);
    }
}
BENCHMARK(monitorAnswer);

} // namespace
