/*
 * Keeps the to-do list, the daily water count and the timers. To-do items are stored in the
 * configuration itself, while water and timers are texts in the widget's options, changed on a
 * copy that goes to update(). A running timer stores a point in time, started or deadline, and a
 * paused one stores a length, elapsed or remaining, so nothing has to be counted while it runs.
 */
#include "model/LocaleFreeNumber.h"
#include "model/TimeMath.h"
#include "store/AppStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

void AppStore::addTodo(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    DockConfiguration configuration = m_config;
    configuration.todos.append(TodoItem { QUuid::createUuid(), trimmed, false });
    setConfig(std::move(configuration));
}

void AppStore::toggleTodo(const QUuid &todo)
{
    DockConfiguration configuration = m_config;
    const auto found = std::find_if(configuration.todos.begin(), configuration.todos.end(),
                                    [&todo](const TodoItem &item) { return item.id == todo; });
    // An unknown id changes nothing and causes no setConfig call.
    if (found == configuration.todos.end()) {
        return;
    }
    found->completed = !found->completed;
    setConfig(std::move(configuration));
}

// The local date without leading zeros: the fifth of March ends in "-3-5", not "-03-05". Stored
// days are compared as text, so another form would make today's count read as 0.
QString AppStore::dayKey() const
{
    const QDate today = now().toLocalTime().date();
    return QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day());
}

int AppStore::waterCount(const DockWidget &widget) const
{
    // A count from another day reads as 0, so no reset is needed at midnight.
    if (widget.options.value(QStringLiteral("day")) != dayKey()) {
        return 0;
    }
    const double glasses = widget.number(QStringLiteral("glasses"), 0);
    // Clamped before the cast, because converting a double outside the int range is undefined. A
    // stored 2.9 counts as 2.
    return static_cast<int>(
        std::trunc(std::clamp(glasses, static_cast<double>(std::numeric_limits<int>::min()),
                              static_cast<double>(std::numeric_limits<int>::max()))));
}

void AppStore::drink(const DockWidget &widget)
{
    const int count = waterCount(widget);
    DockWidget changed = widget;
    // With 5 glasses stored for yesterday the count is 0, so this writes 1 under today's key.
    changed.options.insert(QStringLiteral("glasses"),
                           QString::number(count < std::numeric_limits<int>::max() ? count + 1 : count));
    changed.options.insert(QStringLiteral("day"), dayKey());
    update(changed);
}

void AppStore::toggleTimer(const DockWidget &widget)
{
    const QDateTime current = now();
    DockWidget changed = widget;
    if (widget.kind == QLatin1String("stopwatch")) {
        if (widget.options.value(QStringLiteral("started")).isEmpty()) {
            changed.options.insert(QStringLiteral("started"),
                                   formatLocaleFreeNumber(TimeMath::seconds(current)));
        } else {
            // Worked out from the unchanged widget, which still holds its start time.
            changed.options.insert(QStringLiteral("elapsed"),
                                   formatLocaleFreeNumber(TimeMath::elapsed(widget, current)));
            changed.options.remove(QStringLiteral("started"));
        }
    } else if (widget.options.value(QStringLiteral("deadline")).isEmpty()) {
        double length = TimeMath::remaining(widget, current);
        if (length <= 0) {
            // A finished countdown runs its whole length again.
            length = TimeMath::fullLength(widget);
        }
        // With the clock at 1000 seconds and 300 left, the deadline is 1300.
        changed.options.insert(QStringLiteral("deadline"),
                               formatLocaleFreeNumber(TimeMath::seconds(current) + length));
        m_finishedTimers.remove(widget.id);
    } else {
        changed.options.insert(QStringLiteral("remaining"),
                               formatLocaleFreeNumber(TimeMath::remaining(widget, current)));
        changed.options.remove(QStringLiteral("deadline"));
    }
    update(changed);
}

void AppStore::resetTimer(const DockWidget &widget)
{
    DockWidget changed = widget;
    // One list serves both kinds of timer; removing a key that is absent does nothing.
    for (const char *key : { "started", "elapsed", "deadline", "remaining", "phase", "sessions" }) {
        changed.options.remove(QLatin1String(key));
    }
    update(changed);
    m_finishedTimers.remove(widget.id);
}
