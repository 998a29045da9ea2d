#pragma once

#include "platform/RunningApp.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class X11ClientList;
class X11Connection;

// Works out the running apps on a thread of its own (X11WatchThread), from the client list an
// X11ClientList follows there: each process with at least one regular window (normal type,
// shown in the taskbar) is one app, matched to its desktop entry by StartupWMClass or by the
// entry's file name against WM_CLASS, with its launch date and program read from /proc; an app
// without an entry is named by its windows' class and gets the icon its window carries. Each list
// that differs from the last goes to the main thread as `listed`.
class X11RunningAppsWatcher : public QObject
{
    Q_OBJECT

public:
    // entryFolders: where desktop entries are looked up, most important first.
    // procRoot: the /proc tree the launch dates are read from.
    X11RunningAppsWatcher(QStringList entryFolders, QString procRoot);
    ~X11RunningAppsWatcher() override;

    // On the watcher's thread, with its connection: follows the client list from now on.
    void start(X11Connection &x);

    // When the process started, from its start time in <procRoot>/<pid>/stat and the boot time
    // in <procRoot>/stat; nothing when either cannot be read.
    static std::optional<QDateTime> launchDate(const QString &procRoot, qint32 pid);

Q_SIGNALS:
    // The regular apps running now, in the desktop's listing order.
    void listed(const QList<RunningApp> &apps);

private:
    class EntryIndex;

    void buildLater();
    void build();
    // The icons of the windows given, each read once until it changes; one round trip for all.
    void readIcons(const QList<quint32> &windows);

    std::unique_ptr<EntryIndex> m_entries;
    QString m_procRoot;
    X11Connection *m_x = nullptr;
    std::unique_ptr<X11ClientList> m_clients;
    uint32_t m_iconAtom = 0;
    // The icons read, by window (a null image: it carries none).
    QHash<quint32, QImage> m_icons;
    QList<RunningApp> m_apps;
    bool m_buildPosted = false;
};
