#pragma once

#include "services/direct/DirectHosts.h"

#include <memory>

class Cancellation;
class Clock;
class Keychain;

// What one direct-provider fetch uses besides the widget.
struct DirectContext
{
    // No keychain reads no credential.
    const Keychain *keychain = nullptr;
    DirectHosts hosts;
    // The time the date windows are counted from and the silence a request gives up after; the
    // system clock when none is given.
    Clock *clock = nullptr;
    // None: the fetch is never cancelled.
    std::shared_ptr<Cancellation> cancellation;
};
