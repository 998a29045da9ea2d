/*
 * Turns the raw measurements of a run into a JSON report. Memory samples are gathered one by one
 * as peaks and totals, and json() derives means, rates and percentages from them at the end.
 * Divisions by time or sample count give 0 when there is nothing to divide by, so an empty run
 * still yields a full report.
 */
#include "model/diagnostics/BenchmarkReport.h"

#include "model/common/JsonWriter.h"
#include "model/diagnostics/ProbeCounters.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace {

constexpr double bytesPerMiB = 1048576.0;

double mebibytes(double bytes)
{
    // 1572864 bytes give 1.5.
    return BenchmarkReport::rounded(bytes / bytesPerMiB, 2);
}

QString text(const BuildInfo &build, QLatin1StringView key, const QString &fallback)
{
    const QVariant value = build.value(key);
    // The type is checked because toString() would also convert a number, and an entry that is not
    // text has to give the fallback.
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

} // namespace

void BenchmarkMemory::add(double resident, double footprint)
{
    // The first sample sets the peak outright, so the starting value of the field plays no part.
    // The test needs the old count, which is why samples is raised last.
    residentPeak = samples == 0 ? resident : std::max(residentPeak, resident);
    footprintPeak = samples == 0 ? footprint : std::max(footprintPeak, footprint);
    residentTotal += resident;
    footprintTotal += footprint;
    ++samples;
}

namespace BenchmarkReport {

double rounded(double value, int decimals)
{
    // With 2 decimals, 0.125 becomes 12.5, then 13, then 0.13; -0.125 gives -0.13.
    const double scale = std::pow(10.0, decimals);
    // std::round takes halves away from zero.
    return std::round(value * scale) / scale;
}

QString version(const BuildInfo &build)
{
    return text(build, BuildInfoKey::shortVersion, QStringLiteral("dev")) + QStringLiteral(" (")
        + text(build, BuildInfoKey::buildNumber, QStringLiteral("0")) + QLatin1Char(')');
}

QByteArray json(const BenchmarkMeasurements &measured)
{
    const bool timed = measured.seconds > 0;
    QJsonObject probes;
    QJsonObject perSecond;
    // The cast relies on the probes being numbered from 0 to probeCount - 1 without gaps. A probe
    // without an entry is reported as 0, so the report lists all of them.
    for (int index = 0; index < probeCount; ++index) {
        const QString name = toString(static_cast<Probe>(index));
        const qint64 count = measured.probes.value(name);
        probes.insert(name, count);
        perSecond.insert(name, timed ? rounded(double(count) / measured.seconds, 2) : 0.0);
    }
    QJsonObject mainThread;
    // A fixed list, so a reading the monitor did not deliver appears as 0 and an additional one is
    // left out until its name is added here.
    for (const char *key : { "samples", "medianMs", "p95Ms", "p99Ms", "maxStallMs", "framesMissed" }) {
        const QString name = QString::fromLatin1(key);
        mainThread.insert(name, rounded(measured.mainThread.value(name), 3));
    }
    const BenchmarkMemory &memory = measured.memory;
    // Divides before converting, so rounding happens once, on the mean.
    const auto mean
        = [&](double total) { return memory.samples > 0 ? mebibytes(total / memory.samples) : 0.0; };
    // The processor share is measured against one core: 3 CPU seconds in a window of 300 give 1,
    // and several busy threads can exceed 100.
    const QJsonObject report {
        { QStringLiteral("accessibilityGranted"), measured.accessibilityGranted },
        { QStringLiteral("bundled"), measured.bundled },
        { QStringLiteral("cpuPercentOfOneCore"),
          timed ? rounded(measured.cpuSeconds / measured.seconds * 100, 2) : 0.0 },
        { QStringLiteral("cpuSeconds"), rounded(measured.cpuSeconds, 3) },
        { QStringLiteral("footprintMeanMiB"), mean(memory.footprintTotal) },
        { QStringLiteral("footprintPeakMiB"), mebibytes(memory.footprintPeak) },
        { QStringLiteral("label"), measured.label },
        { QStringLiteral("mainThread"), mainThread },
        { QStringLiteral("probes"), probes },
        { QStringLiteral("probesPerSecond"), perSecond },
        { QStringLiteral("rssCurrentMiB"), mebibytes(measured.residentNow) },
        { QStringLiteral("rssLifetimePeakMiB"), mebibytes(measured.residentLifetimePeak) },
        { QStringLiteral("rssSteadyMeanMiB"), mean(memory.residentTotal) },
        { QStringLiteral("rssSteadyPeakMiB"), mebibytes(memory.residentPeak) },
        { QStringLiteral("scenario"), QString::fromLatin1(scenario) },
        { QStringLiteral("seconds"), rounded(measured.seconds, 3) },
        { QStringLiteral("version"), version(measured.build) },
        { QStringLiteral("warmupSeconds"), measured.warmupSeconds },
    };
    // Rounding passes a value that is not a number on unchanged, so it first shows up in the
    // writer.
    try {
        return JsonWriter::write(report);
    } catch (const EncodingError &) {
        // A reading that is no number: the report is empty rather than wrong.
        return {};
    }
}

} // namespace BenchmarkReport
