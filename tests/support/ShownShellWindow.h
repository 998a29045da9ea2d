#pragma once

#include "model/configuration/DockWidget.h"
#include "ui/shell/ShellWindows.h"

#include <QString>
#include <QWidget>

// Shows one of the program's own windows by the name the window tests give it, and gives it:
// "settings", "onboarding", "library", "folderIcons", "editor" (editing `widget`), "appIcon"
// (a text editor's icon); any other name, the Spaces window.
inline QWidget *showShellWindow(ShellWindows &windows, const QString &name, const DockWidget &widget)
{
    if (name == u"settings") {
        windows.showSettings();
        return windows.settingsWindow();
    }
    if (name == u"onboarding") {
        windows.showOnboarding();
        return windows.onboardingWindow();
    }
    if (name == u"library") {
        windows.showLibrary();
        return windows.libraryWindow();
    }
    if (name == u"folderIcons") {
        windows.showFolderIcons();
        return windows.folderIconWindow();
    }
    if (name == u"editor") {
        windows.editWidget(widget);
        return windows.editorWindow();
    }
    if (name == u"appIcon") {
        windows.editAppIcon(QStringLiteral("/usr/share/applications/editor.desktop"),
                            QStringLiteral("Editor"));
        return windows.appIconWindow();
    }
    windows.showSpaces();
    return windows.spaceWindow();
}
