#include "platform/audio/SoundServerModule.h"

#include "platform/Clock.h"
#include "platform/PluginModule.h"
#include "platform/audio/UnreachableSoundServer.h"

// The library's error numbers; its header only, nothing of it is linked here.
#include <pulse/def.h>

const int SoundServer::timedOut = PA_ERR_TIMEOUT;
const int SoundServer::connectionLost = PA_ERR_CONNECTIONTERMINATED;
const int SoundServer::noEntity = PA_ERR_NOENTITY;

SoundServerModule *SoundServerModule::load()
{
    return PluginModule::load<SoundServerModule>(QStringLiteral("soundserver"));
}

std::unique_ptr<SoundServer> SoundServerModule::open(Clock &clock, SoundServer::Mirror mirror)
{
    if (SoundServerModule *module = load()) {
        return module->connect(clock, mirror);
    }
    return std::make_unique<UnreachableSoundServer>();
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
