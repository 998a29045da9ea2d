#pragma once

#include "platform/RunningAppsSource.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class X11Connection;
class X11WatchThread;

// The running apps of an X11 desktop, read from the window manager's client list (EWMH) as
// X11RunningAppsWatcher tells them. The watcher reads the windows on a connection and thread of
// its own, only those that are new or changed, so windows that many programs open at once cost
// the main thread no wait for the X server; list() gives the apps as last read. Needs the shared
// X connection only to learn whether the server is there; without one it lists nothing.
class X11RunningApps : public RunningAppsSource
{
    Q_OBJECT

public:
    // entryFolders: where desktop entries are looked up, most important first.
    // procRoot: the /proc tree the launch dates are read from.
    X11RunningApps(X11Connection &x, QStringList entryFolders, QString procRoot, QObject *parent = nullptr);
    ~X11RunningApps() override;

    QList<RunningApp> list() override;
    bool isConnected() const;

    // When the process started, from its start time in <procRoot>/<pid>/stat and the boot time
    // in <procRoot>/stat; nothing when either cannot be read.
    static std::optional<QDateTime> launchDate(const QString &procRoot, qint32 pid);

private:
    X11Connection &m_x;
    bool m_connected = false;
    QList<RunningApp> m_apps;
    // A new list is taken and not yet told.
    bool m_announcing = false;
    std::unique_ptr<X11WatchThread> m_watch;
};
