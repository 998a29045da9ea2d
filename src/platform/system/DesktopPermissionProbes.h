#pragma once

#include "platform/PermissionProbes.h"

#include <QDBusConnection>

// The permissions as this desktop grants them: window control while a window manager offers the
// full-screen state and window moves, screen capture while the X server lets its root window be
// read, the microphone while a sound server answers (never started for it) with a real source,
// and calendars and reminders while the calendar service runs or could be started. The X server
// and the sound server are asked on a worker thread; the bus without waiting.
class DesktopPermissionProbes : public PermissionProbes
{
public:
    explicit DesktopPermissionProbes(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<std::optional<bool>> granted(Permission permission) override;
    bool canReveal(Permission permission) const override;
    bool reveal(Permission permission) override;

    // The bus name of the calendar service.
    static QString calendarService();

private:
    QCoro::Task<std::optional<bool>> calendarReachable();

    QDBusConnection m_bus;
};
