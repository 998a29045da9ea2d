/*
 * Switches a sit/stand widget to its other phase once the deadline has passed. Missed time is
 * skipped by arithmetic on whole cycles, so the work stays the same however long ago the deadline
 * was.
 */
#include "model/routines/PostureMath.h"

#include "model/common/LocaleFreeNumber.h"
#include "model/configuration/WidgetOption.h"
#include "model/time/TimeMath.h"

#include <cmath>

namespace {

// A long-overdue deadline lands within one cycle after the skip; a third step only absorbs
// rounding.
constexpr int maximumPostureSteps = 3;

} // namespace

namespace PostureMath {

DockWidget advance(const DockWidget &widget, const QDateTime &at)
{
    const std::optional<double> deadline = TimeMath::passedDeadline(widget, QStringLiteral("posture"), at);
    if (!deadline) {
        return widget;
    }
    const double now = TimeMath::seconds(at);

    DockWidget copy = widget;
    const QString standing = QStringLiteral("standing");
    const QString seated = QStringLiteral("seated");
    // A missing or unknown phase counts as seated, so standing follows it.
    QString next = widget.options.value(WidgetOption::phase) == standing ? seated : standing;
    const double seatedLength = TimeMath::clampedLength(widget.number(WidgetOption::minutes, 25));
    const double standingLength
        = TimeMath::clampedLength(widget.number(QStringLiteral("standingMinutes"), 5));
    const auto lengthOf
        = [&](const QString &phase) { return phase == standing ? standingLength : seatedLength; };

    // A missing option means running on here, whereas PomodoroMath::advance treats a missing one
    // as off.
    if (widget.options.value(WidgetOption::autoContinue, QStringLiteral("true")) != QLatin1String("true")) {
        copy.options.remove(WidgetOption::deadline);
    } else {
        // A whole cycle holds one phase of each kind, so skipping whole cycles keeps the order.
        const double cycle = seatedLength + standingLength;
        // With 1500 seconds seated, 300 standing, a deadline of 0 and now at 4000, two cycles are
        // skipped and end is 3600. Standing would end at 3900, already past, so the widget becomes
        // seated until 5400.
        double end = *deadline + std::floor((now - *deadline) / cycle) * cycle;
        for (int step = 0; step < maximumPostureSteps; ++step) {
            end += lengthOf(next);
            if (end > now) {
                break;
            }
            // The switch happens only after a phase proves to be over, so on leaving the loop at
            // the break, next and end describe the same phase.
            next = next == standing ? seated : standing;
        }
        copy.options.insert(WidgetOption::deadline, formatLocaleFreeNumber(end));
    }
    copy.options.insert(WidgetOption::phase, next);
    copy.options.insert(WidgetOption::remaining, formatLocaleFreeNumber(lengthOf(next)));
    return copy;
}

} // namespace PostureMath
