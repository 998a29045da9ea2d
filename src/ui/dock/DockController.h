#pragma once

#include "model/dock/DockReveal.h"
#include "model/dock/ScreenSpace.h"
#include "platform/DisplayList.h"
#include "services/handover/DockHandOver.h"

#include <QHash>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <map>
#include <memory>
#include <optional>

class AppStore;
class Clock;
class DockActions;
class DockPanel;
class DockPreferenceAccess;
class DockWindowSystem;
class FullScreenWatcher;
class PointerMonitor;
class ScheduledWork;

// The desktop facilities the docks are built on.
struct DockServices
{
    DisplayList &displays;
    DockWindowSystem &windows;
    PointerMonitor &pointer;
    FullScreenWatcher &fullScreen;
    Clock &clock;
};

// Owns the dock windows: one per display the configuration serves, sized and placed for its
// layout, re-laid out 40 ms after the last request, revealed and hidden at the screen edge, put
// away over full-screen windows and by hand. It also hands the system Dock's auto-hide over as
// the layout needs it and puts it back on shutdown.
class DockController : public QObject
{
    Q_OBJECT

public:
    // Replays a recovery file a crashed run left beside the configuration.
    DockController(AppStore &store, DockPreferenceAccess &preferences, DockServices services,
                   QObject *parent = nullptr);
    ~DockController() override;

    // Schedules a layout pass; a burst of calls gives one pass, 40 ms after the last.
    void refresh();
    // Until the docks may show, layout passes do nothing; the change to true asks for one.
    bool mayShow() const { return m_mayShow; }
    void setMayShow(bool mayShow);
    // Stops the timers and the pointer watch, puts the system Dock's preferences and moved
    // windows back and closes the docks. The controller stays inert afterwards.
    void shutdown();
    // Hides all docks by hand, or brings them back.
    void toggle();
    // Ends hiding by hand, if any, and lays the docks out again.
    void showDocks();
    bool isManuallyHidden() const { return m_manuallyHidden; }

    // Decides for every dock whether it is shown, and shows or hides it.
    void checkEdge();
    // The window in front or the desktop changed: full-screen windows are read again.
    void platformStateChanged();

    // The desktop dock's hand-over, on its own thread.
    DockHandOver &handOver() { return *m_handOver; }
    // The docks' requests (open a widget, the library, the settings, the editors, previews), and
    // where the application says whether a widget panel, the editor or the library is open:
    // while one is, the docks stay shown wherever the pointer is.
    DockActions &actions() const { return *m_actions; }

    // What the docks are doing, by display identifier.
    QStringList panelDisplays() const;
    DockPanel *panel(const QString &display) const;
    std::optional<DockVisibility> visibility(const QString &display) const;
    bool isTransitionTimerRunning() const { return m_transitionTimer != nullptr; }

Q_SIGNALS:
    // A layout pass placed the docks (and showed those in view).
    void laidOut();

private:
    // With "Reserve Dock Space" on a dock that never hides, moves the windows of the app in
    // front clear of the docks.
    void reserveDockSpace();

    struct PanelState
    {
        std::unique_ptr<DockPanel> panel;
        // [width, height, scale] the content was built for.
        QList<double> builtFor;
        // The window's frame as the last pass placed it, y up.
        QRectF frame;
    };

    void layoutPanels();
    // While a layout waits for the desktop's settings service, tries it again every two seconds,
    // on the heartbeat's whole seconds so as to share its wake-up.
    void scheduleHandOverRetry();
    void migrateDisplays(const QList<DisplayInfo> &displays);
    void updatePointerMonitor();
    // The pointer moved or left a dock: evaluates when it crossed into other zones.
    void pointerMoved();
    // A pointer that leaves in one jump (a warp, a tap on a touch screen) reports no motion, and
    // where it left from no dock window sees it go. While a dock rests on where the pointer is,
    // the pointer is looked for again each second, on the heartbeat's whole seconds so as to
    // share its wake-up.
    void schedulePointerCheck();
    void startTransitionTimer();
    // A menu of the display's dock opened or closed.
    void menuShown(const QString &display, bool shown);
    QHash<QString, PointerZones> zones() const;
    const DisplayInfo *connectedDisplay(const QString &id) const;
    ScreenSpace space() const;
    void panelDragged(DockPanel *panel);
    // Seconds on the monotonic time, which the show and hide delays are measured on: setting the
    // wall clock must neither hold a dock nor cut its delay short.
    double now() const;

    AppStore &m_store;
    DockServices m_services;
    std::unique_ptr<DockHandOver> m_handOver;
    DockActions *m_actions;
    std::map<QString, PanelState> m_panels;
    // The displays as the last layout pass saw them.
    QList<DisplayInfo> m_displays;
    bool m_manuallyHidden = false;
    std::unique_ptr<ScheduledWork> m_refreshWork;
    QHash<QString, DockVisibility> m_visibility;
    // Displays whose content was just built: their next reveal is applied without animation.
    QSet<QString> m_freshPanels;
    QList<QRect> m_fullscreen;
    std::optional<DockLayout> m_reservedLayout;
    std::unique_ptr<ScheduledWork> m_transitionTimer;
    std::unique_ptr<ScheduledWork> m_pointerCheck;
    // The next try of a layout that waits for the desktop's settings service to answer.
    std::unique_ptr<ScheduledWork> m_handOverRetry;
    QHash<QString, PointerZones> m_evaluatedZones;
    // The displays whose dock has a menu open, each with how many (a rebuilt view's and the one
    // it replaced).
    QHash<QString, int> m_openMenus;
    bool m_mayShow = false;
    bool m_shutDown = false;
};
