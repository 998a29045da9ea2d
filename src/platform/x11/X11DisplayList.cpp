#include "platform/x11/X11DisplayList.h"

#include "model/dock/DockStrut.h"
#include "platform/DisplayIdentity.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DisplayIdentity.h"
#include "platform/x11/X11Support.h"

#include <QCoreApplication>
#include <QGuiApplication>

using X11Support::reply;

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

QList<uint32_t> cardinals(xcb_connection_t *c, xcb_get_property_cookie_t cookie)
{
    const auto property = reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!property || property->format != 32 || property->type != XCB_ATOM_CARDINAL) {
        return {};
    }
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(property.get()));
    return QList<uint32_t>(data, data + xcb_get_property_value_length(property.get()) / 4);
}

// The reservations of every managed window that is not one of ours, in the server's pixels.
QList<DockStrut> foreignStruts(xcb_connection_t *c, xcb_window_t root, const QRect &desktop)
{
    const xcb_atom_t clientList = X11Support::atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = X11Support::atom(c, "_NET_WM_PID");
    const xcb_atom_t partialAtom = X11Support::atom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t strutAtom = X11Support::atom(c, "_NET_WM_STRUT");
    const auto list = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (!list || list->type != XCB_ATOM_WINDOW || list->format != 32) {
        return {};
    }
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;

    struct Pending
    {
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t partial;
        xcb_get_property_cookie_t strut;
    };
    QList<Pending> pending;
    pending.reserve(count);
    for (int i = 0; i < count; ++i) {
        pending.append({ xcb_get_property(c, 0, windows[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                         xcb_get_property(c, 0, windows[i], partialAtom, XCB_ATOM_CARDINAL, 0, 12),
                         xcb_get_property(c, 0, windows[i], strutAtom, XCB_ATOM_CARDINAL, 0, 4) });
    }
    const auto ownPid = uint32_t(QCoreApplication::applicationPid());
    QList<DockStrut> struts;
    for (const Pending &p : pending) {
        const QList<uint32_t> pid = cardinals(c, p.pid);
        const QList<uint32_t> partial = cardinals(c, p.partial);
        const QList<uint32_t> strut = cardinals(c, p.strut);
        if (!pid.isEmpty() && pid.first() == ownPid) {
            continue;
        }
        if (partial.size() == 12) {
            std::array<uint32_t, 12> values {};
            std::copy(partial.cbegin(), partial.cend(), values.begin());
            struts.append(DockStrut::fromPartial(values));
        } else if (strut.size() == 4) {
            struts.append(DockStrut::fromEdges(strut[0], strut[1], strut[2], strut[3], desktop));
        }
    }
    return struts;
}

// Qt started while no output was lit, or after the last one went out, has one screen of its own
// with no connector behind it, and keeps it at the size it had then: none at all when it started
// so, and it tells nothing of the desktop's later sizes. The server still shows the whole desktop.
bool standsInForTheDesktop(const QScreen *screen)
{
    return QGuiApplication::screens().size() == 1 && X11DisplayIdentity::output(screen).name.isEmpty();
}

} // namespace

X11DisplayList::X11DisplayList(X11Connection &x, QObject *parent)
    : DisplayList(parent)
    , m_x(x)
{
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
    QRect desktop;
    QList<DockStrut> struts;
    if (onX11) {
        desktop = X11Support::desktopGeometry(m_x.connection(), m_x.screen());
        struts = foreignStruts(m_x.connection(), m_x.root(), desktop);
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
        display.available = onX11 ? X11Support::toLogical(DockStrut::available(native, desktop, struts))
                                  : screen->availableGeometry();
        display.builtIn = isBuiltIn(X11DisplayIdentity::output(screen).name);
        display.refreshRate = screen->refreshRate() > 0 ? screen->refreshRate() : 60;
        display.screen = screen;
        displays.append(display);
    }
    return displays;
}
