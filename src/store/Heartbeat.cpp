#include "store/Heartbeat.h"

#include "platform/Clock.h"

#include <QPointer>

namespace {

constexpr qint64 interval = 1000;

} // namespace

Heartbeat::Heartbeat(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

Heartbeat::~Heartbeat() = default;

void Heartbeat::start()
{
    // At least half an interval on, so a timer that fires a little early never beats twice.
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    const qint64 next = (now + interval / 2) / interval * interval + interval;
    const std::chrono::milliseconds delay(next - now);
    // The beat that just ran is armed again where the clock allows, rather than made afresh
    // every second.
    if (m_next && m_next->again(delay)) {
        return;
    }
    const QPointer<Heartbeat> guard(this);
    m_next = m_clock.schedule(delay, [guard] {
        if (!guard) {
            return;
        }
        guard->start();
        Q_EMIT guard->beat();
    });
}

void Heartbeat::stop()
{
    m_next.reset();
}
