#pragma once

#include "dock/NativeDockState.h"

#include <QObject>
#include <memory>

class AppStore;
class DockPreferenceAccess;

// Owns the docks and the hand-over of the system Dock's auto-hide preferences. The dock
// windows themselves arrive with the dock view; for now the controller keeps the system Dock's
// preferences as the chosen layout needs them and puts them back on shutdown.
class DockController : public QObject
{
    Q_OBJECT

public:
    // Replays a recovery file a crashed run left beside the configuration.
    DockController(AppStore &store, DockPreferenceAccess &preferences, QObject *parent = nullptr);
    ~DockController() override;

    // Lays the docks out again for the store's configuration.
    void refresh();
    // Puts the system Dock's preferences back and stops everything the controller runs.
    void shutdown();

    bool mayShow() const { return m_mayShow; }
    void setMayShow(bool mayShow);

    NativeDockState &suppressor() { return *m_suppressor; }

private:
    AppStore &m_store;
    std::unique_ptr<NativeDockState> m_suppressor;
    bool m_mayShow = false;
};
