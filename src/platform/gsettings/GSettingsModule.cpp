/*
 * Forwards the static calls of GSettingsKeys to the gsettings module, loaded by name; when it
 * cannot be loaded, open() gives null and isInstalled() false.
 */
#include "platform/gsettings/GSettingsModule.h"

#include "platform/PluginModule.h"

GSettingsModule *GSettingsModule::load()
{
    return PluginModule::load<GSettingsModule>(QStringLiteral("gsettings"));
}

std::unique_ptr<GSettingsKeys> GSettingsKeys::open(const QString &schemaId)
{
    GSettingsModule *module = GSettingsModule::load();
    return module ? module->open(schemaId) : nullptr;
}

bool GSettingsKeys::isInstalled(const QString &schemaId)
{
    GSettingsModule *module = GSettingsModule::load();
    return module && module->isInstalled(schemaId);
}
