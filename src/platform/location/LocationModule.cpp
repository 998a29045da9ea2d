/*
 * Loads the location plugin on demand and asks it for position sources, with a shortcut for the
 * desktop's own source.
 */
#include "platform/location/LocationModule.h"

#include "platform/PluginModule.h"

namespace {

// The name GeoClue2 and the desktop's location agent know this program by.
const QString desktopId = QStringLiteral("halvorn");

} // namespace

LocationModule *LocationModule::load()
{
    return PluginModule::load<LocationModule>(QStringLiteral("location"));
}

std::unique_ptr<LocationSource> LocationSource::create(const QString &name, const QVariantMap &parameters)
{
    LocationModule *module = LocationModule::load();
    // Null means the module did not load; a source that cannot be made is reported later, through
    // its failure signal.
    return module ? module->createSource(name, parameters) : nullptr;
}

std::unique_ptr<LocationSource> LocationSource::desktop()
{
    return create(QStringLiteral("geoclue2"), { { QStringLiteral("desktopId"), desktopId } });
}
