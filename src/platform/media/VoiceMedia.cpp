/*
 * Fetches the voice interface from the plugin module named "voice".
 */
#include "platform/media/VoiceMedia.h"

#include "platform/PluginModule.h"

VoiceMedia *VoiceMedia::load()
{
    return PluginModule::load<VoiceMedia>(QStringLiteral("voice"));
}
