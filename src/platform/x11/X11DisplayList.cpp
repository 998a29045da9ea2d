#include "platform/x11/X11DisplayList.h"

#include "model/dock/DockStrut.h"
#include "platform/DisplayIdentity.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DisplayIdentity.h"
#include "platform/x11/X11Support.h"
#include "platform/x11/X11WindowControl.h"

#include <QGuiApplication>

namespace {

bool isBuiltIn(const QString &connector)
{
    // Laptop panels are wired to these connector types.
    for (const char *prefix : { "eDP", "LVDS", "DSI" }) {
        if (connector.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The struts as DockStruts, the older four-number form reserving each edge of the whole desktop.
QList<DockStrut> dockStruts(const QList<QList<uint32_t>> &struts, const QRect &desktop)
{
    QList<DockStrut> found;
    for (const QList<uint32_t> &strut : struts) {
        if (strut.size() == 12) {
            std::array<uint32_t, 12> values {};
            std::copy(strut.cbegin(), strut.cend(), values.begin());
            found.append(DockStrut::fromPartial(values));
        } else if (strut.size() == 4) {
            found.append(DockStrut::fromEdges(strut[0], strut[1], strut[2], strut[3], desktop));
        }
    }
    return found;
}

// Qt started while no output was lit, or after the last one went out, has one screen of its own
// with no connector behind it, and keeps it at the size it had then: none at all when it started
// so, and it tells nothing of the desktop's later sizes. The server still shows the whole desktop.
bool standsInForTheDesktop(const QScreen *screen)
{
    return QGuiApplication::screens().size() == 1 && X11DisplayIdentity::output(screen).name.isEmpty();
}

} // namespace

X11DisplayList::X11DisplayList(X11Connection &x, X11WindowControl &windows, QObject *parent)
    : DisplayList(parent)
    , m_x(x)
    , m_windows(windows)
{
    // Another program's panel came, went or reserves other room.
    m_windows.followReservations(this, [this] { Q_EMIT changed(); });
    if (x.isConnected()) {
        // RANDR resizes the root window, which Qt's stand-in screen does not follow.
        x.subscribe(XCB_CONFIGURE_NOTIFY, x.root(), this,
                    [this](const xcb_generic_event_t *) { Q_EMIT changed(); });
        x.selectEvents(x.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        m_watchingSize = true;
    }
    // Without a GUI application there are no Qt screens to follow.
    const auto *app = qobject_cast<const QGuiApplication *>(QCoreApplication::instance());
    if (!app) {
        return;
    }
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        Q_EMIT changed();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &DisplayList::changed);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &DisplayList::changed);
    for (QScreen *screen : QGuiApplication::screens()) {
        watch(screen);
    }
}

X11DisplayList::~X11DisplayList()
{
    if (m_watchingSize && m_x.isConnected()) {
        m_x.deselectEvents(m_x.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
}

void X11DisplayList::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &DisplayList::changed);
    connect(screen, &QScreen::availableGeometryChanged, this, &DisplayList::changed);
}

QList<DisplayInfo> X11DisplayList::displays() const
{
    // Qt's screens are the server's only when Qt runs on X11 itself.
    const bool onX11 = X11Support::qtConnection() && m_x.isConnected();
    // Other programs' reservations as the window list's watcher read them; until its first
    // reading, as the window manager sums them up for Qt's screens, the dock's own none yet.
    const std::optional<QList<QList<uint32_t>>> &reserved = m_windows.reservations();
    QRect desktop;
    QList<DockStrut> struts;
    if (onX11) {
        desktop = X11Support::desktopGeometry(m_x.connection(), m_x.screen());
        struts = dockStruts(reserved.value_or(QList<QList<uint32_t>>()), desktop);
    }

    QList<DisplayInfo> displays;
    for (QScreen *screen : QGuiApplication::screens()) {
        DisplayInfo display;
        display.id = screenID(screen);
        display.legacyId = legacyScreenID(screen);
        const QString product = QString(screen->manufacturer() + u' ' + screen->model()).trimmed();
        display.name = product.isEmpty() ? screen->name() : product;
        const bool wholeDesktop = onX11 && standsInForTheDesktop(screen);
        const QRect native = wholeDesktop ? desktop : X11Support::nativeGeometry(screen);
        display.geometry = wholeDesktop ? X11Support::toLogical(desktop) : screen->geometry();
        display.available = onX11 && (reserved || wholeDesktop)
            ? X11Support::toLogical(DockStrut::available(native, desktop, struts))
            : screen->availableGeometry();
        display.builtIn = isBuiltIn(X11DisplayIdentity::output(screen).name);
        display.refreshRate = screen->refreshRate() > 0 ? screen->refreshRate() : 60;
        display.screen = screen;
        displays.append(display);
    }
    return displays;
}
