#pragma once

#include "ui/tiles/host/TickCadence.h"

#include <QDateTime>
#include <QObject>
#include <chrono>
#include <memory>

class AppStore;
class Clock;
class ScheduledWork;
class SleepMonitor;

// The one beat of a store's ticking tiles. While a view redraws ten times a second (a running
// stopwatch) it wakes on every tenth of a second of wall time; otherwise, while a tile ticks by
// the second, on every whole second; otherwise, while one ticks by the minute, on every whole
// minute; otherwise not at all. Each wake is a single-shot timer armed afresh from the clock's reading,
// so the beat neither drifts nor arrives early nor waits out a clock set back, and it is re-armed
// when the machine wakes, when the wall clock is set and when the time zone changes. Main thread
// only.
class TileClock : public QObject
{
    Q_OBJECT

public:
    TileClock(Clock &clock, SleepMonitor *sleep, QObject *parent = nullptr);
    ~TileClock() override;

    // The tile clock of a store: made on first use with the store's clock and sleep monitor,
    // owned by the store.
    static TileClock &of(AppStore &store);

    QDateTime now() const;

    // Tiles of these cadences are shown; a still one asks for nothing.
    void subscribe(TickCadence cadence);
    void unsubscribe(TickCadence cadence);
    // A view that redraws ten times a second is shown, or no longer shown.
    void subscribeTenths();
    void unsubscribeTenths();

    // The boundary the clock waits for, when it waits.
    std::optional<QDateTime> pendingBoundary() const;
    // Within `ticked`: whoever gathers what the tick changed may draw it at `tickEnded`.
    bool isTicking() const { return m_ticking; }

Q_SIGNALS:
    // A boundary was reached, or the wall clock was set back past the one awaited; `now` is the
    // clock's reading then, never before a boundary it was reached for.
    void ticked(const QDateTime &now);
    // The clock may have jumped (the machine woke, the wall clock was set, the time zone
    // changed): tiles draw again even
    // when their instant stayed the same.
    void reset(const QDateTime &now);
    // Every follower of the tick has heard it: what they changed can be drawn now, in the same
    // wake-up, rather than from an event posted for later, which wakes the event loop once more.
    void tickEnded();

private:
    // The beat in milliseconds of wall time; 0 while nothing ticks.
    qint64 period() const;
    void arm();
    // Runs fire() after `delay`, re-arming the pending work where the clock allows.
    void wake(std::chrono::milliseconds delay);
    void fire();
    void restart();

    Clock &m_clock;
    // The store whose frozen date stops the beat, when the clock is a store's.
    const AppStore *m_store;
    int m_seconds = 0;
    int m_minutes = 0;
    int m_tenths = 0;
    std::unique_ptr<ScheduledWork> m_pending;
    std::unique_ptr<ScheduledWork> m_clockSet;
    std::optional<QDateTime> m_boundary;
    bool m_ticking = false;
};
