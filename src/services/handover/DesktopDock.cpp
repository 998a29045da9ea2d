/*
 * Finds out which desktop's dock is in use and gives access to that dock's preferences. signsOf()
 * gathers the signs, choose() ranks them, and session() keeps the answer for the whole process.
 * DesktopDockPreferences works lazily on top of this: its kind, bus connection and current backend
 * are each settled on first use and then kept. Backends for other desktops are made only when
 * recorded() is asked for them by name.
 */
#include "services/handover/DesktopDock.h"

#include "platform/dbus/OwnSessionBus.h"
#include "platform/dbus/PlasmaShellScripting.h"
#include "platform/dbus/XfconfChannel.h"
#include "platform/gsettings/GSettingsKeys.h"
#include "services/handover/GnomeDockPreferences.h"
#include "services/handover/PlasmaDockPreferences.h"
#include "services/handover/XfceDockPreferences.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <algorithm>

namespace DesktopDock {

namespace {

bool owned(const QDBusConnection &bus, const QString &name)
{
    // A connection that is not open has no interface object to ask, so this test must come before
    // the call below.
    if (!bus.isConnected() || !bus.interface()) {
        return false;
    }
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(name);
    // A failed call counts the same as a name nobody owns.
    return reply.isValid() && reply.value();
}

} // namespace

Kind choose(const Signs &signs)
{
    // Names are tried in their listed order. With "ubuntu:GNOME" the first matches nothing and the
    // second decides, but only if the dock is installed; otherwise the search goes on to the
    // running shells.
    for (const QString &name : signs.currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0) {
            if (signs.gnomeDockInstalled) {
                return Kind::gnome;
            }
        } else if (name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0) {
            return Kind::plasma;
        } else if (name.compare(QLatin1String("XFCE"), Qt::CaseInsensitive) == 0) {
            return Kind::xfce;
        }
    }
    if (signs.plasmaShellRunning) {
        return Kind::plasma;
    }
    if (signs.xfcePanelRunning) {
        return Kind::xfce;
    }
    // A running GNOME Shell alone is not enough, since without the dock's schema there are no dock
    // settings to work with.
    if (signs.gnomeShellRunning && signs.gnomeDockInstalled) {
        return Kind::gnome;
    }
    return Kind::none;
}

Signs signsOf(const QDBusConnection &bus)
{
    Signs signs;
    signs.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // The schema counts only where GNOME runs, and only there is GSettings loaded to look for it.
    const auto gnomeDockInstalled = [] {
        return GSettingsKeys::isInstalled(QLatin1String(GnomeDockPreferences::dashToDockSchema));
    };
    const bool gnomeNamed = signs.currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)
                                .contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
    if (gnomeNamed) {
        signs.gnomeDockInstalled = gnomeDockInstalled();
    }
    // The bus is asked only when the desktop does not say who it is.
    if (choose(signs) == Kind::none) {
        signs.gnomeShellRunning = owned(bus, QStringLiteral("org.gnome.Shell"));
        signs.plasmaShellRunning = owned(bus, PlasmaShellScripting::service);
        signs.xfcePanelRunning = owned(bus, XfceDockPreferences::panelService);
        // When GNOME was named, the schema has already been looked up above, so a second lookup
        // would add nothing.
        if (signs.gnomeShellRunning && !gnomeNamed) {
            signs.gnomeDockInstalled = gnomeDockInstalled();
        }
    }
    return signs;
}

Kind session()
{
    // Asked first on the main thread or on the hand-over's, so through a connection of its own.
    static const Kind kind = [] {
        const OwnSessionBus bus(QStringLiteral("desktop"));
        return choose(signsOf(bus.connection()));
    }();
    // A static local is initialised once, even if two threads arrive together; a desktop change
    // while the program runs goes unnoticed.
    return kind;
}

QString backendName(Kind kind)
{
    switch (kind) {
    case Kind::none:
        return QLatin1String(DockPreferences::backendName);
    case Kind::gnome:
        return QLatin1String(GnomeDockPreferences::backendName);
    case Kind::plasma:
        return QLatin1String(PlasmaDockPreferences::backendName);
    case Kind::xfce:
        return QLatin1String(XfceDockPreferences::backendName);
    }
    return {};
}

std::optional<Kind> kindOf(const QString &backend)
{
    // Going through backendName() keeps both directions in step. A new kind must be added to this
    // list too, or its recorded name would not be found.
    for (const Kind kind : { Kind::none, Kind::gnome, Kind::plasma, Kind::xfce }) {
        if (backendName(kind) == backend) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace DesktopDock

// Leaves kind and bus unset, so creating the object asks nothing of the desktop; kind() and bus()
// settle them when needed.
DesktopDockPreferences::DesktopDockPreferences(const QString &ownFolder)
    : m_ownFolder(ownFolder)
{
}

DesktopDockPreferences::DesktopDockPreferences(DesktopDock::Kind kind, const QString &ownFolder,
                                               const QDBusConnection &bus)
    : m_kind(kind)
    , m_ownFolder(ownFolder)
    , m_bus(bus)
{
}

DesktopDockPreferences::~DesktopDockPreferences() = default;

QDBusConnection DesktopDockPreferences::bus() const
{
    // A connection handed to the constructor wins; otherwise one is opened at the first need and
    // kept by this object.
    if (m_bus) {
        return *m_bus;
    }
    if (!m_ownBus) {
        m_ownBus = std::make_unique<OwnSessionBus>(QStringLiteral("dock-preferences"));
    }
    return m_ownBus->connection();
}

DesktopDock::Kind DesktopDockPreferences::kind() const
{
    if (!m_kind) {
        m_kind = DesktopDock::session();
    }
    return *m_kind;
}

DockPreferenceAccess &DesktopDockPreferences::current() const
{
    if (!m_current) {
        m_current = make(kind());
    }
    return *m_current;
}

std::unique_ptr<DockPreferenceAccess> DesktopDockPreferences::make(DesktopDock::Kind kind) const
{
    switch (kind) {
    case DesktopDock::Kind::none:
        // Leaves the switch for the plain DockPreferences at the end, the only backend given the
        // own folder.
        break;
    case DesktopDock::Kind::gnome:
        return std::make_unique<GnomeDockPreferences>();
    case DesktopDock::Kind::plasma:
        return std::make_unique<PlasmaDockPreferences>(PlasmaShellScripting(bus()));
    case DesktopDock::Kind::xfce:
        return std::make_unique<XfceDockPreferences>(bus());
    }
    return std::make_unique<DockPreferences>(m_ownFolder);
}

bool DesktopDockPreferences::unanswered() const
{
    // Asking current() creates the backend if it does not exist yet. The null test matters because
    // recorded() adds the map entry before it fills it.
    return current().unanswered()
        || std::any_of(m_others.cbegin(), m_others.cend(),
                       [](const auto &other) { return other.second && other.second->unanswered(); });
}

DockPreferenceAccess *DesktopDockPreferences::recorded(const QString &backend)
{
    const std::optional<DesktopDock::Kind> kind = DesktopDock::kindOf(backend);
    if (!kind) {
        return nullptr;
    }
    // The session's own kind is answered by this object itself, so no second backend is made for
    // the same dock.
    if (*kind == this->kind()) {
        return this;
    }
    // The reference points into the map, so the assignment below fills the entry and later calls
    // get the same backend. The returned pointer stays owned by this object.
    std::unique_ptr<DockPreferenceAccess> &other = m_others[*kind];
    if (!other) {
        other = make(*kind);
    }
    return other.get();
}
