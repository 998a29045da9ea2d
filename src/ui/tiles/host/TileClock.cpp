#include "ui/tiles/host/TileClock.h"

#include "model/time/DateFormatterCache.h"
#include "platform/Clock.h"
#include "platform/SleepMonitor.h"
#include "store/AppStore.h"
#include "ui/tiles/clock/LocalTime.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The next whole multiple of `period` milliseconds of wall time after `now`.
qint64 nextBoundary(qint64 now, qint64 period)
{
    const qint64 floor = now >= 0 ? now / period * period : -((-now + period - 1) / period) * period;
    return floor + period;
}

} // namespace

TileClock::TileClock(Clock &clock, SleepMonitor *sleep, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_store(qobject_cast<const AppStore *>(parent))
{
    if (sleep) {
        connect(sleep, &SleepMonitor::didWake, this, &TileClock::restart);
    }
    // A minute tile would show the time before the step until its next wake.
    m_clockSet = clock.whenSet([this] { restart(); });
    connect(&DateFormatterCache::shared(), &DateFormatterCache::zoneChanged, this, &TileClock::restart);
}

TileClock::~TileClock() = default;

TileClock &TileClock::of(AppStore &store)
{
    if (auto *existing = store.findChild<TileClock *>(QString(), Qt::FindDirectChildrenOnly)) {
        return *existing;
    }
    Clock &clock = store.environment().clock ? *store.environment().clock : Clock::system();
    return *new TileClock(clock, store.environment().sleep, &store);
}

QDateTime TileClock::now() const
{
    // A store whose date is frozen (the test modes) shows that instant on every tile.
    if (m_store && m_store->frozenDate()) {
        return *m_store->frozenDate();
    }
    return m_clock.now();
}

void TileClock::subscribe(TickCadence cadence)
{
    if (cadence == TickCadence::second) {
        ++m_seconds;
    } else if (cadence == TickCadence::minute) {
        ++m_minutes;
    } else {
        return;
    }
    arm();
}

void TileClock::unsubscribe(TickCadence cadence)
{
    if (cadence == TickCadence::second && m_seconds > 0) {
        --m_seconds;
    } else if (cadence == TickCadence::minute && m_minutes > 0) {
        --m_minutes;
    } else {
        return;
    }
    arm();
}

void TileClock::subscribeTenths()
{
    ++m_tenths;
    arm();
}

void TileClock::unsubscribeTenths()
{
    if (m_tenths == 0) {
        return;
    }
    --m_tenths;
    arm();
}

std::optional<QDateTime> TileClock::pendingBoundary() const
{
    return m_boundary;
}

qint64 TileClock::period() const
{
    // Tiles of a slower beat skip the wakes between their boundaries (Ticking keeps their
    // instant until it moves on).
    return m_tenths > 0 ? 100 : (m_seconds > 0 ? 1000 : (m_minutes > 0 ? 60'000 : 0));
}

void TileClock::arm()
{
    const qint64 period = this->period();
    if (period == 0 || (m_store && m_store->frozenDate())) {
        m_pending.reset();
        m_boundary.reset();
        return;
    }
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    const qint64 boundary = nextBoundary(now, period);
    if (m_pending && m_boundary && m_boundary->toMSecsSinceEpoch() == boundary) {
        return;
    }
    m_boundary = QDateTime::fromMSecsSinceEpoch(boundary, Qt::UTC);
    wake(std::chrono::milliseconds(boundary - now));
}

void TileClock::wake(std::chrono::milliseconds delay)
{
    // The work that fired is armed again where the clock allows: every second otherwise makes and
    // destroys a timer.
    if (!m_pending || !m_pending->again(delay)) {
        m_pending = m_clock.schedule(delay, [this] { fire(); });
    }
}

void TileClock::fire()
{
    const QDateTime now = m_clock.now();
    const qint64 period = this->period();
    if (m_boundary && now < *m_boundary && period > 0
        && nextBoundary(now.toMSecsSinceEpoch(), period) == m_boundary->toMSecsSinceEpoch()) {
        // A timer may fire a little before the wall clock reaches the boundary: wait for the
        // rest rather than draw the old instant again.
        const qint64 rest = now.msecsTo(*m_boundary);
        wake(std::chrono::milliseconds(std::max<qint64>(rest, 1)));
        return;
    }
    // The boundary was reached, or the wall clock was set back past it meanwhile (by hand, by a
    // time server): the timer runs on time that is never set, so waiting for the old boundary
    // would hold every tile for as long as the step. Either way the tiles draw now's instant and
    // the next wake is armed from the wall clock. The spent work stays for it to re-arm.
    m_boundary.reset();
    arm();
    m_ticking = true;
    Q_EMIT ticked(now);
    m_ticking = false;
    Q_EMIT tickEnded();
}

void TileClock::restart()
{
    // The zone may be another now; faces work their local time out afresh.
    LocalTime::forget();
    m_pending.reset();
    m_boundary.reset();
    arm();
    Q_EMIT reset(m_clock.now());
}
