#include "services/system/DisplayControls.h"

#include "platform/Backlight.h"
#include "platform/SystemPower.h"
#include "platform/dbus/LogindPower.h"
#include "platform/system/SysfsBacklight.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

DisplayControls::DisplayControls(QObject *parent)
    : DisplayControls(std::make_unique<SysfsBacklight>(), std::make_unique<LogindPower>(), parent)
{
}

DisplayControls::DisplayControls(std::unique_ptr<Backlight> backlight, std::unique_ptr<SystemPower> power,
                                 QObject *parent)
    : QObject(parent)
    , m_backlight(std::move(backlight))
    , m_power(std::move(power))
{
    connect(m_backlight.get(), &Backlight::written, this, &DisplayControls::written);
    connect(m_power.get(), &SystemPower::suspendFailed, this, [this](const QString &message) {
        m_error = message;
        Q_EMIT changed();
    });
}

DisplayControls::~DisplayControls() = default;

void DisplayControls::refresh()
{
    const std::optional<Backlight::Level> level = m_backlight->read();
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
    const std::optional<Backlight::Level> level = std::isfinite(value) ? m_backlight->read() : std::nullopt;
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

void DisplayControls::send(double value)
{
    m_writing = true;
    m_backlight->write(m_device, value);
}

void DisplayControls::written(bool accepted)
{
    m_writing = false;
    if (accepted) {
        m_error.clear();
    } else {
        m_error = u"The display rejected the brightness change."_s;
    }
    if (m_pending) {
        const double next = *m_pending;
        m_pending.reset();
        send(next);
        Q_EMIT changed();
        return;
    }
    if (accepted) {
        refresh();
    } else {
        Q_EMIT changed();
    }
}

void DisplayControls::sleep()
{
    m_power->suspend();
}
