#pragma once

#include "model/common/BuildInfo.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The memory of the measured window, sampled every two seconds: resident size and footprint
// (what the process alone holds, swapped out included), in bytes. A failed reading is 0.
struct BenchmarkMemory
{
    double residentPeak = 0;
    double residentTotal = 0;
    double footprintPeak = 0;
    double footprintTotal = 0;
    // Shared by both means.
    int samples = 0;

    void add(double resident, double footprint);
};

// What a benchmark run measured over its window, and the facts of the program that ran.
struct BenchmarkMeasurements
{
    // Elapsed time of the window on the monotonic clock.
    double seconds = 0;
    // CPU time the process used in the window.
    double cpuSeconds = 0;
    double warmupSeconds = 0;
    QString label;
    BenchmarkMemory memory;
    // Read once at the end, in bytes; 0 when the reading failed.
    double residentNow = 0;
    double residentLifetimePeak = 0;
    // The main-thread monitor's report, in milliseconds and counts.
    QHash<QString, double> mainThread;
    // Every probe's count in the window.
    QHash<QString, qint64> probes;
    bool accessibilityGranted = false;
    // Runs from an installation rather than from the build tree.
    bool bundled = false;
    BuildInfo build;
};

namespace BenchmarkReport {

inline constexpr char scenario[]
    = "Seven starter widgets, dock visible, no input, no permissions or connections";

// To `decimals` places, halves away from zero.
double rounded(double value, int decimals);
// "1.4 (212)": the version people read and the build number; "dev" and "0" stand for either
// when it is missing or not text.
QString version(const BuildInfo &build);
// The report: pretty JSON with sorted keys, without a final line feed; empty when a reading
// is not a number.
QByteArray json(const BenchmarkMeasurements &measured);

} // namespace BenchmarkReport
