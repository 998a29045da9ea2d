#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The built-in panel's backlight. Reading is quick (a kernel file); a change goes through the
// session manager and is answered later, so the caller never waits on it. One backlight serves
// every view that shows it.
class Backlight
{
public:
    struct Level
    {
        // The backlight device the level belongs to.
        QString device;
        // 0 to 1, as the device reports it.
        double brightness = 0;
    };

    virtual ~Backlight() = default;

    // The built-in panel's level; none when this computer has no built-in panel's backlight or
    // it cannot be read.
    virtual std::optional<Level> read() const = 0;
    // Asks the device to take the level (0 to 1); whether it was accepted.
    virtual QCoro::Task<bool> write(QString device, double brightness) = 0;
};
