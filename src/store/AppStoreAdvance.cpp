/*
 * Moves every profile's time-driven widgets forward to a given instant and posts the notifications
 * that fall due. One pass works on a snapshot of the widgets, derives an updated copy of each from
 * the phase, countdown and reminder rules, and writes back just the copies that differ. Posting
 * depends on the configuration's notification switch, which the permission request sets from the
 * user's answer.
 */
#include "model/Catalog.h"
#include "model/LocaleFreeNumber.h"
#include "model/PomodoroMath.h"
#include "model/PostureMath.h"
#include "model/TimeMath.h"
#include "platform/Notifier.h"
#include "store/AppStore.h"

#include <QPointer>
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

// Asks for permission and records the answer once it arrives; a store gone by then is left
// alone. The notifier is only used before the first suspension.
QCoro::Task<> recordPermission(QPointer<AppStore> store, Notifier *notifier)
{
    // Stays false when the request throws, so a failed request also switches notifications off.
    bool granted = false;
    std::optional<QString> failure;
    try {
        QCoro::Task<bool> asking = notifier->requestPermission();
        granted = co_await asking;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!store) {
        co_return;
    }
    // Read after the wait, so configuration changes made while the question was open are kept.
    DockConfiguration configuration = store->config();
    configuration.notificationsEnabled = granted;
    store->setConfig(std::move(configuration));
    if (failure) {
        store->setError(failure);
    }
}

} // namespace

void AppStore::advanceProductivity(const QDateTime &now)
{
    // A copy across all profiles, because update() changes the configuration while the loop below
    // is still running.
    QList<DockWidget> all;
    for (const DockProfile &profile : std::as_const(m_config.profiles)) {
        all.append(profile.widgets);
    }
    const double current = TimeMath::seconds(now);

    for (const DockWidget &old : std::as_const(all)) {
        const WidgetDefinition definition = Catalog::find(old.kind);
        const QString title = old.title.isEmpty() ? definition.name : old.title;
        DockWidget updated = old;

        if (old.kind == QLatin1String("pomodoro")) {
            updated = PomodoroMath::advance(old, now);
            // A difference means a phase has just ended. The text follows the phase now beginning,
            // so it is read from the updated copy.
            if (updated != old) {
                notify(title,
                       updated.options.value(QStringLiteral("phase")) == QLatin1String("work")
                           ? QStringLiteral("Ready for your next focus session.")
                           : QStringLiteral("Time for a break."));
            }
        } else if (old.kind == QLatin1String("posture")) {
            updated = PostureMath::advance(old, now);
            if (updated != old) {
                notify(title,
                       updated.options.value(QStringLiteral("phase")) == QLatin1String("standing")
                           ? QStringLiteral("Time to stand and stretch.")
                           : QStringLiteral("Return to a comfortable seated posture."));
            }
        } else if (definition.family == QLatin1String("timer") && old.kind != QLatin1String("stopwatch")
                   && !old.options.value(QStringLiteral("deadline")).isEmpty()
                   && TimeMath::remaining(old, now) == 0) {
            // A countdown is announced once; starting or resetting it makes it eligible again.
            if (!m_finishedTimers.contains(old.id)) {
                m_finishedTimers.insert(old.id);
                // Without a deadline the next pass skips this branch, and the zero is what remains
                // stored for the finished countdown.
                updated.options.remove(QStringLiteral("deadline"));
                updated.options.insert(QStringLiteral("remaining"), QStringLiteral("0"));
                // The desktop has no haptic feedback to give; the notification carries the event.
                notify(title, QStringLiteral("Your timer is finished."));
            }
        }

        // Runs after the branches above and on their result, so a posture widget can change phase
        // and remind in the same pass with a single update.
        const QString body = reminderBody(updated.kind);
        if (!body.isEmpty() && updated.options.value(QStringLiteral("remind")) == QLatin1String("true")) {
            // An interval of 2 minutes is raised to 5 (300 seconds) and one of 500 is cut to 240
            // (14400 seconds).
            const double minutes
                = std::clamp(updated.number(QStringLiteral("interval"), defaultReminderMinutes),
                             shortestReminderMinutes, longestReminderMinutes);
            const double interval = minutes * 60;
            // An unreadable stamp counts as none, so the schedule starts afresh instead of
            // never firing.
            const std::optional<double> last = TimeMath::number(updated, QStringLiteral("lastReminder"));
            // The first pass stores a stamp without notifying. With a stamp of 1000 and a
            // 300-second interval, 1299 does nothing, while 1300 notifies and becomes the new
            // stamp. After a long gap there is one notification, not one for each interval missed.
            if (!last || current - *last >= interval) {
                updated.options.insert(QStringLiteral("lastReminder"), formatLocaleFreeNumber(current));
                if (last) {
                    notify(title, body);
                }
            }
        }

        // Skipping unchanged widgets avoids a configuration update on every pass.
        if (updated != old) {
            update(updated);
        }
    }
}

void AppStore::notify(const QString &title, const QString &body)
{
    // The message is dropped, not queued; callers still advance their widgets' state.
    if (!m_config.notificationsEnabled || !m_environment.notifier) {
        return;
    }
    m_environment.notifier->post(title, body);
}

void AppStore::enableNotifications()
{
    if (!m_environment.notifier) {
        // This desktop has no notification service to ask.
        DockConfiguration configuration = m_config;
        configuration.notificationsEnabled = false;
        setConfig(std::move(configuration));
        return;
    }
    // Not awaited: the coroutine carries on by itself after this returns, hence the guarded
    // pointer.
    recordPermission(QPointer<AppStore>(this), m_environment.notifier);
}
