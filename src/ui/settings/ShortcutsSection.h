#pragma once

#include "ui/settings/SettingsSection.h"

// The global hot keys: show and hide the dock, open the command bar, switch profiles by digit.
// Each can be switched off and recorded anew.
class ShortcutsSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit ShortcutsSection(AppStore &store, QWidget *parent = nullptr);
};
