/*
 * Rounds the clock's reading down to the start of the current period and announces when that start
 * moves. The constructor sets the first instant before it subscribes; from then on ticks and
 * resets of the clock run through follow(), and the destructor gives the subscription back.
 */
#include "ui/tiles/host/Ticking.h"

#include "ui/tiles/host/TileClock.h"

#include <cmath>

namespace {

// 1 January 2001 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 referenceDate = 978'307'200'000;

} // namespace

Ticking::Ticking(TickCadence cadence, TileClock &clock, QObject *parent)
    : QObject(parent)
    , m_cadence(cadence)
    , m_clock(&clock)
{
    const QDateTime now = clock.now();
    m_instant = cadence == TickCadence::still ? now : anchor(now, period());
    if (cadence != TickCadence::still) {
        clock.subscribe(cadence);
        connect(&clock, &TileClock::ticked, this, [this](const QDateTime &at) { follow(at, false); });
        connect(&clock, &TileClock::reset, this, [this](const QDateTime &at) { follow(at, true); });
    }
}

Ticking::~Ticking()
{
    // The pointer is null when the clock was destroyed first. A still cadence was never
    // subscribed, and unsubscribe() ignores it.
    if (m_clock) {
        m_clock->unsubscribe(m_cadence);
    }
}

QDateTime Ticking::anchor(const QDateTime &now, double every)
{
    if (!std::isfinite(every) || every <= 0) {
        return now;
    }
    const double seconds = double(now.toMSecsSinceEpoch() - referenceDate) / 1000.0;
    // With a period of 60, 125 seconds after the reference give 120. Floor rather than truncation
    // keeps this right before 2001: -5 gives -60, not 0.
    const double start = std::floor(seconds / every) * every * 1000.0;
    // The bound keeps the rounded value well within 64 bits.
    if (!std::isfinite(start) || std::abs(start) > 9.0e15) {
        return now;
    }
    return QDateTime::fromMSecsSinceEpoch(referenceDate + qint64(std::llround(start)), Qt::UTC);
}

void Ticking::follow(const QDateTime &now, bool always)
{
    const QDateTime instant = anchor(now, period());
    // The clock may beat faster than this cadence: a minute tile beside a second tile hears 60
    // ticks a minute and passes on one. A reset goes through even when the instant is the same.
    if (instant == m_instant && !always) {
        return;
    }
    m_instant = instant;
    Q_EMIT advanced(m_instant, always);
}

double Ticking::period() const
{
    return m_cadence == TickCadence::second ? 1 : 60;
}
