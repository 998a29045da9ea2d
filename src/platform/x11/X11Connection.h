#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

class QSocketNotifier;

// The program's one connection to the X server for its desktop facilities (hot keys, the
// pointer, full-screen windows, running apps, window activation, struts, the compositor). Its
// events are read in one place and handed to the facilities that asked for their type (and
// window); the event masks the facilities select on a window are merged, so one facility never
// takes away what another asked for. Qt keeps its own connection for its windows.
class X11Connection : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const xcb_generic_event_t *)>;

    // display: the X display to connect to; empty means $DISPLAY.
    explicit X11Connection(const QString &display = {}, QObject *parent = nullptr);
    ~X11Connection() override;

    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    // The display as it was given: empty for $DISPLAY's.
    const QString &display() const { return m_display; }
    // Open and not broken. The other calls need it.
    bool isConnected() const;
    xcb_connection_t *connection() const { return m_connection; }
    int screenNumber() const { return m_screenNumber; }
    const xcb_screen_t *screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen ? m_screen->root : xcb_window_t(XCB_NONE); }
    // The EWMH atoms, interned on first use; null when that failed.
    xcb_ewmh_connection_t *ewmh();
    void flush();

    // Hands `handler` every event of `type` (the response type without the bit that marks events
    // sent by other clients) that is about `window` (any window for XCB_NONE; extension events
    // carry no window this reads), until `receiver` is destroyed.
    void subscribe(uint8_t type, xcb_window_t window, QObject *receiver, Handler handler);
    // Asks the server for `mask`'s events on `window`, on top of what others asked for there.
    void selectEvents(xcb_window_t window, uint32_t mask);
    // Takes back one earlier selectEvents(window, mask).
    void deselectEvents(xcb_window_t window, uint32_t mask);
    // The window was destroyed: drops what was selected on it without asking the server, where
    // the window is no more.
    void forgetWindow(xcb_window_t window);

    // The window an event is about, for the core events that name one; XCB_NONE otherwise.
    static xcb_window_t eventWindow(const xcb_generic_event_t *event);

Q_SIGNALS:
    // The server went away or the connection broke: nothing more arrives.
    void lost();

private:
    struct Subscription
    {
        uint8_t type;
        xcb_window_t window;
        QPointer<QObject> receiver;
        Handler handler;
    };
    using Event = std::unique_ptr<xcb_generic_event_t, void (*)(void *)>;

    void readEvents();
    void takeQueuedEvents();
    void dispatchPending();
    void dispatch(const xcb_generic_event_t *event);
    void applyMask(xcb_window_t window);
    void checkLost();

    QString m_display;
    xcb_connection_t *m_connection = nullptr;
    int m_screenNumber = 0;
    const xcb_screen_t *m_screen = nullptr;
    std::unique_ptr<xcb_ewmh_connection_t> m_ewmh;
    bool m_ewmhTried = false;
    QSocketNotifier *m_notifier = nullptr;
    bool m_lost = false;
    QList<std::shared_ptr<Subscription>> m_subscriptions;
    // What each facility selected on a window, one entry per selectEvents call.
    QHash<xcb_window_t, QList<uint32_t>> m_masks;
    // Events read but not yet handed on, oldest first.
    std::deque<Event> m_pending;
    bool m_dispatchPosted = false;
};
