#include "services/system/KeyboardCleaner.h"

#include "platform/Clock.h"
#include "platform/KeyboardGrab.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

KeyboardCleaner::KeyboardCleaner(KeyboardGrab *grab, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_grab(grab)
    , m_clock(clock)
{
    if (m_grab) {
        connect(m_grab, &KeyboardGrab::escapePressed, this, &KeyboardCleaner::stop);
    }
}

KeyboardCleaner::~KeyboardCleaner()
{
    // The keyboard is never left held.
    if (m_grab) {
        m_grab->release();
    }
}

void KeyboardCleaner::start()
{
    if (m_active) {
        return;
    }
    if (!m_grab || !m_grab->grab()) {
        m_error = u"The desktop did not allow keyboard filtering. Keyboard Cleaner needs an X11 session in "
                  "which no other program holds the keyboard."_s;
        Q_EMIT changed();
        return;
    }
    m_active = true;
    m_remaining = lockSeconds;
    m_error.clear();
    // Timed on a clock that counts sleep and is never set: setting the wall clock back must not
    // hold the keyboard for as long.
    m_deadline = m_clock.sinceBoot() + std::chrono::seconds(lockSeconds);
    Q_EMIT changed();
    countDown();
}

void KeyboardCleaner::countDown()
{
    const qint64 left = (m_deadline - m_clock.sinceBoot()).count();
    if (left <= 0) {
        m_remaining = 0;
        stop();
        return;
    }
    const int seconds = int((left + 999) / 1000);
    if (seconds != m_remaining) {
        m_remaining = seconds;
        Q_EMIT changed();
    }
    // Wake when the shown number changes (or the lock ends), not on a fixed beat.
    const qint64 untilNext = left - qint64(seconds - 1) * 1000;
    m_tick = m_clock.schedule(std::chrono::milliseconds(std::max<qint64>(untilNext, 1)),
                              [this] { countDown(); });
}

void KeyboardCleaner::stop()
{
    if (m_grab) {
        m_grab->release();
    }
    m_tick.reset();
    if (m_active) {
        m_active = false;
        Q_EMIT changed();
    }
}
