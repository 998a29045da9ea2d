#pragma once

#include "platform/location/LocationModule.h"

#include <QObject>

// The location module: position sources of Qt Positioning.
class QtLocationModule : public QObject, public LocationModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LocationModule_iid)
    Q_INTERFACES(LocationModule)

public:
    std::unique_ptr<LocationSource> createSource(const QString &name, const QVariantMap &parameters) override;
};
