#pragma once

#include "platform/Backlight.h"

#include <QDBusConnection>

// The built-in panel's backlight under "<root>/class/backlight", changed through the session
// manager (logind), which lets the user of the session set it without privileges. Monitors
// reached over their cable (ddcci) are not the built-in panel and are left out.
class SysfsBacklight : public Backlight
{
public:
    explicit SysfsBacklight(QString root = QStringLiteral("/sys"),
                            QDBusConnection bus = QDBusConnection::systemBus());

    std::optional<Level> read() const override;
    QCoro::Task<bool> write(QString device, double brightness) override;

private:
    QString m_root;
    QDBusConnection m_bus;
};
