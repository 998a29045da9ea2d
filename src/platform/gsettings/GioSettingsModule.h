#pragma once

#include "platform/gsettings/GSettingsModule.h"

#include <QObject>

// The gsettings module: the desktop's settings through GIO.
class GioSettingsModule : public QObject, public GSettingsModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID GSettingsModule_iid)
    Q_INTERFACES(GSettingsModule)

public:
    std::unique_ptr<GSettingsKeys> open(const QString &schemaId) override;
    bool isInstalled(const QString &schemaId) override;
};
