/*
 * Answers the module interface by forwarding to the static functions of GioSettingsKeys, and keeps
 * no state itself.
 */
#include "platform/gsettings/GioSettingsModule.h"

#include "platform/gsettings/GioSettingsKeys.h"

std::unique_ptr<GSettingsKeys> GioSettingsModule::open(const QString &schemaId)
{
    return GioSettingsKeys::open(schemaId);
}

bool GioSettingsModule::isInstalled(const QString &schemaId)
{
    return GioSettingsKeys::isInstalled(schemaId);
}
