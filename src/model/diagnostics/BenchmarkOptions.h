#pragma once

#include "model/dock/DockLayout.h"

#include <QString>
#include <QStringList>
#include <optional>

// The switches of a benchmark run, read from the command line. A value that does not fit its
// switch is ignored without a word and the default stays.
struct BenchmarkOptions
{
    // Length of the measured window.
    double seconds = 300;
    // Time before measuring starts, discarded from the report.
    double warmup = 5;
    // Absolute path of a file that also receives the report.
    std::optional<QString> output;
    QString label = QStringLiteral("idle");
    DockLayout layout = DockLayout::fixed;

    // `arguments` is the full argument list, the program first; nothing when it holds no
    // "--benchmark". A relative output path is taken against `workingFolder`.
    static std::optional<BenchmarkOptions> parse(const QStringList &arguments, const QString &workingFolder);

    bool operator==(const BenchmarkOptions &) const = default;
};
