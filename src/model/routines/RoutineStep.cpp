#include "model/routines/RoutineStep.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/common/LocaleFreeNumber.h"
#include "model/configuration/WidgetOption.h"
#include "model/routines/PomodoroMath.h"
#include "model/routines/PostureMath.h"
#include "model/time/TimeMath.h"

#include <algorithm>

namespace {

constexpr double defaultReminderMinutes = 60;
constexpr double shortestReminderMinutes = 5;
constexpr double longestReminderMinutes = 240;

// The body of a reminder kind's interval notification; empty for every other kind.
QString reminderBody(const QString &kind)
{
    if (kind == QLatin1String("drinkWater")) {
        return QStringLiteral("Take a moment for a glass of water.");
    }
    if (kind == QLatin1String("posture")) {
        return QStringLiteral("Relax your shoulders and check your posture.");
    }
    if (kind == QLatin1String("exercise")) {
        return QStringLiteral("Take a break to move and stretch.");
    }
    return {};
}

// The kinds that count down to a deadline: the timer family but the stopwatch, gathered from the
// catalog once, so that a heartbeat looks nothing up for a widget that keeps no time.
const QSet<QString> &countdownKinds()
{
    static const QSet<QString> kinds = [] {
        QSet<QString> result;
        for (const WidgetDefinition &definition : Catalog::items()) {
            if (definition.family == WidgetFamily::timer && definition.id != QLatin1String("stopwatch")) {
                result.insert(definition.id);
            }
        }
        return result;
    }();
    return kinds;
}

// Whether a widget keeps time of its own: a phase, a countdown or an interval reminder. Every
// other widget is passed over without being copied or looked at further, which on a dock without
// any such widget leaves a heartbeat nothing to do here.
bool routineKeepsTime(const DockWidget &widget)
{
    return widget.kind == QLatin1String("pomodoro") || !reminderBody(widget.kind).isEmpty()
        || countdownKinds().contains(widget.kind);
}

// The name a notice gives a widget: its title, else its kind's name in the catalog.
QString noticeTitle(const DockWidget &widget)
{
    if (!widget.title.isEmpty()) {
        return widget.title;
    }
    const WidgetDefinition *listed = Catalog::lookup(widget.kind);
    return listed ? listed->name : widget.kind;
}

} // namespace

RoutineStep RoutineStep::advance(const DockConfiguration &configuration, const QDateTime &now,
                                 QSet<QUuid> finishedTimers)
{
    RoutineStep step;
    const double current = TimeMath::seconds(now);
    QSet<QUuid> seen;

    for (const DockProfile &profile : configuration.profiles) {
        for (const DockWidget &old : profile.widgets) {
            // A widget is written back to the first profile that holds it, so it advances once.
            if (!routineKeepsTime(old) || seen.contains(old.id)) {
                continue;
            }
            seen.insert(old.id);
            DockWidget updated = old;

            if (old.kind == QLatin1String("pomodoro")) {
                updated = PomodoroMath::advance(old, now);
                if (updated != old) {
                    step.notices.append({ noticeTitle(old),
                                          updated.options.value(WidgetOption::phase) == QLatin1String("work")
                                              ? QStringLiteral("Ready for your next focus session.")
                                              : QStringLiteral("Time for a break.") });
                }
            } else if (old.kind == QLatin1String("posture")) {
                updated = PostureMath::advance(old, now);
                if (updated != old) {
                    step.notices.append(
                        { noticeTitle(old),
                          updated.options.value(WidgetOption::phase) == QLatin1String("standing")
                              ? QStringLiteral("Time to stand and stretch.")
                              : QStringLiteral("Return to a comfortable seated posture.") });
                }
            } else if (countdownKinds().contains(old.kind) && !old.options.value(WidgetOption::deadline).isEmpty()
                       && TimeMath::remaining(old, now) == 0) {
                // A countdown is announced once; starting or resetting it makes it eligible again.
                if (!finishedTimers.contains(old.id)) {
                    finishedTimers.insert(old.id);
                    updated.options.remove(WidgetOption::deadline);
                    updated.options.insert(WidgetOption::remaining, QStringLiteral("0"));
                    // The desktop has no haptic feedback to give; the notification carries the event.
                    step.notices.append({ noticeTitle(old), QStringLiteral("Your timer is finished.") });
                }
            }

            const QString body = reminderBody(updated.kind);
            if (!body.isEmpty() && updated.options.value(WidgetOption::remind) == QLatin1String("true")) {
                const double minutes
                    = std::clamp(updated.number(WidgetOption::interval, defaultReminderMinutes),
                                 shortestReminderMinutes, longestReminderMinutes);
                // An unreadable stamp counts as none, so the schedule starts afresh instead of
                // never firing.
                const std::optional<double> last = TimeMath::number(updated, WidgetOption::lastReminder);
                if (!last || current - *last >= minutes * 60) {
                    updated.options.insert(WidgetOption::lastReminder, formatLocaleFreeNumber(current));
                    if (last) {
                        step.notices.append({ noticeTitle(old), body });
                    }
                }
            }

            if (updated != old) {
                step.changed.append(updated);
            }
        }
    }
    step.finishedTimers = std::move(finishedTimers);
    return step;
}

DockConfiguration RoutineStep::applied(DockConfiguration configuration) const
{
    for (const DockWidget &widget : changed) {
        for (DockProfile &profile : configuration.profiles) {
            const auto found
                = std::find_if(profile.widgets.begin(), profile.widgets.end(),
                               [&](const DockWidget &candidate) { return candidate.id == widget.id; });
            if (found != profile.widgets.end()) {
                *found = widget;
                break;
            }
        }
    }
    return configuration;
}
