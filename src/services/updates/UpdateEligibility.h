#pragma once

#include <QList>
#include <QString>
#include <optional>

// Which of the updates a feed offers may be installed: one that runs on this system, belongs to
// the default channel and carries a higher build than the running one; of those the highest, and
// among equal builds the one listed first.
namespace UpdateEligibility {

struct Candidate
{
    qint64 build = 0;
    bool runnable = false;
    // Absent for the default channel; an empty name is a channel too.
    std::optional<QString> channel;

    bool operator==(const Candidate &) const = default;
};

// The index of the candidate to install, or none.
std::optional<qsizetype> best(const QList<Candidate> &candidates, qint64 currentBuild);

// A build number written as a decimal integer (an optional sign, then ASCII digits and nothing
// else, within 64 bits); 0 for any other text, such as a dotted version.
qint64 buildNumber(const QString &text);

// Whether an update's lowest and highest system versions (each optional) admit `system`, the
// running system's version; versions compare by their dot-separated numbers. An unknown system
// version admits only an update without bounds.
bool admits(const std::optional<QString> &minimum, const std::optional<QString> &maximum, const QString &system);

// The running system's version: VERSION_ID of the os-release file (empty when it has none).
QString systemVersion(const QString &osReleaseFile);
// /etc/os-release, or the copy in /usr/lib where the first is missing.
QString defaultOsReleaseFile();

} // namespace UpdateEligibility
