#include "platform/x11/X11KeyboardGrab.h"

#include "platform/PlatformLog.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"

#include <xcb/xcb_keysyms.h>

namespace {

constexpr xcb_keysym_t escapeKeysym = 0xff1b;

} // namespace

X11KeyboardGrab::X11KeyboardGrab(X11Connection &x11, QObject *parent)
    : KeyboardGrab(parent)
    , m_x11(x11)
{
    // A grab sends the keys to this connection whatever was selected; only Escape matters.
    m_x11.subscribe(XCB_KEY_PRESS, XCB_NONE, this,
                    [this](const xcb_generic_event_t *event) { keyPressed(event); });
}

X11KeyboardGrab::~X11KeyboardGrab()
{
    release();
}

bool X11KeyboardGrab::grab()
{
    if (m_held) {
        return true;
    }
    if (!m_x11.isConnected()) {
        return false;
    }
    xcb_connection_t *connection = m_x11.connection();
    const auto cookie = xcb_grab_keyboard(connection, 0, m_x11.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC);
    const auto answer = X11Support::reply(xcb_grab_keyboard_reply(connection, cookie, nullptr));
    if (!answer || answer->status != XCB_GRAB_STATUS_SUCCESS) {
        qCInfo(lcPlatform) << "keyboard grab refused, status" << (answer ? int(answer->status) : -1);
        return false;
    }
    // The keyboard map can change between locks, so Escape's key codes are looked up each time.
    m_escape.clear();
    if (xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection)) {
        if (const auto codes = X11Support::reply(xcb_key_symbols_get_keycode(symbols, escapeKeysym))) {
            for (const xcb_keycode_t *code = codes.get(); *code != XCB_NO_SYMBOL; ++code) {
                m_escape.append(*code);
            }
        }
        xcb_key_symbols_free(symbols);
    }
    m_held = true;
    return true;
}

void X11KeyboardGrab::release()
{
    if (!m_held) {
        return;
    }
    m_held = false;
    if (m_x11.isConnected()) {
        xcb_ungrab_keyboard(m_x11.connection(), XCB_CURRENT_TIME);
        m_x11.flush();
    }
}

void X11KeyboardGrab::keyPressed(const xcb_generic_event_t *event)
{
    if (m_held && m_escape.contains(reinterpret_cast<const xcb_key_press_event_t *>(event)->detail)) {
        // Ended after this event, as the grab must not be released from inside its handling.
        QMetaObject::invokeMethod(this, &KeyboardGrab::escapePressed, Qt::QueuedConnection);
    }
}
