#pragma once

#include "services/handover/DockPreferences.h"

#include <QDBusConnection>
#include <QMap>
#include <QString>
#include <map>
#include <memory>
#include <optional>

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
// that a snapshot taken through one desktop's dock is put back through it under another.
class DesktopDockPreferences : public DockPreferenceAccess
{
public:
    // `ownFolder` holds the layer of our own used where no desktop dock runs.
    explicit DesktopDockPreferences(DesktopDock::Kind kind,
                                    const QString &ownFolder = DockPreferences::defaultFolder(),
                                    const QDBusConnection &bus = QDBusConnection::sessionBus());
    ~DesktopDockPreferences() override;

    DesktopDock::Kind kind() const { return m_kind; }

    QString backend() const override { return m_current->backend(); }
    std::optional<QVariant> read(const QString &key) override { return m_current->read(key); }
    void write(const QString &key, const std::optional<QVariant> &value) override
    {
        m_current->write(key, value);
    }
    bool synchronize() override { return m_current->synchronize(); }
    void restart() override { m_current->restart(); }
    std::optional<QJsonObject> nativeValues() override { return m_current->nativeValues(); }
    bool putBack(const QJsonObject &values) override { return m_current->putBack(values); }
    DockPreferenceAccess *recorded(const QString &backend) override;

private:
    std::unique_ptr<DockPreferenceAccess> make(DesktopDock::Kind kind) const;

    DesktopDock::Kind m_kind;
    QString m_ownFolder;
    QDBusConnection m_bus;
    std::unique_ptr<DockPreferenceAccess> m_current;
    // The other desktop docks, opened when a recovery file names them.
    std::map<DesktopDock::Kind, std::unique_ptr<DockPreferenceAccess>> m_others;
};
