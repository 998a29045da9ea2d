#pragma once

#include "platform/SoundServer.h"

#include <QtPlugin>
#include <memory>

class Clock;

// What the sound server module offers: connections to the desktop's sound server through
// PulseAudio's client library, which only that module links, so a dock without a sound widget
// or panel maps none of it.
class SoundServerModule
{
public:
    virtual ~SoundServerModule() = default;

    // A new connection mirroring what `mirror` names; it starts connecting at once. `clock`
    // bounds its waits and must outlive it. Main thread only.
    virtual std::unique_ptr<SoundServer> connect(Clock &clock, SoundServer::Mirror mirror) = 0;
    // Whether the session's sound server answers (it is never started for the question) with a
    // source that is not the monitor of an output. Waits two seconds at most; any thread.
    virtual bool recordingSource() = 0;

    // The loaded module, or null (logged) when it cannot be loaded. Any thread.
    static SoundServerModule *load();
    // A connection through the module; one that is never reached when the module cannot load.
    static std::unique_ptr<SoundServer> open(Clock &clock, SoundServer::Mirror mirror);
    // The process's one connection for what `mirror` names: opened by its first user and closed
    // when the last lets go.
    static std::shared_ptr<SoundServer> shared(SoundServer::Mirror mirror);
    // Whether any connection of the program (one opened here, a sound's, the microphone's) has
    // reached the sound server since the program started: one that fails afterwards meets an
    // outage, not a desktop without a server. Any thread.
    static bool reachedInThisRun();
    // Tells that a connection of the program reached the sound server. Any thread.
    static void noteReached();
};

#define SoundServerModule_iid "com.brackenfold.Halvorn.SoundServerModule/1"
Q_DECLARE_INTERFACE(SoundServerModule, SoundServerModule_iid)
