#pragma once

#include "platform/LocationSource.h"

#include <QtPlugin>
#include <memory>

// What the location module offers: position sources of Qt Positioning, which only the module
// links, so that a dock without a weather widget for the current location never maps it.
class LocationModule
{
public:
    virtual ~LocationModule() = default;

    // The source of that name with its parameters; a source that cannot be made reports
    // LocationSource::Failure::stopped when asked.
    virtual std::unique_ptr<LocationSource> createSource(const QString &name, const QVariantMap &parameters) = 0;

    // The loaded module, or null (logged) when it cannot be loaded.
    static LocationModule *load();
};

#define LocationModule_iid "com.brackenfold.Halvorn.LocationModule/1"
Q_DECLARE_INTERFACE(LocationModule, LocationModule_iid)
