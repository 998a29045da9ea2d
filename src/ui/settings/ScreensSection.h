#pragma once

#include "ui/settings/SettingsSection.h"

// The displays: for now, telling which physical screen is which.
class ScreensSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit ScreensSection(AppStore &store, QWidget *parent = nullptr);
};
