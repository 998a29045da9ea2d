#pragma once

#include "model/configuration/DockWidget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class AppStore;
class Clock;
class QAction;
class ScheduledWork;
class ShellWindows;
class WidgetPanelWindow;

// What a click on a tile opens: it brings the tile's app forward, shows its folder, runs its
// workflow, does nothing for a spacer, or opens the widget's panel beside the pointer. It keeps
// the one widget panel, which every opening replaces and which closes before an editor opens,
// and opens the panel of a running app's windows after a short rest on its icon.
class WidgetOpener : public QObject
{
    Q_OBJECT

public:
    WidgetOpener(AppStore &store, ShellWindows &windows, Clock &clock, QObject *parent = nullptr);
    ~WidgetOpener() override;

    void open(const DockWidget &widget);
    // The pointer entered (inside) or left an app's icon: after a short rest on a running app's
    // icon, the panel of its windows opens, when window previews are on and no panel is open.
    void scheduleAppPreview(const QString &path, bool inside);

    // The widget panel, none before the first opening or after it closed.
    WidgetPanelWindow *panel() const;
    void closePanel();

    // The application menu's keys, given to every widget panel.
    void setActions(const QList<QAction *> &actions) { m_actions = actions; }
    // The desktop asks for less motion: panels then only fade in.
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }

private:
    void openPanel(const DockWidget &widget);
    void releaseClosedPanel();

    AppStore &m_store;
    ShellWindows &m_windows;
    Clock &m_clock;
    QList<QAction *> m_actions;
    bool m_reduceMotion = false;
    QPointer<WidgetPanelWindow> m_panel;
    std::unique_ptr<ScheduledWork> m_preview;
};
