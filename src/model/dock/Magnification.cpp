#include "model/dock/Magnification.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Magnification {

QList<double> centres(const QList<double> &widths, double spacing, double leadingInset)
{
    QList<double> result;
    result.reserve(widths.size());
    double position = leadingInset;
    for (const double width : widths) {
        result.append(position + width / 2);
        position += width + spacing;
    }
    return result;
}

double factor(std::optional<double> pointerX, double centre, bool reduceMotion)
{
    if (reduceMotion || !pointerX) {
        return 1;
    }
    const double distance = *pointerX - centre;
    if (!std::isfinite(distance)) {
        return 1;
    }
    const double t = std::min(std::abs(distance) / reach, 1.0);
    return 1 + (peak - 1) * 0.5 * (1 + std::cos(std::numbers::pi * t));
}

QList<double> fitted(const QList<Span> &row)
{
    const qsizetype count = row.size();
    // How far each span asks to reach beyond either edge, and how far it may.
    QList<double> asked(count, 0);
    QList<double> allowed(count, std::numeric_limits<double>::infinity());
    for (qsizetype i = 0; i < count; ++i) {
        const Span &span = row.at(i);
        const double growth = span.width * (span.factor - 1) / 2;
        asked[i] = span.width > 0 && span.factor > 1 && std::isfinite(growth) ? growth : 0;
    }
    for (qsizetype i = 0; i + 1 < count; ++i) {
        const double gap = row.at(i + 1).left - (row.at(i).left + row.at(i).width);
        const double room = std::isfinite(gap) ? std::max(gap, 0.0) * (1 - clearShare) : 0;
        const double both = asked.at(i) + asked.at(i + 1);
        if (both > room) {
            allowed[i] = std::min(allowed.at(i), asked.at(i) * room / both);
            allowed[i + 1] = std::min(allowed.at(i + 1), asked.at(i + 1) * room / both);
        }
    }
    QList<double> result;
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const Span &span = row.at(i);
        result.append(asked.at(i) > allowed.at(i) ? 1 + 2 * allowed.at(i) / span.width : span.factor);
    }
    return result;
}

} // namespace Magnification
