#include "platform/audio/SoundServerModule.h"

#include "platform/Clock.h"
#include "platform/PluginModule.h"
#include "platform/audio/UnreachableSoundServer.h"

// The library's error numbers; its header only, nothing of it is linked here.
#include <pulse/def.h>

const int SoundServer::timedOut = PA_ERR_TIMEOUT;
const int SoundServer::connectionLost = PA_ERR_CONNECTIONTERMINATED;
const int SoundServer::noEntity = PA_ERR_NOENTITY;

namespace {

bool reached = false;

void noteReached(const SoundServer &server)
{
    reached = reached || server.state() == SoundServer::State::ready;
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
    noteReached(*opened);
    QObject::connect(opened, &SoundServer::stateChanged, opened, [opened] { noteReached(*opened); });
    return server;
}

bool SoundServerModule::reachedInThisRun()
{
    return reached;
}

std::shared_ptr<SoundServer> SoundServerModule::shared(SoundServer::Mirror mirror)
{
    static std::weak_ptr<SoundServer> current[2];
    std::weak_ptr<SoundServer> &slot = current[int(mirror)];
    std::shared_ptr<SoundServer> server = slot.lock();
    if (!server) {
        server = open(Clock::system(), mirror);
        slot = server;
    }
    return server;
}
