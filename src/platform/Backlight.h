#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The built-in panel's backlight. Reading is quick (a kernel file); a change goes through the
// session manager and is answered later, so the caller never waits on it.
class Backlight : public QObject
{
    Q_OBJECT

public:
    struct Level
    {
        // The backlight device the level belongs to.
        QString device;
        // 0 to 1, as the device reports it.
        double brightness = 0;
    };

    using QObject::QObject;

    // The built-in panel's level; none when this computer has no built-in panel's backlight or
    // it cannot be read.
    virtual std::optional<Level> read() const = 0;
    // Asks the device to take the level (0 to 1). Answers once with written().
    virtual void write(const QString &device, double brightness) = 0;

Q_SIGNALS:
    // The outcome of the last write().
    void written(bool accepted);
};
