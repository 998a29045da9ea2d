#pragma once

#include "ui/settings/SettingsSection.h"

class QComboBox;
class QLabel;
class QPushButton;
class SettingsSwitch;

// What is not about the dock's look or place: updates, starting at login, the status icon, the
// weather's unit, where screenshots go, the diagnostics export, the configuration file's export,
// import and folder, and running the first-run steps again.
class GeneralSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit GeneralSection(AppStore &store, QWidget *parent = nullptr);

    // The unit the picker shows: the chosen one, else the older switch's (never "auto").
    static QString shownUnit(const DockConfiguration &configuration);
    // The screenshot folder's name: its last component, "Desktop" while none is set.
    static QString folderName(const QString &folder);

    SettingsSwitch *loginSwitch() const { return m_login; }
    SettingsSwitch *statusIconSwitch() const { return m_statusIcon; }
    QComboBox *unitPicker() const { return m_unit; }
    QLabel *folderLabel() const { return m_folder; }
    // Says when the desktop could not open the data folder; hidden otherwise.
    QLabel *dataFolderUnopenedLabel() const { return m_folderUnopened; }
    // What it says, for the data folder at `folder`.
    static QString unopenedFolderSentence(const QString &folder);

Q_SIGNALS:
    // "Replay Setup…": the shell shows the first-run window.
    void replaySetupRequested();

private:
    void addUpdates();
    void addStartup();
    void addWeather();
    void addScreenshots();
    void addDiagnostics();
    void addConfiguration();
    void chooseFolder();

    SettingsSwitch *m_login = nullptr;
    SettingsSwitch *m_statusIcon = nullptr;
    QComboBox *m_unit = nullptr;
    QLabel *m_folder = nullptr;
    QLabel *m_folderUnopened = nullptr;
};
