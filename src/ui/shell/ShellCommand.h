#pragma once

#include <QMetaType>

// What the program's menus ask of it: the status item's menu and panel, the application menu
// and the dock's menu all name their items' work with these, and ShellCommands carries it out.
enum class ShellCommand
{
    // Continue the onboarding where it was left.
    onboarding,
    settings,
    // The settings at their About section.
    about,
    // Hide the docks by hand, or bring them back.
    toggleDock,
    // Put the desktop dock's settings back as they were before Halvorn changed them.
    restoreDock,
    library,
    folderIcons,
    updates,
    // Open the command bar, or close it when it is open.
    commandBar,
    spaces,
    // Ask where to save the dock as a Space, and save it there.
    exportSpace,
    quit,
};

Q_DECLARE_METATYPE(ShellCommand)
