#include "platform/x11/X11KeyboardGrab.h"

#include "platform/PlatformLog.h"
#include "platform/x11/X11Support.h"

#include <QCoreApplication>
#include <xcb/xcb_keysyms.h>

namespace {

constexpr xcb_keysym_t escapeKeysym = 0xff1b;

} // namespace

X11KeyboardGrab::X11KeyboardGrab(QObject *parent)
    : KeyboardGrab(parent)
{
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
    m_connection = X11Support::qtConnection();
    if (!m_connection) {
        return false;
    }
    const auto cookie = xcb_grab_keyboard(m_connection, 0, X11Support::rootWindow(m_connection), XCB_CURRENT_TIME,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    const auto answer = X11Support::reply(xcb_grab_keyboard_reply(m_connection, cookie, nullptr));
    if (!answer || answer->status != XCB_GRAB_STATUS_SUCCESS) {
        qCInfo(lcPlatform) << "keyboard grab refused, status" << (answer ? int(answer->status) : -1);
        return false;
    }
    // The keyboard map can change between locks, so Escape's key codes are looked up each time.
    m_escape.clear();
    if (xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection)) {
        if (const auto codes = X11Support::reply(xcb_key_symbols_get_keycode(symbols, escapeKeysym))) {
            for (const xcb_keycode_t *code = codes.get(); *code != XCB_NO_SYMBOL; ++code) {
                m_escape.append(*code);
            }
        }
        xcb_key_symbols_free(symbols);
    }
    m_held = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void X11KeyboardGrab::release()
{
    if (!m_held) {
        return;
    }
    m_held = false;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

bool X11KeyboardGrab::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_held || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
        return false;
    }
    if (type == XCB_KEY_PRESS && m_escape.contains(reinterpret_cast<const xcb_key_press_event_t *>(event)->detail)) {
        // Ended after this event, as the grab must not be released from inside its handling.
        QMetaObject::invokeMethod(this, &KeyboardGrab::escapePressed, Qt::QueuedConnection);
    }
    // Keys typed while cleaning reach no window of this program either.
    return true;
}
