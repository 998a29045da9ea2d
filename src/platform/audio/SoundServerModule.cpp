/*
 * Opens connections to the sound server and remembers whether one was ever reached. shared() gets
 * its connection from open(), which watches the state of each connection the module makes and sets
 * one process-wide flag when it is ready. Nothing here clears that flag.
 */
#include "platform/audio/SoundServerModule.h"

#include "platform/Clock.h"
#include "platform/PluginModule.h"
#include "platform/audio/UnreachableSoundServer.h"

// The library's error numbers; its header only, nothing of it is linked here.
#include <pulse/def.h>

#include <atomic>

const int SoundServer::timedOut = PA_ERR_TIMEOUT;
const int SoundServer::connectionLost = PA_ERR_CONNECTIONTERMINATED;
const int SoundServer::noEntity = PA_ERR_NOENTITY;

namespace {

// Set from the sounds' and the microphone's own threads too.
std::atomic<bool> reached = false;

void noteIfReady(const SoundServer &server)
{
    if (server.state() == SoundServer::State::ready) {
        SoundServerModule::noteReached();
    }
}

} // namespace

SoundServerModule *SoundServerModule::load()
{
    return PluginModule::load<SoundServerModule>(QStringLiteral("soundserver"));
}

std::unique_ptr<SoundServer> SoundServerModule::open(Clock &clock, SoundServer::Mirror mirror)
{
    SoundServerModule *module = load();
    if (!module) {
        return std::make_unique<UnreachableSoundServer>();
    }
    std::unique_ptr<SoundServer> server = module->connect(clock, mirror);
    SoundServer *opened = server.get();
    // Checked at once too, since a connection already ready by now might send no further change.
    noteIfReady(*opened);
    // The connection is also the context object, so the handler goes with it and its raw pointer
    // cannot dangle.
    QObject::connect(opened, &SoundServer::stateChanged, opened, [opened] { noteIfReady(*opened); });
    return server;
}

bool SoundServerModule::reachedInThisRun()
{
    // The flag guards no other data, so relaxed order is enough.
    return reached.load(std::memory_order_relaxed);
}

void SoundServerModule::noteReached()
{
    reached.store(true, std::memory_order_relaxed);
}

std::shared_ptr<SoundServer> SoundServerModule::shared(SoundServer::Mirror mirror)
{
    // Weak, so a slot does not keep its connection open; the mirror's value is the index and must
    // be 0 or 1.
    static std::weak_ptr<SoundServer> current[2];
    std::weak_ptr<SoundServer> &slot = current[int(mirror)];
    std::shared_ptr<SoundServer> server = slot.lock();
    if (!server) {
        server = open(Clock::system(), mirror);
        slot = server;
    }
    return server;
}
