#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The Bluetooth adapter: its state, the paired devices that are connected, and its power. It
// reads nothing until started; from then on it follows the adapter and reports every change.
class BluetoothRadio : public QObject
{
    Q_OBJECT

public:
    enum class State {
        unknown,
        resetting,
        unsupported,
        unauthorized,
        poweredOff,
        poweredOn,
    };

    using QObject::QObject;

    // Begins following the adapter; the first reading arrives through changed().
    virtual void start() = 0;
    virtual bool isStarted() const = 0;
    // The state as last read; unknown until the first reading.
    virtual State state() const = 0;
    // The connected paired devices in the adapter's order; none for a device without a name.
    virtual QList<std::optional<QString>> connectedDevices() const = 0;
    // An adapter whose power can be switched was found.
    virtual bool canSetPower() const = 0;
    // Reads everything again; done once the new reading is in.
    virtual QCoro::Task<> reload() = 0;
    // Asks the adapter for the power; whether it took it shows in a later reading.
    virtual void setPower(bool on) = 0;

Q_SIGNALS:
    void changed();
};
