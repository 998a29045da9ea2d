/*
 * Moves a pomodoro widget on once its deadline has passed, always editing a copy. Each step picks
 * the next phase, updates the session count and stores the phase's full length. The loop then
 * either stops, paused, or keeps adding lengths to the old deadline until it lies in the future.
 */
#include "model/routines/PomodoroMath.h"

#include "model/common/LocaleFreeNumber.h"
#include "model/configuration/WidgetOption.h"
#include "model/time/TimeMath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int maximumSteps = 1000;
constexpr double defaultCycle = 4;
constexpr double longestCycle = 12;
// Whole counts are kept where a double still holds every integer.
constexpr double largestCount = 9'007'199'254'740'992.0;

// The whole part of a number toward zero, within first … last.
qint64 wholePart(double value, double first, double last)
{
    // Clamping comes before the cast because converting a double outside the integer's range is
    // undefined; 3.9 gives 3.
    return static_cast<qint64>(std::trunc(std::clamp(value, first, last)));
}

} // namespace

namespace PomodoroMath {

double duration(const DockWidget &widget, const QString &phase)
{
    if (phase == QLatin1String("shortBreak")) {
        return TimeMath::clampedLength(widget.number(QStringLiteral("shortBreak"), 5));
    }
    if (phase == QLatin1String("longBreak")) {
        return TimeMath::clampedLength(widget.number(QStringLiteral("longBreak"), 15));
    }
    return TimeMath::clampedLength(widget.number(WidgetOption::minutes, 25));
}

DockWidget advance(const DockWidget &widget, const QDateTime &at)
{
    const std::optional<double> deadline = TimeMath::passedDeadline(widget, QStringLiteral("pomodoro"), at);
    // Returning the widget unchanged matters to RoutineStep::advance, which announces a phase
    // whenever the result differs from what it passed in.
    if (!deadline) {
        return widget;
    }
    const double now = TimeMath::seconds(at);

    DockWidget copy = widget;
    QString phase = widget.options.value(WidgetOption::phase, QStringLiteral("work"));
    qint64 sessions = wholePart(widget.number(WidgetOption::sessions, 0), 0, largestCount - 1);
    // The lower limit of 1 keeps the modulo below from dividing by zero.
    const qint64 cycle
        = wholePart(widget.number(QStringLiteral("cycleLength"), defaultCycle), 1, longestCycle);
    const bool autoContinue = widget.options.value(WidgetOption::autoContinue) == QLatin1String("true");
    double end = *deadline;

    for (int step = 0; step < maximumSteps; ++step) {
        if (phase == QLatin1String("work")) {
            sessions = std::min<qint64>(sessions + 1, static_cast<qint64>(largestCount));
            // Only a finished focus phase counts. With a cycle of 4, the count going from 3 to 4
            // gives a long break, and from 4 to 5 a short one.
            phase = sessions % cycle == 0 ? QStringLiteral("longBreak") : QStringLiteral("shortBreak");
        } else {
            phase = QStringLiteral("work");
        }
        copy.options.insert(WidgetOption::phase, phase);
        copy.options.insert(WidgetOption::sessions, QString::number(sessions));
        const double length = duration(copy, phase);
        copy.options.insert(WidgetOption::remaining, formatLocaleFreeNumber(length));

        if (!autoContinue) {
            copy.options.remove(WidgetOption::deadline);
            return copy;
        }
        // The next phase is timed from the end of the last one, not from now.
        end += length;
        // A phase ending exactly now is over as well. With a deadline of 1000, now at 1400, a
        // 300-second break and 1500 seconds of focus, the break ends at 1300 and is passed, so
        // focus is stored with the deadline 2800.
        if (end > now) {
            copy.options.insert(WidgetOption::deadline, formatLocaleFreeNumber(end));
            return copy;
        }
    }
    // Reached only when 1000 phases were not enough to catch up; the widget then rests, without a
    // deadline, in the last phase reached.
    copy.options.remove(WidgetOption::deadline);
    return copy;
}

} // namespace PomodoroMath
