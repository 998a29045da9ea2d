#pragma once

#include "platform/WindowCapture.h"
#include "platform/x11/X11ClientList.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

class X11Connection;

// The window manager's client list with each window's frame and state, followed on a thread of
// its own (X11WatchThread) so that listing a thousand windows costs the main thread no wait for
// the X server. A window's place is read when it joins the list or what tells its app changes,
// when it or the frame the window manager put it in is moved, resized, shown or hidden, and when
// its frame extents, state or desktop change or the current desktop does; the windows to read in
// a turn together, in one round trip, the others not again. Each list that differs from the last
// goes to the main thread as `listed`, in the window manager's order, in the server's pixels.
// So do the room other programs' windows keep along the screen's edges (`reserved`) and whether
// the window manager lets windows be listed, switched and moved (`trusted`), each when first
// read and when it changes.
class X11WindowListWatcher : public QObject
{
    Q_OBJECT

public:
    X11WindowListWatcher();
    ~X11WindowListWatcher() override;

    // On the watcher's thread, with its connection: follows the windows from now on.
    void start(X11Connection &x);

Q_SIGNALS:
    void listed(const QList<CapturedWindow> &windows);
    // The struts of the listed windows that reserve room and belong to another process than
    // this one, in the window manager's order (X11ClientList::Window::strut).
    void reserved(const QList<QList<uint32_t>> &struts);
    void trusted(bool trusted);

private:
    void takeClients();
    // A listed window, or the frame of one, moved, showed, hid or went.
    void handleStructure(const xcb_generic_event_t *event);
    void markStale(xcb_window_t window);
    // Stops following the window's frame.
    void dropFrame(xcb_window_t window);
    // Finds the frames of the windows put in a frame since the last turn and follows them.
    void findFrames();
    void readLater();
    void read();
    void readTrust();

    X11Connection *m_x = nullptr;
    std::unique_ptr<X11ClientList> m_clients;
    // The listed windows as their app's facts were last taken, and what was read of their place
    // (nothing: gone, or not read yet).
    QHash<uint32_t, X11ClientList::Window> m_known;
    QHash<uint32_t, std::optional<CapturedWindow>> m_read;
    QSet<uint32_t> m_stale;
    bool m_allStale = false;
    bool m_readPosted = false;
    // The window manager's frame of each listed window that has one (the frame's top-level
    // window), both ways, and the windows whose frame is to be found.
    QHash<uint32_t, uint32_t> m_frames;
    QHash<uint32_t, uint32_t> m_framed;
    QSet<uint32_t> m_unframed;
    // The window properties whose change moves, shows or hides a window.
    QSet<xcb_atom_t> m_placeAtoms;
    xcb_atom_t m_currentDesktop = XCB_ATOM_NONE;
    xcb_atom_t m_supported = XCB_ATOM_NONE;
    std::optional<QList<CapturedWindow>> m_told;
    std::optional<QList<QList<uint32_t>>> m_toldReserved;
    std::optional<bool> m_toldTrusted;
};
