#include "model/tools/AmountLines.h"

#include <algorithm>
#include <utility>

namespace AmountLines {

QList<qsizetype> breaks(QStringView text)
{
    QList<qsizetype> found;
    // The separators of one run of digits, each with the position after it.
    QList<std::pair<QChar, qsizetype>> run;
    const auto endRun = [&found, &run] {
        // The decimal separator is the run's last when it is its only one or differs from those
        // before it ("1,000.00", "1.000,00", "1000.00"); the cents stay with the digits before
        // them. Groups alike to the end are all groups ("¥1,000,000").
        if (!run.isEmpty() && (run.size() == 1 || run.last().first != run.at(run.size() - 2).first)) {
            run.removeLast();
        }
        for (const auto &separator : std::as_const(run)) {
            found.append(separator.second);
        }
        run.clear();
    };
    for (qsizetype at = 1; at < text.size(); ++at) {
        if (text.at(at).isDigit()) {
            continue;
        }
        if (at + 1 < text.size() && text.at(at - 1).isDigit() && text.at(at + 1).isDigit()) {
            run.append({ text.at(at), at + 1 });
        } else {
            endRun();
        }
    }
    endRun();
    return found;
}

Lines wrap(const QString &text, double width, int maximumLines, const Measure &measure)
{
    QList<qsizetype> ends = breaks(text);
    ends.append(text.size());
    Lines result;
    result.fits = true;
    qsizetype start = 0;
    while (start < text.size()) {
        if (result.lines.size() + 1 >= std::max(1, maximumLines)) {
            const QString rest = text.mid(start);
            result.fits = result.fits && measure(rest) <= width;
            result.lines.append(rest);
            break;
        }
        // The furthest break the line reaches; the nearest when even that is too far.
        qsizetype end = -1;
        for (const qsizetype candidate : std::as_const(ends)) {
            if (candidate <= start) {
                continue;
            }
            const bool within = measure(QStringView(text).mid(start, candidate - start)) <= width;
            if (end < 0) {
                end = candidate;
                result.fits = result.fits && within;
            } else if (within) {
                end = candidate;
            }
            if (!within) {
                break;
            }
        }
        result.lines.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

} // namespace AmountLines
