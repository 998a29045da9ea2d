/*
 * Runs one xcb connection inside Qt's event loop and shares it among several receivers. Events
 * come in from the socket notifier or from xcb's own queue, gather in one pending list and go from
 * there to the subscriptions that match their type and window. Event masks are kept per window as
 * a list of requests, so that users of the same window do not cancel each other. Once the
 * connection breaks, what had already arrived is still delivered before the loss is announced.
 */
#include "platform/x11/X11Connection.h"

#include "platform/PlatformLog.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>

X11Connection::X11Connection(const QString &display, QObject *parent)
    : QObject(parent)
    , m_display(display)
{
    const QByteArray name = display.toLocal8Bit();
    // An empty name passes null, which makes xcb use the DISPLAY variable. The result is never
    // null, even on failure, so the error check is needed and the destructor can always
    // disconnect.
    m_connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &m_screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        qCInfo(lcX11) << "no X server: the desktop's windows, keys and pointer are not watched";
        m_lost = true;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The setup offers screens only as an iterator: for screen 2 it advances twice. Running out of
    // screens leaves nothing remaining, which is caught below.
    for (int i = 0; i < m_screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem <= 0) {
        qCWarning(lcX11) << "the X server has no screen" << m_screenNumber;
        m_lost = true;
        return;
    }
    m_screen = screens.data;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Connection::readEvents);
    // Waiting for a reply reads the events ahead of it off the socket into xcb's queue, where the
    // notifier does not see them; they are picked up at every turn of the event loop: before it
    // sleeps, and on a turn that does not sleep (processEvents() run over and over).
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &X11Connection::takeQueuedEvents);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, &X11Connection::takeQueuedEvents);
    }
}

X11Connection::~X11Connection()
{
    // Before the connection, whose descriptor it watches, is closed.
    delete m_notifier;
    m_pending.clear();
    if (m_ewmh) {
        xcb_ewmh_connection_wipe(m_ewmh.get());
    }
    xcb_disconnect(m_connection);
}

// Also notices a break that checkLost() has not handled yet, so this can turn false before lost()
// is emitted.
bool X11Connection::isConnected() const
{
    return !m_lost && !xcb_connection_has_error(m_connection);
}

// Sets the atoms up on first use, which waits for the server. The attempt is made once: after a
// failure later calls return null without asking again.
xcb_ewmh_connection_t *X11Connection::ewmh()
{
    if (!m_ewmhTried && isConnected()) {
        m_ewmhTried = true;
        // Held here until it is known to be usable, so that the member is set only for a complete
        // set of atoms that covers this connection's screen.
        auto ewmh = std::make_unique<xcb_ewmh_connection_t>();
        // The replies call frees the cookies and, on failure, wipes what it set up.
        if (xcb_ewmh_init_atoms_replies(ewmh.get(), xcb_ewmh_init_atoms(m_connection, ewmh.get()), nullptr)
            && m_screenNumber < ewmh->nb_screens) {
            m_ewmh = std::move(ewmh);
        } else {
            qCWarning(lcX11) << "could not intern the window manager hints' atoms";
        }
    }
    return m_ewmh && isConnected() ? m_ewmh.get() : nullptr;
}

void X11Connection::flush()
{
    if (isConnected()) {
        xcb_flush(m_connection);
    }
}

void X11Connection::subscribe(uint8_t type, xcb_window_t window, QObject *receiver, Handler handler)
{
    Q_ASSERT(receiver);
    const bool known = std::any_of(m_subscriptions.cbegin(), m_subscriptions.cend(),
                                   [receiver](const auto &s) { return s->receiver == receiver; });
    // The top bit of an event type marks events sent by another client; it is removed here and in
    // dispatch(), so both kinds match.
    m_subscriptions.append(std::make_shared<Subscription>(
        Subscription { uint8_t(type & 0x7f), window, receiver, std::move(handler) }));
    // One connection per receiver is enough, as it removes all of that receiver's subscriptions
    // together.
    if (!known) {
        connect(receiver, &QObject::destroyed, this, [this](QObject *gone) {
            // The stored pointer may have turned null before this signal arrives, so comparing
            // addresses alone would miss the entry.
            m_subscriptions.removeIf([gone](const auto &s) { return s->receiver == gone || !s->receiver; });
        });
    }
}

// Each call adds an entry, even for a mask already there. Two users selecting property changes on
// one window make two entries, and the events stop only when both have deselected.
void X11Connection::selectEvents(xcb_window_t window, uint32_t mask)
{
    m_masks[window].append(mask);
    applyMask(window);
}

void X11Connection::deselectEvents(xcb_window_t window, uint32_t mask)
{
    const auto found = m_masks.find(window);
    if (found == m_masks.end() || !found->removeOne(mask)) {
        return;
    }
    // Applied while the entry still exists: an emptied list sends a mask of no events, which
    // switches the window off at the server.
    applyMask(window);
    if (found->isEmpty()) {
        m_masks.erase(found);
    }
}

// Drops the bookkeeping without a request to the server, unlike deselectEvents(); the server's
// selection stays as it is.
void X11Connection::forgetWindow(xcb_window_t window)
{
    m_masks.remove(window);
}

void X11Connection::applyMask(xcb_window_t window)
{
    if (!isConnected()) {
        return;
    }
    // The server keeps a single mask per client and window, so the union of all parts has to be
    // sent each time.
    uint32_t mask = XCB_EVENT_MASK_NO_EVENT;
    for (const uint32_t part : m_masks.value(window)) {
        mask |= part;
    }
    // Replaces only this connection's selection on the window; other clients keep theirs.
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

xcb_window_t X11Connection::eventWindow(const xcb_generic_event_t *event)
{
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        // These events share the layout up to this field, so one cast serves them all.
        return reinterpret_cast<const xcb_key_press_event_t *>(event)->event;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        return reinterpret_cast<const xcb_focus_in_event_t *>(event)->event;
    // The structure events name the window whose selection reported them.
    case XCB_DESTROY_NOTIFY:
        return reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->event;
    case XCB_UNMAP_NOTIFY:
        return reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->event;
    case XCB_MAP_NOTIFY:
        return reinterpret_cast<const xcb_map_notify_event_t *>(event)->event;
    case XCB_REPARENT_NOTIFY:
        return reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->event;
    case XCB_CONFIGURE_NOTIFY:
        return reinterpret_cast<const xcb_configure_notify_event_t *>(event)->event;
    case XCB_PROPERTY_NOTIFY:
        return reinterpret_cast<const xcb_property_notify_event_t *>(event)->window;
    case XCB_CLIENT_MESSAGE:
        return reinterpret_cast<const xcb_client_message_event_t *>(event)->window;
    default:
        // Events of other types name no window here and reach only the subscriptions made for any
        // window.
        return XCB_NONE;
    }
}

// Empties the socket as well as the queue before the first handler runs, so handlers see the
// events in the order of arrival.
void X11Connection::readEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        m_pending.emplace_back(event, std::free);
    }
    dispatchPending();
}

void X11Connection::takeQueuedEvents()
{
    if (m_lost) {
        return;
    }
    // Takes only what xcb has already read and leaves the socket to the notifier.
    while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_connection)) {
        m_pending.emplace_back(event, std::free);
    }
    // Handed on from the event loop, not from inside its wait.
    const bool broke = xcb_connection_has_error(m_connection) != 0;
    // A broken connection is posted too, even with no events, because checkLost() runs at the end
    // of dispatching. The flag keeps one call in the queue at a time.
    if ((!m_pending.empty() || broke) && !m_dispatchPosted) {
        m_dispatchPosted = true;
        QMetaObject::invokeMethod(this, &X11Connection::dispatchPending, Qt::QueuedConnection);
    }
}

void X11Connection::dispatchPending()
{
    m_dispatchPosted = false;
    for (;;) {
        if (m_pending.empty() && !m_lost) {
            // Replies awaited by the handlers may have queued more.
            while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_connection)) {
                m_pending.emplace_back(event, std::free);
            }
        }
        if (m_pending.empty()) {
            // Reached only when nothing is pending, so events received before a break go out ahead
            // of lost().
            checkLost();
            return;
        }
        // Taken off first: a handler may run an event loop that dispatches the rest.
        const Event event = std::move(m_pending.front());
        m_pending.pop_front();
        dispatch(event.get());
    }
}

void X11Connection::dispatch(const xcb_generic_event_t *event)
{
    // Type 0 is an error: requests sent without waiting for a reply report their failures among
    // the events.
    const uint8_t type = event->response_type & 0x7f;
    if (type == 0) {
        const auto *error = reinterpret_cast<const xcb_generic_error_t *>(event);
        // Other programs' windows come and go between an event and a request about them: that is
        // no fault.
        if (error->error_code != XCB_WINDOW) {
            qCDebug(lcX11) << "X error" << error->error_code << "for request" << error->major_code << "."
                           << error->minor_code << "on resource" << error->resource_id;
        }
        return;
    }
    const xcb_window_t window = eventWindow(event);
    // Collected before any handler runs, since handlers may subscribe or destroy receivers and so
    // change the list being walked. The shared pointers keep a removed subscription alive until
    // the loop ends. The event itself is freed after dispatching, so a handler must copy what it
    // wants to keep.
    QList<std::shared_ptr<Subscription>> matching;
    for (const auto &subscription : std::as_const(m_subscriptions)) {
        if (subscription->type == type
            && (subscription->window == XCB_NONE || subscription->window == window)) {
            matching.append(subscription);
        }
    }
    for (const auto &subscription : std::as_const(matching)) {
        // An earlier handler may have destroyed the receiver.
        if (subscription->receiver) {
            subscription->handler(event);
        }
    }
}

void X11Connection::checkLost()
{
    if (m_lost || !xcb_connection_has_error(m_connection)) {
        return;
    }
    qCWarning(lcX11) << "lost the X server: the desktop's windows, keys and pointer are no longer watched";
    // Set before the signal, so that lost() is emitted once and receivers already find the
    // connection reported as gone.
    m_lost = true;
    // A closed socket stays readable, so an enabled notifier would fire on every turn of the event
    // loop.
    m_notifier->setEnabled(false);
    Q_EMIT lost();
}
