#pragma once

#include "services/handover/DockPreferences.h"

#include <QDBusConnection>
#include <QMap>
#include <QString>
#include <map>
#include <memory>
#include <optional>

class OwnSessionBus;

// Which desktop dock the hand-over reaches, chosen from the running desktop.
namespace DesktopDock {

enum class Kind
{
    // No desktop dock: the layer of our own.
    none,
    gnome,
    plasma,
    xfce,
};

// What the session shows of its desktop.
struct Signs
{
    // XDG_CURRENT_DESKTOP: names separated by colons ("ubuntu:GNOME").
    QString currentDesktop;
    // Dash to Dock's (and Ubuntu Dock's) settings schema is installed.
    bool gnomeDockInstalled = false;
    // Names owned on the session bus.
    bool gnomeShellRunning = false;
    bool plasmaShellRunning = false;
    bool xfcePanelRunning = false;
};

// The desktop named first in XDG_CURRENT_DESKTOP that has a dock to reach; when it names none
// of them, the shell found running on the session bus. GNOME counts only with its dock's schema.
Kind choose(const Signs &signs);
// The signs of this process's session.
Signs signsOf(const QDBusConnection &bus);
// The kind for this process's session, looked up once: the desktop does not change under a
// running program.
Kind session();

// The name a kind's preferences record with a snapshot, and back.
QString backendName(Kind kind);
std::optional<Kind> kindOf(const QString &backend);

} // namespace DesktopDock

// The preferences of the desktop dock of one kind, which also reaches the others by name, so
// that a snapshot taken through one desktop's dock is put back through it under another. The
// desktop's objects (its settings, its bus proxies) are made on first use, on the thread that
// uses them.
class DesktopDockPreferences : public DockPreferenceAccess
{
public:
    // The desktop dock of this process's session, looked up on first use, reached through a
    // session bus connection of its own opened then: the hand-over uses it off the main thread.
    explicit DesktopDockPreferences(const QString &ownFolder = DockPreferences::defaultFolder());
    // `ownFolder` holds the layer of our own used where no desktop dock runs.
    explicit DesktopDockPreferences(DesktopDock::Kind kind,
                                    const QString &ownFolder = DockPreferences::defaultFolder(),
                                    const QDBusConnection &bus = QDBusConnection::sessionBus());
    ~DesktopDockPreferences() override;

    DesktopDock::Kind kind() const;

    QString backend() const override { return current().backend(); }
    std::optional<QVariant> read(const QString &key) override { return current().read(key); }
    void write(const QString &key, const std::optional<QVariant> &value) override
    {
        current().write(key, value);
    }
    bool synchronize() override { return current().synchronize(); }
    void restart() override { current().restart(); }
    bool dockRuns() override { return current().dockRuns(); }
    // Also the other desktop docks', through which a recorded snapshot goes back.
    bool unanswered() const override;
    std::optional<QJsonObject> nativeValues() override { return current().nativeValues(); }
    bool putBack(const QJsonObject &values) override { return current().putBack(values); }
    DockPreferenceAccess *recorded(const QString &backend) override;

private:
    std::unique_ptr<DockPreferenceAccess> make(DesktopDock::Kind kind) const;
    DockPreferenceAccess &current() const;
    QDBusConnection bus() const;

    mutable std::optional<DesktopDock::Kind> m_kind;
    QString m_ownFolder;
    // The bus given; none for the session's own dock, which opens a connection of its own.
    std::optional<QDBusConnection> m_bus;
    mutable std::unique_ptr<OwnSessionBus> m_ownBus;
    mutable std::unique_ptr<DockPreferenceAccess> m_current;
    // The other desktop docks, opened when a recovery file names them.
    std::map<DesktopDock::Kind, std::unique_ptr<DockPreferenceAccess>> m_others;
};
