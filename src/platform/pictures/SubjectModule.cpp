/*
 * Fetches the background-removal module through the shared plugin loader by name.
 */
#include "platform/pictures/SubjectModule.h"

#include "platform/PluginModule.h"

SubjectModule *SubjectModule::load()
{
    return PluginModule::load<SubjectModule>(QStringLiteral("subject"));
}
