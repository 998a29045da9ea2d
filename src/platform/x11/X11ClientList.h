#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

class X11Connection;

// The window manager's client list (EWMH) and what tells each window's app and the room it
// reserves along the screen's edges, followed on one connection: a window is read when it joins
// the list or one of those properties changes, all the windows to read in a turn of the event
// loop together, in one round trip; the others are not read again. Made for a watcher on a thread
// of its own (X11WatchThread), where the waits for the server hold up nothing else.
class X11ClientList : public QObject
{
    Q_OBJECT

public:
    // One window of the client list, with what tells its app.
    struct Window
    {
        uint32_t window = 0;
        qint32 pid = 0;
        // A normal window shown in the taskbar.
        bool regular = false;
        // WM_CLASS.
        QString instance;
        QString className;
        // _NET_WM_NAME, else WM_NAME.
        QString title;
        // Whether either could be read as text; an empty title is still a title.
        bool titleReadable = false;
        // The room the window keeps other windows out of along the screen's edges, in the
        // server's pixels: the twelve numbers of _NET_WM_STRUT_PARTIAL, else the four of the
        // older _NET_WM_STRUT; empty when it keeps none.
        QList<uint32_t> strut;

        bool operator==(const Window &) const = default;
    };

    // Follows the list from now on; the first reading comes after this turn of the event loop,
    // and is told even when the list is empty. Without a window manager the list stays empty.
    explicit X11ClientList(X11Connection &x, QObject *parent = nullptr);
    ~X11ClientList() override;

    // The windows as last read, in the window manager's order, less those destroyed before they
    // could be read.
    const QList<Window> &windows() const { return m_windows; }

    // The client list in the window manager's order, read now in one round trip, less the
    // windows destroyed before they could be read; empty without a window manager.
    static QList<Window> read(X11Connection &x);
    // The windows given, read together in one round trip, in their order; nothing for a window
    // that is gone.
    static QList<std::optional<Window>> read(X11Connection &x, const QList<uint32_t> &windows);

Q_SIGNALS:
    // A reading changed the list or a window on it.
    void changed();

private:
    void readLater();
    void readStale();

    X11Connection &m_x;
    uint32_t m_clientList = 0;
    // The properties a window is read again for.
    QSet<uint32_t> m_watched;
    // The list's windows in its order, and what was read of each (nothing: gone).
    QList<uint32_t> m_order;
    QHash<uint32_t, std::optional<Window>> m_known;
    QList<Window> m_windows;
    // What a change asked to be read at the next reading.
    bool m_listStale = false;
    QSet<uint32_t> m_stale;
    bool m_readPosted = false;
    bool m_readOnce = false;
};
