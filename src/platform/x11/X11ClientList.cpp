/*
 * Keeps a copy of the window manager's client list current from property notifications. The event
 * handler only marks the list or single windows stale and posts one reading; readStale() then
 * settles which windows are listed, reads the stale ones and rebuilds the list that windows()
 * hands out. The static read() functions do the asking and keep no state of their own: the one
 * taking window ids serves both the follower and a one-off reading of the whole list.
 */
#include "platform/x11/X11ClientList.h"

#include "platform/x11/X11Connection.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace {

using ClientPropertyReply = std::unique_ptr<xcb_get_property_reply_t, void (*)(void *)>;

// Waits for the reply and owns it, since xcb allocates replies with malloc. An error stored
// through the pointer belongs to the caller, who must free it; without the pointer a failure shows
// only as a null reply.
ClientPropertyReply clientProperty(xcb_connection_t *connection, xcb_get_property_cookie_t cookie,
                                   xcb_generic_error_t **error = nullptr)
{
    return ClientPropertyReply(xcb_get_property_reply(connection, cookie, error), std::free);
}

// The property's bytes, undecoded. A property the window does not have answers with format 0, so
// it ends up empty here just like a failed request.
QByteArray clientText(const xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 8) {
        return {};
    }
    const int length = xcb_get_property_value_length(reply);
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), std::max(length, 0));
}

// The value length is in bytes, so a full partial strut of 48 bytes gives 48 / 4 = 12 numbers. A
// property of another type or format counts as absent.
QList<uint32_t> clientCardinals(const xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_CARDINAL) {
        return {};
    }
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
    return QList<uint32_t>(values, values + xcb_get_property_value_length(reply) / 4);
}

} // namespace

X11ClientList::X11ClientList(X11Connection &x, QObject *parent)
    : QObject(parent)
    , m_x(x)
{
    xcb_ewmh_connection_t *const ewmh = m_x.ewmh();
    if (!ewmh) {
        return;
    }
    // Stays 0 when there are no EWMH atoms, which tells the destructor that no events were
    // selected.
    m_clientList = ewmh->_NET_CLIENT_LIST;
    m_watched = { ewmh->_NET_WM_PID,         ewmh->_NET_WM_WINDOW_TYPE,   ewmh->_NET_WM_STATE,
                  ewmh->_NET_WM_NAME,        XCB_ATOM_WM_CLASS,           XCB_ATOM_WM_NAME,
                  XCB_ATOM_WM_TRANSIENT_FOR, ewmh->_NET_WM_STRUT_PARTIAL, ewmh->_NET_WM_STRUT };
    // Subscribed for every window at once, because the windows to follow come and go; the handler
    // sorts out the root window and the listed ones itself.
    m_x.subscribe(XCB_PROPERTY_NOTIFY, XCB_NONE, this, [this](const xcb_generic_event_t *event) {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->window == m_x.root()) {
            // The window manager rewrites the list once for every window it takes or lets go:
            // the rewrites read together are read once, after them.
            if (notify->atom == m_clientList) {
                m_listStale = true;
                readLater();
            }
        } else if (m_watched.contains(notify->atom) && m_known.contains(notify->window)) {
            m_stale.insert(notify->window);
            readLater();
        }
    });
    // Selected before the first reading, so that a change to the list made in between still causes
    // another one.
    m_x.selectEvents(m_x.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    m_listStale = true;
    readLater();
}

X11ClientList::~X11ClientList()
{
    // On a lost connection there is no selection left to take back. Otherwise this gives up
    // exactly this object's share of the masks, as others may use the same connection.
    if (!m_x.isConnected() || !m_clientList) {
        return;
    }
    m_x.deselectEvents(m_x.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    for (const uint32_t window : std::as_const(m_order)) {
        m_x.deselectEvents(window, XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
}

// However many notifications arrive before the reading runs, one call is queued: five changed
// titles and a new list still make a single readStale().
void X11ClientList::readLater()
{
    if (!m_readPosted) {
        m_readPosted = true;
        QMetaObject::invokeMethod(this, &X11ClientList::readStale, Qt::QueuedConnection);
    }
}

void X11ClientList::readStale()
{
    // Cleared before anything is read, so that a change reported from here on can post the next
    // reading.
    m_readPosted = false;
    xcb_ewmh_connection_t *const ewmh = m_x.isConnected() ? m_x.ewmh() : nullptr;
    if (!ewmh) {
        return;
    }
    bool changed = false;
    if (m_listStale) {
        m_listStale = false;
        // Stays empty when the request fails, for example after the window manager has quit; the
        // comparison below then drops every window known so far.
        QList<uint32_t> order;
        xcb_ewmh_get_windows_reply_t clients {};
        if (xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, m_x.screenNumber()), &clients,
                                           nullptr)) {
            order = QList<uint32_t>(clients.windows, clients.windows + clients.windows_len);
            xcb_ewmh_get_windows_reply_wipe(&clients);
        }
        if (order != m_order) {
            changed = true;
            // Going from windows A, B to B, C stops following A and forgets it, keeps what is
            // known of B, and marks C alone to be read. A mere change of order reads no window
            // again but still counts as a change.
            const QSet<uint32_t> listed(order.cbegin(), order.cend());
            for (auto known = m_known.begin(); known != m_known.end();) {
                if (listed.contains(known.key())) {
                    ++known;
                } else {
                    // A window can leave the list and live on, so its events have to be turned off
                    // explicitly.
                    m_x.deselectEvents(known.key(), XCB_EVENT_MASK_PROPERTY_CHANGE);
                    known = m_known.erase(known);
                }
            }
            for (const uint32_t window : listed) {
                if (!m_known.contains(window)) {
                    // Its changes are followed from before it is read, so that none goes unseen.
                    m_x.selectEvents(window, XCB_EVENT_MASK_PROPERTY_CHANGE);
                    // An entry without a value until the reading below fills it in; it must exist
                    // already, since only known windows are read.
                    m_known.insert(window, std::nullopt);
                    m_stale.insert(window);
                }
            }
            m_order = std::move(order);
        }
    }

    // A window marked stale may have left the list since; reading it would put it back into the
    // known windows.
    QList<uint32_t> reading;
    for (const uint32_t window : std::as_const(m_stale)) {
        if (m_known.contains(window)) {
            reading.append(window);
        }
    }
    m_stale.clear();
    // The answers match the windows by index, with an empty entry for one that is gone.
    const QList<std::optional<Window>> read = X11ClientList::read(m_x, reading);
    for (qsizetype i = 0; i < reading.size(); ++i) {
        std::optional<Window> &known = m_known[reading.at(i)];
        // A notification does not mean a new value: a title set again to the same text ends here
        // without a signal.
        if (known != read.at(i)) {
            known = read.at(i);
            changed = true;
        }
    }
    // The first reading is announced even if it found nothing, so that listeners can tell an empty
    // list from one not read yet.
    if (!changed && m_readOnce) {
        return;
    }
    m_readOnce = true;
    // Rebuilt from the order, since the hash has none. Windows that were gone when read stay known
    // but are left out.
    m_windows.clear();
    m_windows.reserve(m_order.size());
    for (const uint32_t window : std::as_const(m_order)) {
        const auto known = m_known.constFind(window);
        if (known != m_known.constEnd() && known->has_value()) {
            m_windows.append(**known);
        }
    }
    Q_EMIT this->changed();
}

QList<X11ClientList::Window> X11ClientList::read(X11Connection &x)
{
    xcb_ewmh_connection_t *const ewmh = x.isConnected() ? x.ewmh() : nullptr;
    if (!ewmh) {
        return {};
    }
    xcb_ewmh_get_windows_reply_t clients {};
    if (!xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, x.screenNumber()), &clients,
                                        nullptr)) {
        // No EWMH window manager runs, or the server is gone.
        return {};
    }
    // Copied before the wipe, which frees the array the reply points to.
    const QList<uint32_t> windows(clients.windows, clients.windows + clients.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&clients);
    QList<Window> found;
    found.reserve(windows.size());
    for (const std::optional<Window> &window : read(x, windows)) {
        if (window) {
            found.append(*window);
        }
    }
    return found;
}

QList<std::optional<X11ClientList::Window>> X11ClientList::read(X11Connection &x,
                                                                const QList<uint32_t> &windows)
{
    xcb_ewmh_connection_t *const ewmh = x.isConnected() ? x.ewmh() : nullptr;
    if (!ewmh || windows.isEmpty()) {
        // One empty entry for each window asked for, so callers may index the result by their own
        // list even without a connection.
        return QList<std::optional<Window>>(windows.size());
    }
    xcb_connection_t *const connection = x.connection();

    // Every request is sent before the first reply is awaited: one round trip in all.
    struct Cookies
    {
        xcb_get_property_cookie_t pid, type, state, netName, wmClass, wmName, transient, strutPartial, strut;
    };
    QList<Cookies> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        // Lengths are in units of four bytes: 256 caps a text at 1024 bytes, while 12 and 4 fit
        // the two struts exactly. WM_NAME is asked for with any type because its encoding is told
        // by the type that comes back.
        cookies.append(Cookies {
            xcb_ewmh_get_wm_pid(ewmh, window),
            xcb_ewmh_get_wm_window_type(ewmh, window),
            xcb_ewmh_get_wm_state(ewmh, window),
            xcb_ewmh_get_wm_name(ewmh, window),
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
            xcb_get_property(connection, 0, window, ewmh->_NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 0, 12),
            xcb_get_property(connection, 0, window, ewmh->_NET_WM_STRUT, XCB_ATOM_CARDINAL, 0, 4),
        });
    }

    // The types that may decide in the loop below; a type not among them is passed over in favour
    // of the window's next one.
    const xcb_atom_t knownTypes[] = {
        ewmh->_NET_WM_WINDOW_TYPE_DESKTOP,      ewmh->_NET_WM_WINDOW_TYPE_DOCK,
        ewmh->_NET_WM_WINDOW_TYPE_TOOLBAR,      ewmh->_NET_WM_WINDOW_TYPE_MENU,
        ewmh->_NET_WM_WINDOW_TYPE_UTILITY,      ewmh->_NET_WM_WINDOW_TYPE_SPLASH,
        ewmh->_NET_WM_WINDOW_TYPE_DIALOG,       ewmh->_NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
        ewmh->_NET_WM_WINDOW_TYPE_POPUP_MENU,   ewmh->_NET_WM_WINDOW_TYPE_TOOLTIP,
        ewmh->_NET_WM_WINDOW_TYPE_NOTIFICATION, ewmh->_NET_WM_WINDOW_TYPE_COMBO,
        ewmh->_NET_WM_WINDOW_TYPE_DND,          ewmh->_NET_WM_WINDOW_TYPE_NORMAL,
    };

    QList<std::optional<Window>> facts;
    facts.reserve(windows.size());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const Cookies &cookie = cookies.at(i);
        Window window;
        window.window = windows.at(i);

        uint32_t pid = 0;
        // A process id that does not fit the signed field is dropped, leaving 0 as for a window
        // that names none.
        if (xcb_ewmh_get_wm_pid_reply(ewmh, cookie.pid, &pid, nullptr)
            && pid <= uint32_t(std::numeric_limits<qint32>::max())) {
            window.pid = static_cast<qint32>(pid);
        }

        // A window without a type is normal unless it is transient for another (a dialog).
        std::optional<bool> normalType;
        xcb_ewmh_get_atoms_reply_t types {};
        if (xcb_ewmh_get_wm_window_type_reply(ewmh, cookie.type, &types, nullptr)) {
            // Types come in order of preference; the first one we know decides.
            for (uint32_t t = 0; t < types.atoms_len && !normalType; ++t) {
                // An unlisted type followed by NORMAL gives true; DOCK followed by NORMAL gives
                // false, as the dock type comes first. If no type is known the value stays unset
                // and transience decides.
                if (std::find(std::begin(knownTypes), std::end(knownTypes), types.atoms[t])
                    != std::end(knownTypes)) {
                    normalType = types.atoms[t] == ewmh->_NET_WM_WINDOW_TYPE_NORMAL;
                }
            }
            xcb_ewmh_get_atoms_reply_wipe(&types);
        }

        bool skipTaskbar = false;
        xcb_ewmh_get_atoms_reply_t states {};
        if (xcb_ewmh_get_wm_state_reply(ewmh, cookie.state, &states, nullptr)) {
            skipTaskbar
                = std::find(states.atoms, states.atoms + states.atoms_len, ewmh->_NET_WM_STATE_SKIP_TASKBAR)
                != states.atoms + states.atoms_len;
            xcb_ewmh_get_atoms_reply_wipe(&states);
        }

        xcb_ewmh_get_utf8_strings_reply_t netName {};
        // An empty _NET_WM_NAME already makes the title readable, yet WM_NAME is still tried below
        // for a better text.
        if (xcb_ewmh_get_wm_name_reply(ewmh, cookie.netName, &netName, nullptr)) {
            window.title = QString::fromUtf8(netName.strings, netName.strings_len);
            window.titleReadable = true;
            xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
        }

        xcb_generic_error_t *classError = nullptr;
        // Of the replies read here, this one also tells whether the window still exists, so its
        // error is kept.
        const ClientPropertyReply wmClass = clientProperty(connection, cookie.wmClass, &classError);
        // Windows closing at once are destroyed before the window manager has taken them all off
        // its list: such a window answers that it is no more, and is no window to list.
        const bool gone = classError && classError->error_code == XCB_WINDOW;
        std::free(classError);
        // WM_CLASS holds two strings, each ended by a zero byte: "xterm\0XTerm\0" splits into
        // "xterm", "XTerm" and an empty rest. A missing part yields an empty string.
        const QList<QByteArray> classParts = clientText(wmClass.get()).split('\0');
        window.instance = QString::fromLatin1(classParts.value(0));
        window.className = QString::fromLatin1(classParts.value(1));

        const ClientPropertyReply wmName = clientProperty(connection, cookie.wmName);
        if (window.title.isEmpty() && wmName && wmName->format == 8) {
            const QByteArray bytes = clientText(wmName.get());
            window.title
                = wmName->type == ewmh->UTF8_STRING ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
            window.titleReadable = true;
        }

        const ClientPropertyReply transient = clientProperty(connection, cookie.transient);
        // Only the presence of a window id of four bytes counts, not which window it names.
        const bool isTransient
            = transient && transient->format == 32 && xcb_get_property_value_length(transient.get()) >= 4;

        const ClientPropertyReply strutPartial = clientProperty(connection, cookie.strutPartial);
        const ClientPropertyReply strut = clientProperty(connection, cookie.strut);
        window.strut = clientCardinals(strutPartial.get());
        // Anything but the full twelve numbers falls back to the older property, and anything but
        // four there means no strut, so readers meet a size of 12, 4 or 0.
        if (window.strut.size() != 12) {
            window.strut = clientCardinals(strut.get());
            if (window.strut.size() != 4) {
                window.strut.clear();
            }
        }

        // An explicit type outweighs transience: a transient window typed NORMAL is still regular,
        // unless it asks to be kept off the taskbar.
        window.regular = normalType.value_or(!isTransient) && !skipTaskbar;
        // Decided only after all the window's replies have been taken, because xcb holds on to
        // replies nobody collects.
        facts.append(gone ? std::nullopt : std::optional(window));
    }
    return facts;
}
