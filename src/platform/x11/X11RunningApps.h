#pragma once

#include "platform/RunningAppsSource.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

class X11Connection;

// The running apps of an X11 desktop, read from the window manager's client list (EWMH).
// Each process with at least one regular window (normal type, shown in the taskbar) is one
// app, matched to its desktop entry by StartupWMClass or by the entry's file name against
// WM_CLASS. Works on the shared X connection, so it works whatever platform Qt runs on; without
// a reachable X server it lists nothing.
class X11RunningApps : public RunningAppsSource
{
    Q_OBJECT

public:
    // entryFolders: where desktop entries are looked up, most important first.
    // procRoot: the /proc tree the launch dates are read from.
    X11RunningApps(X11Connection &x, QStringList entryFolders, QString procRoot, QObject *parent = nullptr);
    ~X11RunningApps() override;

    QList<RunningApp> list() override;

    // One window of the window manager's client list, with what tells its app.
    struct ClientWindow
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
    };
    // The client list in the window manager's order, read in one round trip, less the windows
    // destroyed before they could be read; empty without a window manager.
    static QList<ClientWindow> clientWindows(X11Connection &x);
    bool isConnected() const;

    // When the process started, from its start time in <procRoot>/<pid>/stat and the boot time
    // in <procRoot>/stat; nothing when either cannot be read.
    static std::optional<QDateTime> launchDate(const QString &procRoot, qint32 pid);

private:
    class EntryIndex;

    X11Connection &m_x;
    QString m_procRoot;
    std::unique_ptr<EntryIndex> m_entries;
    uint32_t m_clientList = 0;
    bool m_connected = false;
    // A change of the client list is announced and not yet told.
    bool m_announcing = false;
};
