// Times reading, validating and writing a large configuration: 20 profiles of 150 widgets,
// each step alone and the whole way from file to file.
// Run: build/benchmarks/configuration_benchmark

#include "LargeConfiguration.h"
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void readConfiguration(benchmark::State &state)
{
    const QByteArray bytes = Persistence::encode(largeConfiguration());
    for (auto _ : state) {
        benchmark::DoNotOptimize(DockConfiguration::fromJson(bytes));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

void validateConfiguration(benchmark::State &state)
{
    const DockConfiguration c = largeConfiguration();
    for (auto _ : state) {
        DockConfiguration copy = c;
        copy.validate();
        benchmark::DoNotOptimize(copy);
    }
}

void encodeConfiguration(benchmark::State &state)
{
    const DockConfiguration c = largeConfiguration();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Persistence::encode(c));
    }
}

void saveConfiguration(benchmark::State &state)
{
    const DockConfiguration c = largeConfiguration();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.json"));
    for (auto _ : state) {
        Persistence::save(c, path);
    }
}

// What the store does with its file from start to the next save: read, validate, save.
void loadAndSaveConfiguration(benchmark::State &state)
{
    const QByteArray bytes = Persistence::encode(largeConfiguration());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.json"));
    for (auto _ : state) {
        DockConfiguration c = DockConfiguration::fromJson(bytes);
        c.validate();
        Persistence::save(c, path);
    }
}

} // namespace

BENCHMARK(readConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(validateConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(saveConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(loadAndSaveConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
