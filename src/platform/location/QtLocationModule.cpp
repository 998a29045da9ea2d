/*
 * Makes each source as a QtLocationSource, whose constructor already starts its worker thread.
 */
#include "platform/location/QtLocationModule.h"

#include "platform/location/QtLocationSource.h"

std::unique_ptr<LocationSource> QtLocationModule::createSource(const QString &name, const QVariantMap &parameters)
{
    return std::make_unique<QtLocationSource>(name, parameters);
}
