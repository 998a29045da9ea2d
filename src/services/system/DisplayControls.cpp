#include "services/system/DisplayControls.h"

#include "platform/Backlight.h"
#include "platform/SystemPower.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

DisplayControls::DisplayControls(Backlight *backlight, SystemPower *power, QObject *parent)
    : QObject(parent)
    , m_backlight(backlight)
    , m_power(power)
{
}

DisplayControls::~DisplayControls() = default;

void DisplayControls::refresh()
{
    const std::optional<Backlight::Level> level = m_backlight ? m_backlight->read() : std::nullopt;
    m_device = level ? level->device : QString();
    if (level && std::isfinite(level->brightness)) {
        m_brightness = float(std::clamp(level->brightness, 0.0, 1.0));
    } else {
        m_brightness.reset();
    }
    Q_EMIT changed();
}

void DisplayControls::set(float value)
{
    const std::optional<Backlight::Level> level
        = m_backlight && std::isfinite(value) ? m_backlight->read() : std::nullopt;
    if (!level || m_device.isEmpty() || level->device != m_device) {
        // The refresh takes in the panel that is there now, so the next change goes to it.
        refresh();
        m_error = u"Brightness control is unavailable for this display."_s;
        Q_EMIT changed();
        return;
    }
    const double clamped = std::clamp(double(value), 0.0, 1.0);
    if (m_writing) {
        m_pending = clamped;
        return;
    }
    send(clamped);
}

QCoro::Task<> DisplayControls::send(double value)
{
    const QPointer<DisplayControls> self(this);
    m_writing = true;
    bool accepted = co_await m_backlight->write(m_device, value);
    // The view may close while the panel answers.
    if (!self) {
        co_return;
    }
    // A value that came meanwhile goes out now; only the last answer refreshes the reading.
    while (m_pending) {
        const double next = *m_pending;
        m_pending.reset();
        m_error = accepted ? QString() : u"The display rejected the brightness change."_s;
        Q_EMIT changed();
        accepted = co_await m_backlight->write(m_device, next);
        if (!self) {
            co_return;
        }
    }
    m_writing = false;
    if (accepted) {
        refresh();
        m_error.clear();
    } else {
        m_error = u"The display rejected the brightness change."_s;
    }
    Q_EMIT changed();
}

void DisplayControls::sleep()
{
    askSleep();
}

QCoro::Task<> DisplayControls::askSleep()
{
    if (!m_power) {
        m_error = u"This computer cannot be put to sleep from here."_s;
        Q_EMIT changed();
        co_return;
    }
    const QPointer<DisplayControls> self(this);
    const QString refusal = co_await m_power->suspend();
    // A sleep that starts leaves an earlier message as it was.
    if (!self || refusal.isEmpty()) {
        co_return;
    }
    m_error = refusal;
    Q_EMIT changed();
}
