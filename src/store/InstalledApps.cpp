#include "store/InstalledApps.h"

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
#include <QThreadPool>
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
    QLocale locale;
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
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

QList<InstalledApp> InstalledApps::enumerate(const QStringList &folders)
{
    ProbeCounters::bump(Probe::installedAppScan);

    QList<InstalledApp> apps;
    // A user's entry replaces (or, hidden, removes) the system's entry of the same id.
    QSet<QString> seenIds;
    for (const QString &folder : folders) {
        const QDir directory(folder);
        // Listed by file name so that equal display names come out in a fixed order.
        const QStringList names = directory.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &fileName : names) {
            if (!fileName.endsWith(u".desktop"_s)) {
                continue;
            }
            const QString path = QDir::cleanPath(directory.absoluteFilePath(fileName));
            const QString id = DesktopEntry::idForPath(path);
            if (seenIds.contains(id)) {
                continue;
            }
            const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
            if (!entry) {
                continue;
            }
            seenIds.insert(id);
            if (!entry->isApplication() || entry->isHidden() || entry->isNoDisplay()) {
                continue;
            }
            const QString name = entry->name();
            apps.append(InstalledApp { path, name.isEmpty() ? id : name, entry->iconName(), id });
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
    return m_watcher ? m_watcher->directories() : QStringList();
}

void InstalledApps::activate()
{
    if (m_apps.isEmpty()) {
        reload();
    }
    if (!watchedFolders().isEmpty()) {
        return;
    }
    delete m_watcher;
    m_watcher = new QFileSystemWatcher(this);
    for (const QString &folder : std::as_const(m_folders)) {
        // A folder that cannot be watched (missing, unreadable) is left out quietly.
        if (QFileInfo(folder).isDir()) {
            m_watcher->addPath(folder);
        }
    }
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &InstalledApps::scheduleReload);
}

void InstalledApps::scheduleReload()
{
    // Each change pushes the rescan back.
    const QPointer<InstalledApps> guard(this);
    m_pendingReload = m_clock.schedule(rescanDelay, [guard] {
        if (guard) {
            guard->reload();
        }
    });
}

void InstalledApps::stop()
{
    m_pendingReload.reset();
    m_rescan = false;
    delete m_watcher;
    m_watcher = nullptr;
}

void InstalledApps::reload()
{
    if (m_loading) {
        // The running scan may have read the folders before this change: scan once more after it.
        m_rescan = true;
        return;
    }
    m_loading = true;

    auto promise = std::make_shared<QPromise<QList<InstalledApp>>>();
    promise->start();
    // Bound to this object: a scan that ends after it is gone publishes nothing. Attached
    // before the scan starts, so that the result always comes through the event loop: a
    // continuation attached to a finished future would run at once, inside activate().
    promise->future().then(this, [this](const QList<InstalledApp> &apps) {
        m_loading = false;
        if (apps != m_apps) {
            m_apps = apps;
            Q_EMIT appsChanged();
        }
        if (std::exchange(m_rescan, false)) {
            reload();
        }
    });
    QThreadPool::globalInstance()->start([promise, folders = m_folders] {
        promise->addResult(enumerate(folders));
        promise->finish();
    });
}
