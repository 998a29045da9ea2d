#include "store/InstalledApps.h"

#include "model/common/BackgroundPool.h"
#include "model/common/UserLocale.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/Clock.h"
#include "platform/files/DesktopEntry.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFuture>
#include <QLocale>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A burst of folder changes (a package installing dozens of entries) costs one scan.
constexpr std::chrono::milliseconds rescanDelay { 1500 };

QCollator nameCollator()
{
    // Qt compares code points in the C locale and ignores numeric mode there; the root rules
    // (which English uses unchanged) keep "App 9" before "App 10" in that locale too.
    QLocale locale = UserLocale::of(UserLocale::Category::collate);
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// What to watch for a list of application folders: each folder that exists, and the nearest
// existing parent of each that does not yet (the user's folder appears with the first app
// installed for them).
struct WatchTargets
{
    QStringList folders;
    QSet<QString> missing;
};

WatchTargets watchTargets(const QStringList &applicationFolders)
{
    WatchTargets targets;
    for (const QString &folder : applicationFolders) {
        const QString path = QDir::cleanPath(folder);
        QString watched;
        if (QFileInfo(path).isDir()) {
            watched = path;
        } else {
            targets.missing.insert(path);
            for (QString parent = QFileInfo(path).path(), child = path; parent != child;
                 child = parent, parent = QFileInfo(parent).path()) {
                if (QFileInfo(parent).isDir()) {
                    watched = parent;
                    break;
                }
            }
        }
        if (!watched.isEmpty() && !targets.folders.contains(watched)) {
            targets.folders.append(watched);
        }
    }
    return targets;
}

} // namespace

InstalledApps::InstalledApps(QStringList folders, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_folders(std::move(folders))
    , m_clock(clock)
{
}

InstalledApps::~InstalledApps() = default;

QStringList InstalledApps::defaultFolders()
{
    return DesktopEntry::applicationFolders();
}

QList<InstalledApp> InstalledApps::enumerate(const QStringList &folders, QStringList *read)
{
    ProbeCounters::bump(Probe::installedAppScan);

    QList<InstalledApp> apps;
    // A user's entry replaces (or, hidden, removes) the system's entry of the same id.
    QSet<QString> seenIds;
    for (const QString &folder : folders) {
        // Listed by file name so that equal display names come out in a fixed order.
        const auto reading = [read](const QString &path) {
            if (read) {
                read->append(QDir::cleanPath(path));
            }
        };
        for (const DesktopEntry::Listed &listed : DesktopEntry::list(folder, reading)) {
            if (seenIds.contains(listed.id)) {
                continue;
            }
            const std::optional<DesktopEntry> entry = DesktopEntry::read(listed.path);
            if (!entry) {
                continue;
            }
            seenIds.insert(listed.id);
            if (!entry->isApplication() || entry->isHidden() || entry->isNoDisplay()) {
                continue;
            }
            const QString name = entry->name();
            apps.append(InstalledApp { listed.path, name.isEmpty() ? listed.id : name, entry->iconName(), listed.id });
        }
    }

    const QCollator collator = nameCollator();
    std::stable_sort(apps.begin(), apps.end(),
                     [&collator](const InstalledApp &left, const InstalledApp &right) {
                         return collator.compare(left.name, right.name) < 0;
                     });
    return apps;
}

QStringList InstalledApps::watchedFolders() const
{
    if (!m_watcher) {
        return {};
    }
    const QStringList watched = m_watcher->directories();
    QStringList folders;
    for (const QString &folder : m_folders) {
        if (watched.contains(QDir::cleanPath(folder))) {
            folders.append(folder);
        }
    }
    return folders;
}

void InstalledApps::activate()
{
    if (m_apps.isEmpty()) {
        reload();
    }
    if (m_watcher) {
        return;
    }
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &InstalledApps::folderChanged);
    followFolders();
    followSubfolders();
}

bool InstalledApps::followFolders()
{
    bool appeared = false;
    // A step of the way made between a look and its watch sends nothing: look again until the
    // folders to watch stay the same (a few rounds; a later change looks again anyway).
    QStringList previous;
    for (int round = 0; round < 4; ++round) {
        const WatchTargets targets = watchTargets(m_folders);
        for (const QString &folder : targets.folders) {
            appeared = appeared || m_waiting.contains(folder);
        }
        m_waiting = targets.missing;
        if (round > 0 && targets.folders == previous) {
            break;
        }
        previous = targets.folders;

        const QStringList watched = m_watcher->directories();
        QStringList stale;
        for (const QString &path : watched) {
            if (!targets.folders.contains(path)) {
                stale.append(path);
            }
        }
        if (!stale.isEmpty()) {
            m_watcher->removePaths(stale);
        }
        QStringList added;
        for (const QString &path : targets.folders) {
            if (!watched.contains(path)) {
                added.append(path);
            }
        }
        // One that cannot be watched (unreadable) is left out quietly.
        if (!added.isEmpty()) {
            m_watcher->addPaths(added);
        }
    }
    return appeared;
}

void InstalledApps::followSubfolders()
{
    QSet<QString> subfolders(m_read.cbegin(), m_read.cend());
    for (const QString &folder : std::as_const(m_folders)) {
        subfolders.remove(QDir::cleanPath(folder));
    }
    if (!m_watcher || subfolders == m_subfolders) {
        return;
    }
    const QSet<QString> gone = m_subfolders - subfolders;
    const QSet<QString> added = subfolders - m_subfolders;
    if (!gone.isEmpty()) {
        m_watcher->removePaths(QStringList(gone.cbegin(), gone.cend()));
    }
    if (!added.isEmpty()) {
        m_watcher->addPaths(QStringList(added.cbegin(), added.cend()));
    }
    m_subfolders = std::move(subfolders);
}

void InstalledApps::folderChanged(const QString &path)
{
    // A subfolder's entries changed, or the subfolder went: scan again.
    if (m_subfolders.contains(path)) {
        scheduleReload();
        return;
    }
    bool ownFolder = false;
    for (const QString &folder : std::as_const(m_folders)) {
        ownFolder = ownFolder || QDir::cleanPath(folder) == path;
    }
    // A package writing thousands of entries sends a change after every few: each only pushes
    // the rescan back, and the watches are looked at again when it comes due (a folder removed
    // meanwhile is then waited for again).
    if (ownFolder) {
        m_refollow = true;
        scheduleReload();
        return;
    }
    // A folder that appeared may hold entries written before its watch was set; a parent's other
    // entries changing (a busy ~/.local/share) calls for no scan.
    if (followFolders()) {
        scheduleReload();
    }
}

void InstalledApps::scheduleReload()
{
    // Each change pushes the rescan back, on the timer already waiting when there is one.
    if (m_pendingReload && m_pendingReload->again(rescanDelay)) {
        return;
    }
    const QPointer<InstalledApps> guard(this);
    m_pendingReload = m_clock.schedule(rescanDelay, [guard] {
        if (!guard) {
            return;
        }
        if (std::exchange(guard->m_refollow, false) && guard->m_watcher) {
            guard->followFolders();
        }
        guard->reload();
    });
}

void InstalledApps::stop()
{
    m_pendingReload.reset();
    m_rescan = false;
    m_refollow = false;
    delete m_watcher;
    m_watcher = nullptr;
    m_waiting.clear();
    m_subfolders.clear();
}

void InstalledApps::reload()
{
    if (m_loading) {
        // The running scan may have read the folders before this change: scan once more after it.
        m_rescan = true;
        return;
    }
    m_loading = true;

    struct Scan
    {
        QList<InstalledApp> apps;
        QStringList read;
    };
    auto promise = std::make_shared<QPromise<Scan>>();
    promise->start();
    // Bound to this object: a scan that ends after it is gone publishes nothing. Attached
    // before the scan starts, so that the result always comes through the event loop: a
    // continuation attached to a finished future would run at once, inside activate().
    promise->future().then(this, [this](const Scan &scan) {
        m_loading = false;
        m_read = scan.read;
        followSubfolders();
        if (scan.apps != m_apps) {
            m_apps = scan.apps;
            Q_EMIT appsChanged();
        }
        if (std::exchange(m_rescan, false)) {
            reload();
        }
    });
    BackgroundPool::start([promise, folders = m_folders] {
        Scan scan;
        scan.apps = enumerate(folders, &scan.read);
        promise->addResult(std::move(scan));
        promise->finish();
    });
}
