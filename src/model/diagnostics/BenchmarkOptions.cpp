/*
 * Reads the benchmark switches from the argument list, starting from the defaults and replacing
 * each one whose value fits. Without the main switch there is no result, and the other switches
 * are not looked at. Their order does not matter, and of a repeated switch the first counts.
 */
#include "model/diagnostics/BenchmarkOptions.h"

#include "model/common/LocaleFreeNumber.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace {

// Upper limits in seconds. A longer value is cut to them, not ignored: 7200 for the run becomes
// 3600.
constexpr double longestRun = 3600;
constexpr double longestWarmup = 60;

// The argument right after the first occurrence of `name`; nothing when the switch is missing
// or is the last argument.
std::optional<QString> valueOf(const QStringList &arguments, const QString &name)
{
    // The search starts at 1 to pass over the program's own name.
    const qsizetype at = arguments.indexOf(name, 1);
    if (at < 0 || at + 1 >= arguments.size()) {
        return std::nullopt;
    }
    return arguments.at(at + 1);
}

std::optional<double> finiteNumber(const QString &text)
{
    const std::optional<double> number = parseLocaleFreeNumber(text);
    // An infinity would otherwise pass the range tests below and be cut to the upper limit.
    if (!number || !std::isfinite(*number)) {
        return std::nullopt;
    }
    return number;
}

} // namespace

std::optional<BenchmarkOptions> BenchmarkOptions::parse(const QStringList &arguments, const QString &workingFolder)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--benchmark"), 1);
    if (at < 0) {
        return std::nullopt;
    }
    BenchmarkOptions options;
    if (at + 1 < arguments.size()) {
        // The length is optional: when another switch follows directly, it does not parse as a
        // number and the default stays. Zero is refused here but accepted for the warm-up.
        if (const std::optional<double> seconds = finiteNumber(arguments.at(at + 1)); seconds && *seconds > 0) {
            options.seconds = std::min(*seconds, longestRun);
        }
    }
    if (const std::optional<QString> value = valueOf(arguments, QStringLiteral("--benchmark-warmup"))) {
        if (const std::optional<double> warmup = finiteNumber(*value); warmup && *warmup >= 0) {
            options.warmup = std::min(*warmup, longestWarmup);
        }
    }
    if (const std::optional<QString> value = valueOf(arguments, QStringLiteral("--benchmark-out"))) {
        // An absolute path is kept whatever the working folder; cleanPath() then resolves "." and
        // ".." parts.
        options.output = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(*value));
    }
    if (const std::optional<QString> value = valueOf(arguments, QStringLiteral("--benchmark-label"))) {
        options.label = *value;
    }
    if (const std::optional<QString> value = valueOf(arguments, QStringLiteral("--benchmark-layout"))) {
        options.layout = dockLayoutFromString(*value).value_or(DockLayout::fixed);
    }
    return options;
}
