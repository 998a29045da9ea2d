// Times the system readings on this computer: one sample as the heartbeat takes it (ordinary,
// and with the slow disk and battery readings), one read of the process table and one of the
// CPU temperature (both run off the main thread), and one whole sample of the process monitor.
// Run: build/benchmarks/system_readings_benchmark

#include "platform/Clock.h"
#include "platform/system/ProcMachineLoad.h"
#include "services/system/ProcessMonitor.h"
#include "services/system/ProcessTable.h"
#include "services/system/SystemSampler.h"
#include "services/system/SystemTemperature.h"

#include <QSignalSpy>
#include <benchmark/benchmark.h>

namespace {

// One sample on the heartbeat: every counter but the slow ones, or all of them.
void sample(benchmark::State &state)
{
    const bool slow = state.range(0) != 0;
    ProcMachineLoad load;
    SystemSampler sampler(std::chrono::steady_clock::now());
    for (auto _ : state) {
        benchmark::DoNotOptimize(sampler.sample(slow, load, std::chrono::steady_clock::now()));
    }
}
BENCHMARK(sample)->ArgName("slow")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void processTable(benchmark::State &state)
{
    qsizetype processes = 0;
    for (auto _ : state) {
        const QList<ProcessReading> readings = ProcessTable::read();
        processes = readings.size();
        benchmark::DoNotOptimize(readings);
    }
    state.counters["processes"] = double(processes);
}
BENCHMARK(processTable)->Unit(benchmark::kMillisecond);

// From refresh() until the rows are published: the read on a worker, the shares on this thread.
void processSample(benchmark::State &state)
{
    ProcessMonitor monitor(Clock::system());
    QSignalSpy changed(&monitor, &ProcessMonitor::changed);
    for (auto _ : state) {
        monitor.refresh();
        changed.wait(5000);
    }
}
BENCHMARK(processSample)->Unit(benchmark::kMillisecond);

void temperature(benchmark::State &state)
{
    qsizetype sensors = 0;
    for (auto _ : state) {
        const QList<double> values = SystemTemperature::read(QStringLiteral("/sys"));
        sensors = values.size();
        benchmark::DoNotOptimize(values);
    }
    state.counters["sensors"] = double(sensors);
}
BENCHMARK(temperature)->Unit(benchmark::kMicrosecond);

} // namespace
