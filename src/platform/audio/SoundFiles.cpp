/*
 * Fetches the sound file module through PluginModule, by its name.
 */
#include "platform/audio/SoundFiles.h"

#include "platform/PluginModule.h"

SoundFiles *SoundFiles::load()
{
    return PluginModule::load<SoundFiles>(QStringLiteral("soundfiles"));
}
