/*
 * Parses build numbers and system versions strictly and picks the update to install from a list of
 * candidates. A caller turns each offered item into a Candidate with buildNumber() and admits(),
 * then passes the list to best(). buildNumber() also reads the single parts of dotted versions,
 * and its 0 stands both for zero and for unreadable text, which callers have to tell apart where
 * it matters.
 */
#include "services/updates/UpdateEligibility.h"

#include <QFile>
#include <limits>

namespace {

// The numbers of a dotted version, or none when a part is not a plain number.
std::optional<QList<qint64>> versionParts(const QString &text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QList<qint64> parts;
    for (const QString &part : text.split(QLatin1Char('.'))) {
        // buildNumber() accepts a sign, so signed parts are refused here; otherwise "10.-4" would
        // pass as a version.
        if (part.isEmpty() || part.startsWith(QLatin1Char('+')) || part.startsWith(QLatin1Char('-'))) {
            return std::nullopt;
        }
        const qint64 number = UpdateEligibility::buildNumber(part);
        // A 0 is genuine only if the part is all zeros: "00" is kept, while "4a" also gives 0 and
        // makes the whole version unreadable.
        if (number == 0 && part != QString(part.size(), QLatin1Char('0'))) {
            return std::nullopt;
        }
        parts.append(number);
    }
    return parts;
}

// Negative, zero or positive as `a` is below, equal to or above `b`; missing parts count as 0.
int compareVersions(const QList<qint64> &a, const QList<qint64> &b)
{
    for (qsizetype index = 0; index < std::max(a.size(), b.size()); ++index) {
        // Parts compare as numbers, so 22.4 is below 22.10, and the default of 0 makes 22 equal to
        // 22.0.
        const qint64 left = a.value(index, 0);
        const qint64 right = b.value(index, 0);
        if (left != right) {
            return left < right ? -1 : 1;
        }
    }
    return 0;
}

// The value of an os-release assignment, without the quotes it may have.
QString unquoted(QString value)
{
    // Quotes go only as a matching pair; the size test keeps a lone quote from serving as both
    // ends.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front()) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

namespace UpdateEligibility {

std::optional<qsizetype> best(const QList<Candidate> &candidates, qint64 currentBuild)
{
    std::optional<qsizetype> chosen;
    for (qsizetype index = 0; index < candidates.size(); ++index) {
        const Candidate &candidate = candidates[index];
        if (!candidate.runnable || candidate.channel || candidate.build <= currentBuild) {
            continue;
        }
        // The strict comparison keeps the earlier of two equal builds.
        if (!chosen || candidate.build > candidates[*chosen].build) {
            chosen = index;
        }
    }
    return chosen;
}

qint64 buildNumber(const QString &text)
{
    qsizetype index = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        index = 1;
    }
    if (index == text.size()) {
        return 0;
    }
    // Accumulated as a negative number, whose range is the wider one.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; index < text.size(); ++index) {
        const char16_t c = text[index].unicode();
        if (c < u'0' || c > u'9') {
            return 0;
        }
        const int digit = c - u'0';
        // Tests whether the next step would fall below the lowest value before taking it, since
        // signed overflow is undefined. For "42" the value goes 0, -4, -42 and is negated at the
        // end.
        if (value < (lowest + digit) / 10) {
            return 0;
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    // The lowest value has no positive counterpart in 64 bits, so negating it would overflow.
    return value == lowest ? 0 : -value;
}

bool admits(const std::optional<QString> &minimum, const std::optional<QString> &maximum, const QString &system)
{
    if (!minimum && !maximum) {
        return true;
    }
    const std::optional<QList<qint64>> running = versionParts(system);
    if (!running) {
        return false;
    }
    if (minimum) {
        const std::optional<QList<qint64>> lowest = versionParts(*minimum);
        // Bounds are inclusive, and one that cannot be read refuses the update instead of being
        // ignored.
        if (!lowest || compareVersions(*running, *lowest) < 0) {
            return false;
        }
    }
    if (maximum) {
        const std::optional<QList<qint64>> highest = versionParts(*maximum);
        if (!highest || compareVersions(*running, *highest) > 0) {
            return false;
        }
    }
    return true;
}

QString systemVersion(const QString &osReleaseFile)
{
    QFile file(osReleaseFile);
    // The empty text returned here is an unknown version to admits(), which then accepts only
    // updates without bounds.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The file is small; a larger one is not an os-release file.
    const QByteArray text = file.read(64 * 1024);
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("VERSION_ID=")) {
            // 11 is the length of "VERSION_ID=". Trimming comes first, because a trailing space or
            // carriage return would hide the closing quote from unquoted().
            return unquoted(QString::fromUtf8(line.mid(11)).trimmed());
        }
    }
    return {};
}

QString defaultOsReleaseFile()
{
    const QString primary = QStringLiteral("/etc/os-release");
    return QFile::exists(primary) ? primary : QStringLiteral("/usr/lib/os-release");
}

} // namespace UpdateEligibility
