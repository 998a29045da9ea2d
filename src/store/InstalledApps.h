#pragma once

#include "store/InstalledApp.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>

class Clock;
class QFileSystemWatcher;
class ScheduledWork;

// The applications of the application folders, for the views that let the user pick one.
// Nothing is read until a list is first shown (activate()); from then on the folders and the
// subfolders the last scan read are watched and rescanned 1.5 s after the last change, off
// the main thread. A folder that does
// not exist yet (the user's, until the first app is installed into it) is waited for: its
// nearest existing parent is watched until it appears. Main thread only.
class InstalledApps : public QObject
{
    Q_OBJECT

public:
    // The folders are scanned in this order; missing ones are fine. The rescan waits on `clock`.
    InstalledApps(QStringList folders, Clock &clock, QObject *parent = nullptr);
    ~InstalledApps() override;

    // The XDG application folders, the user's first.
    static QStringList defaultFolders();

    // Lists the applications of the folders and their subfolders, sorted by name (ignoring case,
    // numbers by value). An entry id found in more than one folder counts only in the first.
    // `read`, when given, gets every folder read, subfolders included. Safe on any thread.
    static QList<InstalledApp> enumerate(const QStringList &folders, QStringList *read = nullptr);

    // The result of the last completed scan, in display order.
    const QList<InstalledApp> &apps() const { return m_apps; }
    const QStringList &folders() const { return m_folders; }
    // The application folders being watched; empty when not watching or while none exists.
    QStringList watchedFolders() const;

    // Scans when nothing was found yet and starts watching unless it watches already. Safe to
    // call any number of times.
    void activate();
    // Cancels a pending rescan and stops watching; the list stays.
    void stop();

Q_SIGNALS:
    // apps() changed; an unchanged rescan does not announce anything.
    void appsChanged();

private:
    void reload();
    void scheduleReload();
    // Watches each folder that exists and the nearest existing parent of each that does not;
    // true when a folder that was waited for has appeared.
    bool followFolders();
    // Watches the subfolders the last scan read, and no others, while watching.
    void followSubfolders();
    void folderChanged(const QString &path);

    QStringList m_folders;
    QList<InstalledApp> m_apps;
    QFileSystemWatcher *m_watcher = nullptr;
    // The folders that did not exist when last looked at, whose parents are watched.
    QSet<QString> m_waiting;
    // The folders the last scan read, subfolders included.
    QStringList m_read;
    // The subfolders among them being watched.
    QSet<QString> m_subfolders;
    Clock &m_clock;
    std::unique_ptr<ScheduledWork> m_pendingReload;
    bool m_loading = false;
    // A change came while a scan ran, which may have read the folders before it.
    bool m_rescan = false;
    // An application folder changed: its watch is looked at again before the rescan.
    bool m_refollow = false;
};
