/*
 * Fetches the signature checker from the plugin module named "signature".
 */
#include "services/updates/UpdateSignature.h"

#include "platform/PluginModule.h"

UpdateSignature *UpdateSignature::load()
{
    return PluginModule::load<UpdateSignature>(QStringLiteral("signature"));
}
