/*
 * Claims shortcuts from the X server and reports their presses by id. add() turns a shortcut into
 * a keycode and modifier bits, grabs that key once for each lock state and records it in m_grabs;
 * keyPressed() looks presses up there, and clear() gives the grabs back. Keyboard supplies the
 * keysym table and the Num Lock bit, and is refreshed when the server reports a new mapping.
 * Without a connection at construction no Keyboard is made and add() returns false.
 */
#include "platform/x11/X11HotKeys.h"

#include "model/shell/KeyTable.h"
#include "platform/PlatformLog.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Support.h"

#include <QTimer>
#include <xcb/xcb_keysyms.h>

using X11Support::reply;

namespace {

constexpr quint32 numLockKeysym = 0xff7f;
constexpr quint16 shortcutModifiers = KeyTable::XModifier::shift | KeyTable::XModifier::control
    | KeyTable::XModifier::alt | KeyTable::XModifier::super;

} // namespace

// The keyboard's mapping as the grabs need it: keysyms to keycodes and the Num Lock bit.
struct X11HotKeys::Keyboard
{
    xcb_connection_t *connection = nullptr;
    xcb_key_symbols_t *symbols = nullptr;
    quint16 numLock = 0;

    explicit Keyboard(xcb_connection_t *c)
        : connection(c)
        , symbols(xcb_key_symbols_alloc(c))
    {
        findNumLock();
    }
    ~Keyboard()
    {
        if (symbols) {
            xcb_key_symbols_free(symbols);
        }
    }
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    // The modifier bit Num Lock sets on this keyboard.
    void findNumLock()
    {
        // The reply is eight rows of keycodes_per_modifier codes, one row for each modifier, with
        // 0 in unused slots. With 2 codes a row, a Num Lock key found at index 8 or 9 lies in row
        // 4 and gives 1 << 4, or 16. The value stays 0 when no row holds the key, and
        // lockVariants() then leaves Num Lock out.
        numLock = 0;
        const auto mapping = reply(
            xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
        if (!mapping || !symbols) {
            return;
        }
        const auto keycodes = reply(xcb_key_symbols_get_keycode(symbols, numLockKeysym));
        if (!keycodes) {
            return;
        }
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                for (const xcb_keycode_t *k = keycodes.get(); code != 0 && *k != XCB_NO_SYMBOL; ++k) {
                    if (*k == code) {
                        numLock = quint16(1u << modifier);
                        return;
                    }
                }
            }
        }
    }
};

X11HotKeys::X11HotKeys(X11Connection &x, QObject *parent)
    : HotKeys(parent)
    , m_x(x)
{
    if (!m_x.isConnected()) {
        qCInfo(lcX11) << "no X server: global hot keys are off";
        return;
    }
    // Made before the subscriptions, as the mapping handler uses it without a check.
    m_keyboard = std::make_unique<Keyboard>(m_x.connection());
    m_x.subscribe(XCB_KEY_PRESS, m_x.root(), this, [this](const xcb_generic_event_t *event) {
        keyPressed(reinterpret_cast<const xcb_key_press_event_t *>(event));
    });
    m_x.subscribe(XCB_MAPPING_NOTIFY, XCB_NONE, this, [this](const xcb_generic_event_t *event) {
        auto *notify = const_cast<xcb_mapping_notify_event_t *>(
            reinterpret_cast<const xcb_mapping_notify_event_t *>(event));
        xcb_refresh_keyboard_mapping(m_keyboard->symbols, notify);
        m_keyboard->findNumLock();
    });
}

X11HotKeys::~X11HotKeys()
{
    // The grabs belong to the shared connection and would otherwise last as long as it does.
    clear();
}

bool X11HotKeys::isUsable() const
{
    return m_keyboard && m_keyboard->symbols && m_x.isConnected();
}

QList<quint16> X11HotKeys::lockVariants() const
{
    // A grab matches the exact modifier state, so each mix of locks needs its own. With Caps Lock
    // as 2 and Num Lock as 16 the list is 0, 2, 16 and 18.
    QList<quint16> variants { 0, KeyTable::XModifier::lock };
    if (m_keyboard->numLock != 0) {
        variants.append({ m_keyboard->numLock, quint16(m_keyboard->numLock | KeyTable::XModifier::lock) });
    }
    return variants;
}

bool X11HotKeys::add(int id, const Shortcut &shortcut)
{
    if (!isUsable()) {
        return false;
    }
    const std::optional<quint32> keysym = KeyTable::keysym(shortcut.key);
    if (!keysym) {
        return false;
    }
    const auto keycodes = reply(xcb_key_symbols_get_keycode(m_keyboard->symbols, *keysym));
    if (!keycodes || keycodes.get()[0] == XCB_NO_SYMBOL) {
        return false;
    }
    const xcb_keycode_t keycode = keycodes.get()[0];
    const quint16 modifiers = KeyTable::xModifiers(shortcut.modifiers);

    QList<xcb_void_cookie_t> cookies;
    const QList<quint16> variants = lockVariants();
    for (const quint16 variant : variants) {
        // Sent together and checked afterwards, so that up to four grabs do not each wait for the
        // server. cookies and variants share their order.
        cookies.append(xcb_grab_key_checked(m_x.connection(), 1, m_x.root(), modifiers | variant, keycode,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool refused = false;
    QList<quint16> granted;
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        if (const auto error = reply(xcb_request_check(m_x.connection(), cookies.at(i)))) {
            refused = true;
        } else {
            granted.append(variants.at(i));
        }
    }
    if (refused) {
        // Half a shortcut would work only with some locks on: give back what was taken.
        for (const quint16 variant : std::as_const(granted)) {
            xcb_ungrab_key(m_x.connection(), keycode, m_x.root(), modifiers | variant);
        }
        // Ungrabs have no reply to wait for, so they could sit in the output buffer without this.
        xcb_flush(m_x.connection());
        return false;
    }
    m_grabs.append({ id, keycode, modifiers });
    return true;
}

void X11HotKeys::clear()
{
    if (!isUsable()) {
        m_grabs.clear();
        return;
    }
    const QList<quint16> variants = lockVariants();
    for (const Grab &grab : std::as_const(m_grabs)) {
        for (const quint16 variant : variants) {
            xcb_ungrab_key(m_x.connection(), grab.keycode, m_x.root(), grab.modifiers | variant);
        }
    }
    m_grabs.clear();
    xcb_flush(m_x.connection());
}

void X11HotKeys::keyPressed(const xcb_key_press_event_t *press)
{
    // Drops the lock bits, as m_grabs holds the shortcut without them: Control as 4 with Num Lock
    // as 16 arrives as 20 and is compared as 4.
    const quint16 modifiers = press->state & shortcutModifiers;
    for (const Grab &grab : std::as_const(m_grabs)) {
        if (grab.keycode == press->detail && grab.modifiers == modifiers) {
            // The grab holds the keyboard until the key is released; let go now, so that a
            // window opened for the key can take the keyboard.
            xcb_ungrab_keyboard(m_x.connection(), press->time);
            m_x.flush();
            const int id = grab.id;
            // Emitted from the event loop once this handler has returned, so a receiver may call
            // clear() without upsetting the loop over m_grabs. The id is copied because the grab
            // may be gone by then.
            QTimer::singleShot(0, this, [this, id] { Q_EMIT pressed(id); });
            return;
        }
    }
}
