/*
 * Runs one benchmark as a chain of single-shot timers on the event loop: start() leads to
 * warmedUp(), which opens the measuring window, and finish() closes it and emits the result.
 * Inside the window a repeating timer adds memory readings to one accumulator.
 */
#include "services/diagnostics/BenchmarkRun.h"

#include "model/diagnostics/ProbeCounters.h"
#include "services/diagnostics/ProcessCost.h"

#include <cmath>

namespace {

std::chrono::milliseconds milliseconds(double seconds)
{
    // Rounds to the nearest millisecond instead of truncating: 0.0296 s becomes 30 ms, not 29.
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

} // namespace

BenchmarkRun::BenchmarkRun(const BenchmarkOptions &options, QString statusFile, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_statusFile(std::move(statusFile))
{
    m_sampler.setInterval(std::chrono::seconds(2));
    connect(&m_sampler, &QTimer::timeout, this, &BenchmarkRun::sample);
}

void BenchmarkRun::start()
{
    m_monitor.start();
    // A warm-up of 0 ends through the same timer, once the event loop turns.
    QTimer::singleShot(milliseconds(m_options.warmup), Qt::PreciseTimer, this, &BenchmarkRun::warmedUp);
}

void BenchmarkRun::warmedUp()
{
    ProbeCounters::shared().reset();
    m_monitor.reset();
    // The sampler first fires two seconds in, so this reading covers the start of the window and
    // gives even a shorter run a sample.
    sample();
    m_sampler.start();
    // The baselines are taken last, so the resets and the first memory reading are not charged to
    // the window.
    m_startCPU = ProcessCost::cpuSeconds();
    m_startedAt = std::chrono::steady_clock::now();
    // Precise: a coarse timer may fire early, and the window must last the time asked for.
    QTimer::singleShot(milliseconds(m_options.seconds), Qt::PreciseTimer, this, &BenchmarkRun::finish);
}

void BenchmarkRun::sample()
{
    const ProcessMemory memory = ProcessMemory::read(m_statusFile);
    m_memory.add(memory.resident, memory.footprint);
}

void BenchmarkRun::finish()
{
    m_monitor.stop();
    m_sampler.stop();
    BenchmarkMeasurements result;
    // Measured rather than copied from the options, since a busy event loop can run this late.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_startedAt).count();
    result.cpuSeconds = ProcessCost::cpuSeconds() - m_startCPU;
    result.warmupSeconds = m_options.warmup;
    result.label = m_options.label;
    result.memory = m_memory;
    const ProcessMemory now = ProcessMemory::read(m_statusFile);
    result.residentNow = now.resident;
    result.residentLifetimePeak = now.residentLifetimePeak;
    result.probes = ProbeCounters::shared().snapshot();
    result.mainThread = m_monitor.report();
    Q_EMIT measured(result);
}
