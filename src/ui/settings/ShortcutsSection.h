#pragma once

#include "ui/settings/SettingsSection.h"

class QPushButton;
class ShortcutRecorder;

// The global hot keys: show and hide the dock, open the command bar, switch profiles by digit.
// Each can be switched off, recorded anew and reset; the application's own shortcuts are listed
// under them.
class ShortcutsSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit ShortcutsSection(AppStore &store, QWidget *parent = nullptr);

    enum HotKey
    {
        dock,
        commandBar,
        profiles,
    };
    ShortcutRecorder *recorder(HotKey key) const { return m_recorders[key]; }
    QPushButton *resetButton(HotKey key) const { return m_resets[key]; }

private:
    ShortcutRecorder *m_recorders[3] = {};
    QPushButton *m_resets[3] = {};
};
