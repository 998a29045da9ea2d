#include "model/tools/AmountLines.h"

#include <algorithm>

namespace AmountLines {

QList<qsizetype> breaks(QStringView text)
{
    QList<qsizetype> found;
    for (qsizetype at = 1; at + 1 < text.size(); ++at) {
        if (!text.at(at).isDigit() && text.at(at - 1).isDigit() && text.at(at + 1).isDigit()) {
            found.append(at + 1);
        }
    }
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
