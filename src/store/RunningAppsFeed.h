#pragma once

#include "model/configuration/DockWidget.h"
#include "model/dock/RunningAppOrder.h"
#include "platform/RunningApp.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <optional>

class RunningAppsSource;

// The running apps the docks show, in a stable order. While the pointer moves over a dock the
// list is held still for a moment, and a new list waits until the hold ends. Main thread only.
class RunningAppsFeed : public QObject
{
    Q_OBJECT

public:
    // The list stays still this long after the pointer last moved over a dock.
    static constexpr qint64 holdMilliseconds = 1500;

    // Without a source the list stays empty.
    explicit RunningAppsFeed(RunningAppsSource *source, QObject *parent = nullptr);

    const QList<RunningApp> &apps() const { return m_apps; }
    RunningAppsSource *source() const { return m_source; }

    // Reads the source, leaves this program out (this process, and other copies: apps of this
    // program's desktop entry, or of its program file when they match no entry), orders the
    // rest and applies them.
    void refresh(const QDateTime &now);
    // Takes a new list, unless a hold is in force (then it waits). The same processes in the
    // same order are no change, whatever else about them changed.
    void apply(const QList<RunningApp> &apps, const QDateTime &now);
    void hold(const QDateTime &now);
    // Ends a hold at once and applies a waiting list.
    void release(const QDateTime &now);
    // Releases a waiting list whose hold has run out (the heartbeat's check).
    void releaseIfDue(const QDateTime &now);

    // The running apps no widget of the list pins by its path.
    QList<RunningApp> unpinned(const QList<DockWidget> &widgets) const;

Q_SIGNALS:
    void changed();

private:
    RunningAppsSource *m_source;
    QList<RunningApp> m_apps;
    std::optional<QList<RunningApp>> m_waiting;
    // Invalid stands for the distant past: no hold.
    QDateTime m_heldUntil;
    RunningAppOrder m_order;
};
