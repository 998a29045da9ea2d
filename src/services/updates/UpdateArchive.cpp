/*
 * Fetches the unpacking module by its name, "archive", through PluginModule.
 */
#include "services/updates/UpdateArchive.h"

#include "platform/PluginModule.h"

UpdateArchive *UpdateArchive::load()
{
    return PluginModule::load<UpdateArchive>(QStringLiteral("archive"));
}
