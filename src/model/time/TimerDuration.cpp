/*
 * Checks a typed timer length and supplies the sentence for a refused one.
 */
#include "model/time/TimerDuration.h"

#include "model/common/LocaleFreeNumber.h"

#include <cmath>

namespace TimerDuration {

std::optional<double> minutes(const QString &text)
{
    const std::optional<double> value = parseLocaleFreeNumber(text);
    // NaN would pass both comparisons, so the finite test must stay.
    if (!value || !std::isfinite(*value) || *value <= 0 || *value > longest) {
        return std::nullopt;
    }
    return value;
}

QString refusal()
{
    return QStringLiteral("Enter a duration between 0 and 1440 minutes.");
}

} // namespace TimerDuration
