#pragma once

#include "model/diagnostics/BenchmarkOptions.h"
#include "model/diagnostics/BenchmarkReport.h"
#include "services/diagnostics/MainThreadMonitor.h"
#include "services/diagnostics/ProcessMemory.h"

#include <QObject>
#include <QTimer>
#include <chrono>

// The measuring of a benchmark run, on the main thread. The monitor probes from start(); when
// the warm-up ends the counters and the monitor start afresh, memory is sampled every two
// seconds, and once the measuring time is up the run hands over what it measured. Made only in a
// benchmark run, so a normal run has no sampler.
class BenchmarkRun : public QObject
{
    Q_OBJECT

public:
    explicit BenchmarkRun(const BenchmarkOptions &options,
                          QString statusFile = ProcessMemory::defaultStatusFile(), QObject *parent = nullptr);

    void start();

Q_SIGNALS:
    // Once, when the measuring time is up: the monitor has stopped and no timer is left. What
    // the program is (build, installation, permissions) is the receiver's to add.
    void measured(const BenchmarkMeasurements &measurements);

private:
    void warmedUp();
    void sample();
    void finish();

    const BenchmarkOptions m_options;
    const QString m_statusFile;
    MainThreadMonitor m_monitor { 0.05, 40000 };
    QTimer m_sampler;
    BenchmarkMemory m_memory;
    std::chrono::steady_clock::time_point m_startedAt;
    double m_startCPU = 0;
};
