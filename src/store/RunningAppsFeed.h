#pragma once

#include "model/configuration/DockWidget.h"
#include "model/dock/RunningAppOrder.h"
#include "platform/RunningApp.h"

#include <QList>
#include <QObject>
#include <chrono>
#include <optional>

class Clock;
class RunningAppsSource;

// The running apps the docks show, in a stable order. While the pointer moves over a dock the
// list is held still for a moment, and a new list waits until the hold ends. Main thread only.
class RunningAppsFeed : public QObject
{
    Q_OBJECT

public:
    // The list stays still this long after the pointer last moved over a dock.
    static constexpr std::chrono::milliseconds holdTime { 1500 };

    // Without a source the list stays empty. The hold is timed on the clock's monotonic time:
    // setting the wall clock back must not keep the list still for as long.
    RunningAppsFeed(RunningAppsSource *source, Clock &clock, QObject *parent = nullptr);

    const QList<RunningApp> &apps() const { return m_apps; }
    RunningAppsSource *source() const { return m_source; }

    // Reads the source, leaves this program out (this process, and other copies: apps of this
    // program's desktop entry, or of its program file when they match no entry), orders the
    // rest and applies them.
    void refresh();
    // Takes a new list, unless a hold is in force (then it waits). The same processes in the
    // same order are no change, whatever else about them changed.
    void apply(const QList<RunningApp> &apps);
    void hold();
    // Ends a hold at once and applies a waiting list.
    void release();
    // Releases a waiting list whose hold has run out (the heartbeat's check).
    void releaseIfDue();
    // While the store's date is frozen the hold's time stands still, as that date does: a hold
    // then lasts until it is released.
    void setFrozen(bool frozen);

    // The running apps no widget of the list pins by its path.
    QList<RunningApp> unpinned(const QList<DockWidget> &widgets) const;

Q_SIGNALS:
    void changed();

private:
    std::chrono::steady_clock::time_point now() const;

    RunningAppsSource *m_source;
    Clock &m_clock;
    QList<RunningApp> m_apps;
    std::optional<QList<RunningApp>> m_waiting;
    // None stands for the distant past: no hold.
    std::optional<std::chrono::steady_clock::time_point> m_heldUntil;
    // The time the hold's time stands still at while the store's date is frozen.
    std::optional<std::chrono::steady_clock::time_point> m_frozenAt;
    RunningAppOrder m_order;
};
