/*
 * Fetches the HEIF decoder through the shared plugin loader by name.
 */
#include "platform/pictures/HeifModule.h"

#include "platform/PluginModule.h"

HeifModule *HeifModule::load()
{
    return PluginModule::load<HeifModule>(QStringLiteral("heif"));
}
