#include "platform/audio/SoundMedia.h"

#include "platform/PluginModule.h"

const QString SoundMedia::couldNotStartSentence = QStringLiteral("The selected sound could not start.");

SoundMedia *SoundMedia::load()
{
    return PluginModule::load<SoundMedia>(QStringLiteral("sounds"));
}
