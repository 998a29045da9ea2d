#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Wi-Fi power and the joined network. Both operations answer later, so the caller never waits
// on a slow bus.
class WifiRadio
{
public:
    struct Reading
    {
        // Power of the Wi-Fi interface; none when this computer has none.
        std::optional<bool> power;
        // The joined network's name; empty when there is none.
        QString network;
    };

    virtual ~WifiRadio() = default;

    // Never fails: what cannot be read reads as no interface or no network.
    virtual QCoro::Task<Reading> read() = 0;
    // Switches Wi-Fi power; throws DomainError with the refusal's sentence.
    virtual QCoro::Task<> setPower(bool on) = 0;
};
