#pragma once

#include <QString>

// Where the program keeps its files, decided once at start so that every part of it (the store,
// the dock's hand-over, --restore-dock) agrees. Two folders can differ: the folder of the
// configuration file, which also holds the files that follow the configuration (recovery
// copies, the window and Dock recovery records, voice memos), and the default data folder,
// which always holds the picture store and the clipboard history.
struct DataPaths
{
    static constexpr const char *configFileName = "config.json";
    static constexpr const char *windowRecoveryFileName = "window-recovery.json";
    static constexpr const char *voiceMemosFolderName = "Voice Memos";
    static constexpr const char *dockRecoveryFileName = "native-dock-recovery.plist";
    // Beside it: which desktop dock the hand-over went through, and that dock's own values.
    static constexpr const char *dockRecoveryDesktopFileName = "desktop-dock-recovery.json";
    // The web helper's profile (the signed-in web sessions' cookies and storage), owner-only.
    static constexpr const char *webProfileFolderName = "Web Profile";
    // The command bar's usage memory, in the data folder.
    static constexpr const char *commandUsageFileName = "command-usage.json";

    // The configuration file.
    QString configFile;
    // The default data folder.
    QString dataFolder;

    // The folder of the configuration file.
    QString configurationFolder() const;
    QString windowRecoveryFile() const;
    QString voiceMemosFolder() const;
    // In the data folder.
    QString webProfileFolder() const;

    // The user's paths: the data folder in the generic data location under the build's data
    // folder name, and config.json in the build's phase folder when it names one, else there.
    static DataPaths standard();
    // Everything in one folder: tests, previews and scratch stores.
    static DataPaths inFolder(const QString &folder);
};
