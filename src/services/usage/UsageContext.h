#pragma once

#include "services/usage/UsageHosts.h"

#include <memory>

class Cancellation;
class Clock;
class Keychain;

// What one AI usage reading uses besides the widget.
struct UsageContext
{
    // No keychain reads no credential.
    const Keychain *keychain = nullptr;
    UsageHosts hosts;
    // The time the team period ends at and the silence a request gives up after; the system
    // clock when none is given.
    Clock *clock = nullptr;
    // None: the reading is never cancelled.
    std::shared_ptr<Cancellation> cancellation;
};
