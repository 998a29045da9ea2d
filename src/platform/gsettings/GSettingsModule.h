#pragma once

#include "platform/gsettings/GSettingsKeys.h"

#include <QtPlugin>

// What the gsettings module offers: the desktop's settings schemas through GIO, which only the
// module links.
class GSettingsModule
{
public:
    virtual ~GSettingsModule() = default;

    virtual std::unique_ptr<GSettingsKeys> open(const QString &schemaId) = 0;
    virtual bool isInstalled(const QString &schemaId) = 0;

    // The loaded module, or null (logged) when it cannot be loaded.
    static GSettingsModule *load();
};

#define GSettingsModule_iid "com.brackenfold.Halvorn.GSettingsModule/1"
Q_DECLARE_INTERFACE(GSettingsModule, GSettingsModule_iid)
