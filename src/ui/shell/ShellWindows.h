#pragma once

#include "model/configuration/DockWidget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppStore;
class DockHandOver;
class FilePicker;
class QAction;
class QWidget;
class SpaceImportModel;

// The program's ordinary windows: settings, onboarding, the widget library, folder icons, the
// widget editor, the app icon editor and Spaces. Each is made on first use and kept, except the
// two editors, which are made anew on every opening. Opening a window brings it forward.
class ShellWindows : public QObject
{
    Q_OBJECT

public:
    ShellWindows(AppStore &store, FilePicker &files, QObject *parent = nullptr);
    ~ShellWindows() override;

    // The application menu's keys, given to every window so they work wherever one is active.
    void setActions(const QList<QAction *> &actions);
    // The desktop dock's hand-over, whose waiting the settings' Layout section shows.
    void setDockHandOver(DockHandOver *handOver);
    // Reduced motion changes how the pressed buttons of onboarding and folder icons come back.
    void setReduceMotion(bool reduceMotion);
    // Where the docks stand now: the windows open clear of those along a screen's edge, which
    // stand over them.
    void setDockFrames(std::function<QList<QRect>()> frames);
    // The docks were laid out anew: a shown window they now stand over moves clear of them.
    void keepClearOfDocks();

    // Without a section an open window stays where the user left it.
    void showSettings(const std::optional<QString> &section = std::nullopt);
    void showOnboarding();
    void showLibrary();
    void showFolderIcons();
    void editWidget(const DockWidget &widget);
    // The editor of the app's icon, the app named as its desktop entry names it (`name`, the
    // dock's name for it, when the entry cannot be read). Nothing for an empty path.
    void editAppIcon(const QString &path, const QString &name);
    void showSpaces();
    // Asks where to save the dock as a Space and writes it there.
    void exportSpace();
    // The first file with the Space extension is shown in the Spaces window; others are ignored.
    void openFiles(const QStringList &paths);

    // Counts the window as an active panel while it is on screen (shown and not minimised): the
    // widget library and the widget editor count already; the widget panel is added as it opens.
    void watch(QWidget *window);
    // The widget panel, the widget editor or the widget library is on screen: the docks stay in
    // view and still. The program's other windows (settings, Spaces, the command bar...) do not
    // hold them.
    bool hasActivePanel() const;

    QWidget *settingsWindow() const { return m_settings; }
    QWidget *onboardingWindow() const { return m_onboarding; }
    QWidget *libraryWindow() const { return m_library; }
    QWidget *folderIconWindow() const { return m_folderIcons; }
    QWidget *editorWindow() const { return m_editor; }
    QWidget *appIconWindow() const { return m_appIcon; }
    QWidget *spaceWindow() const { return m_spaces; }
    SpaceImportModel *spaceModel() const { return m_spaceModel.get(); }

Q_SIGNALS:
    // An editor is about to open: an open widget panel closes first.
    void editorOpening();
    // The last onboarding step was done.
    void onboardingFinished();
    // Onboarding left its welcome step: the docks are to be shown, even those hidden by hand.
    void onboardingWantsDocks();
    // The widget panel, the editor or the library came on screen when none was, or the last left.
    void activePanelChanged(bool active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeWindow(QWidget *content, const QString &title, const QSize &size, bool resizable);
    QList<QRect> dockFrames() const;
    void updateActivePanel();

    AppStore &m_store;
    FilePicker &m_files;
    QPointer<DockHandOver> m_handOver;
    QList<QAction *> m_actions;
    QPointer<QWidget> m_settings;
    QPointer<QWidget> m_onboarding;
    QPointer<QWidget> m_library;
    QPointer<QWidget> m_folderIcons;
    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_appIcon;
    QPointer<QWidget> m_spaces;
    std::unique_ptr<SpaceImportModel> m_spaceModel;
    // What the folder icons window works with, made with it and kept as long as it.
    struct FolderIconParts;
    std::unique_ptr<FolderIconParts> m_folderIconParts;
    QList<QPointer<QWidget>> m_watched;
    std::function<QList<QRect>()> m_dockFrames;
    bool m_activePanel = false;
    bool m_reduceMotion = false;
};
