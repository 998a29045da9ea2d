#pragma once

#include "services/direct/DirectHosts.h"

#include <memory>

class Cancellation;
class Clock;
class Keychain;
class OAuthTokens;

// What one direct-provider fetch uses besides the widget.
struct DirectContext
{
    // No keychain reads no credential. Not const: reading a browser sign-in's token may
    // refresh it and write the new one back.
    Keychain *keychain = nullptr;
    // Hands out the credential, a browser sign-in's access token refreshed when due; the calling
    // thread's holder when none.
    OAuthTokens *tokens = nullptr;
    DirectHosts hosts;
    // The time the date windows are counted from and the time-out of a request; the system
    // clock when none is given.
    Clock *clock = nullptr;
    // None: the fetch is never cancelled.
    std::shared_ptr<Cancellation> cancellation;
};
